#pragma once

#include <QString>

// Makes a file unwritable for the lifetime of the object, also for root (which ignores the mode
// bits): the immutable attribute there, the read-only mode otherwise. Restored on destruction.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // False when the file could not be made unwritable; failure() says why.
    bool active() const { return m_active; }
    QString failure() const { return m_failure; }

private:
    void restore();

    QString m_path;
    bool m_active = false;
    bool m_immutable = false;
    QString m_failure;
};
