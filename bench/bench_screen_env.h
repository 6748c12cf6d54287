#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class OfflineBenchRig;
class PosRepositories;
class QApplication;

// What a screen benchmark sets up before its rig: the preferences in a temporary folder, an
// in-memory secure store (nothing reaches the system's keyring), the interface in English and the
// application theme. Undone when it goes.
class BenchScreenEnvironment
{
public:
    explicit BenchScreenEnvironment(QApplication &app);
    ~BenchScreenEnvironment();

private:
    QTemporaryDir m_dir;
};

// Signs the rig's client in as the stand-in's owner (the token kept in its memory); the token.
QString benchSignInOwner(OfflineBenchRig &rig);
// The repository bundle over the rig's signed-in client and offline pieces.
std::shared_ptr<const PosRepositories> benchRepositories(OfflineBenchRig &rig);
