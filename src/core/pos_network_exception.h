#pragma once

#include "core/json.h"

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <stdexcept>

// A request that got no answer. The kind decides whether the client may send it again.
class PosNetworkException : public std::runtime_error
{
public:
    enum class Kind {
        Timeout,           // our own limit for one attempt ran out
        ConnectionFailure, // refused, reset or closed connection, failed host lookup, aborted request
        TlsHandshake,      // the TLS handshake failed; never repeated
        Protocol,          // the HTTP exchange itself broke
    };

    PosNetworkException(Kind kind, const std::string &text);

    Kind kind() const { return m_kind; }
    // Time-outs and failed exchanges are sent once more; a TLS failure is not, nor a time-out
    // that came after the server had begun to answer (the request reached it).
    bool isRepeatable() const { return m_kind != Kind::TlsHandshake && !m_answerBegun; }
    bool answerBegun() const { return m_answerBegun; }
    // The status of the answer that began (its status line and headers arrived); 0 when none did.
    int answerStatus() const { return m_answerStatus; }
    // The begun answer announced the server's JSON, not a page of something in front of it.
    bool answerIsJson() const { return m_answerIsJson; }
    // No connection to the server could be made at all (refused, no such host, no network, a
    // failed TLS handshake): the server is out of reach, whatever was asked of it.
    bool connectionNotMade() const { return m_connectionNotMade; }
    // Only a change's failure (any request but a read: ofChange()) can say what the server may
    // hold; a read's never does.
    // The server answered a change 2xx with its JSON and the body never came: it was applied.
    bool appliedWithoutBody() const { return m_change && m_answerIsJson && m_answerStatus >= 200 && m_answerStatus <= 299; }
    // The change went out whole and nothing of an answer came (a time-out, a reset, a server that
    // froze): the server may have applied it.
    bool sentWithoutAnswer() const { return m_change && m_sentWhole && !m_answerBegun; }
    // A change sent without an answer, and what the server held afterwards did not tell whether it
    // took it (or could not be read): it is judged again before it is ever sent again.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // What the change's table held before it was sent, as its judgement needs it (opaque here).
    const Json &basis() const { return m_basis; }
    // The change's table as the server held it when it was read back; none when that read failed.
    const std::optional<Json> &serverState() const { return m_serverState; }
    // Sent without an answer, and the server plainly does not hold it (notTaken()).
    bool notTakenByServer() const { return m_notTaken; }

    // The same failure, of a change that went out whole (or not).
    PosNetworkException ofChange(bool sentWhole) const;

    // Maps a reply that ended without an answer; the text names the failure in plain words.
    static PosNetworkException fromReplyError(QNetworkReply::NetworkError error);
    static PosNetworkException timeout(int milliseconds);
    // The answer began (its status line and headers arrived: `status`, and whether its content
    // type is JSON) but did not end in time.
    static PosNetworkException unfinishedAnswer(int milliseconds, int status, bool json);
    // A change sent without an answer whose outcome what the server held could not decide.
    static PosNetworkException unknownOutcome(Json basis, std::optional<Json> serverState);
    // A change sent without an answer that the server plainly does not hold, and that was not
    // sent again here: it is still to be sent, as if it had never gone out.
    static PosNetworkException notTaken();

private:
    Kind m_kind;
    bool m_answerBegun = false;
    int m_answerStatus = 0;
    bool m_answerIsJson = false;
    bool m_change = false;
    bool m_sentWhole = false;
    bool m_outcomeUnknown = false;
    bool m_notTaken = false;
    bool m_connectionNotMade = false;
    Json m_basis;
    std::optional<Json> m_serverState;
};
