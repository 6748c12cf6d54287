#pragma once

#include <QString>

#include <stdexcept>

// The terminal's own storage could not be written: the other process (the print agent, a second
// window) held the file's write lock for longer than the busy time. Nothing of the action was
// kept, and it can be made again.
class PosStorageBusyException : public std::runtime_error
{
public:
    explicit PosStorageBusyException(const QString &detail)
        : std::runtime_error(("DatabaseException: " + detail).toStdString())
    {
    }
};
