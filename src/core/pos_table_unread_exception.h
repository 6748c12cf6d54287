#pragma once

#include <stdexcept>
#include <string>

// The table a change is judged on could not be read before the change went out: the server
// refused the read, answered something that is not the table, or gave no answer to it (a read
// that hung or whose connection dropped). Nothing of the change went out. This is the table's
// failure: a server that cannot be reached at all fails as PosNetworkException instead.
class PosTableUnreadException : public std::runtime_error
{
public:
    PosTableUnreadException(const std::string &detail, bool answered)
        : std::runtime_error("The table was not read before the change, which did not go out: " + detail)
        , m_answered(answered)
    {
    }

    // The server answered the read (a refusal, a body that is not the table), as against nothing.
    bool answered() const { return m_answered; }

private:
    bool m_answered;
};
