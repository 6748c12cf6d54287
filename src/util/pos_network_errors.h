#pragma once

#include <QString>

#include <exception>

namespace PosNetworkErrors {
// The one line shown under sign-in forms and in snack bars: the connection-error text for an
// outage or a time-out, the save-failed text when the profile refused the terminal binding, the
// unreadable-answer text for a format error, else the classified message, else the error's own
// text cut to 240 characters.
QString friendlyMessage(const std::exception_ptr &error);
// For a sign-in or password check: the server's refusal as it stands, else the one line above.
QString refusalOrFriendlyMessage(const std::exception_ptr &error);
// True for a network outage worth one more try; never for a time-out or a server answer.
bool isTransient(const std::exception_ptr &error);
// For a read sent again while it fails (a GET, which the server may see twice): what isTransient
// accepts, and also the client's own time-out. Never for a write, which may have landed.
bool isRetryableRead(const std::exception_ptr &error);
} // namespace PosNetworkErrors
