#pragma once

#include <QString>

#include <exception>
#include <initializer_list>

// The three rules that tell whether a failure is a network outage, side by side so that their
// differences stay visible. Each looks at the typed failures first (PosApiException,
// PosNetworkException) and falls back on the failure's text for anything else.
namespace PosOutageRules {

enum class Outage { none, offline, timeout };

// True when `text` contains any of the needles: the text fall-back of these rules and of the
// error view's other kinds.
bool textHasAny(const QString &text, std::initializer_list<const char *> needles);

// For the error view (classifyAppError): any failure without a server answer is offline, except
// our own time-out; text fall-backs for other errors. A server answer is never an outage.
Outage forErrorView(const std::exception &error);

// For a second try of a read (PosNetworkErrors::isTransient): a failed connection or TLS
// handshake; never a time-out, a broken exchange or a server answer.
bool isTransient(const std::exception &error);

// For a queued table change (transaction engine and sync worker): every failure that carries no
// answer of the server keeps the change queued, uncounted: time-outs, failed connections, TLS
// and protocol failures, and the text fall-backs of the write-ahead road. A server answer never
// does here (its error pages are sorted by the conflict resolver), nor a 2xx answer of the server
// whose body did not come (the change was applied), nor a change sent without an answer whose
// outcome is unknown (it is judged before it is sent again).
bool keepsChangeQueued(const std::exception &error);

} // namespace PosOutageRules
