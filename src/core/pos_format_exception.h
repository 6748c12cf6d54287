#pragma once

#include <stdexcept>
#include <string>

// Data that does not have the expected form (a number that does not parse, invalid JSON).
class PosFormatException : public std::runtime_error
{
public:
    explicit PosFormatException(const std::string &message)
        : std::runtime_error("FormatException: " + message)
    {
    }
};
