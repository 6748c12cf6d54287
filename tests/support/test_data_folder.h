#pragma once

#include <QLockFile>
#include <QTemporaryDir>

#include <memory>

// The application-data folder of one test process: the database, the preferences and the print
// heartbeats of the process-wide services. Each process has its own, made when it starts and
// removed at its end, so that processes run side by side never see each other's files; a folder
// left by a process that was killed is removed by a later one. Made in test mode, before the
// application object, since it names the application after the folder.
class PosTestDataFolder
{
public:
    PosTestDataFolder();
    ~PosTestDataFolder();
    PosTestDataFolder(const PosTestDataFolder &) = delete;
    PosTestDataFolder &operator=(const PosTestDataFolder &) = delete;

    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QLockFile> m_owner;
};
