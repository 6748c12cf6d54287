#pragma once

#include <QString>

#include <stdexcept>

// A failure of the local database: the file could not be opened or a statement failed.
class PosDatabaseException : public std::runtime_error
{
public:
    explicit PosDatabaseException(const QString &message)
        : std::runtime_error(("DatabaseException: " + message).toStdString())
    {
    }
};
