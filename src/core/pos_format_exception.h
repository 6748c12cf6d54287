#pragma once

#include <QtGlobal>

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

// A server answer larger than the client reads; it was abandoned before it arrived whole.
class PosAnswerTooLargeException : public PosFormatException
{
public:
    explicit PosAnswerTooLargeException(qint64 limitBytes)
        : PosFormatException("The server's answer is larger than " + std::to_string(limitBytes / (1024 * 1024))
                             + " MiB")
    {
    }
};
