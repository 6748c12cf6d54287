#pragma once

#include <QNetworkReply>
#include <QString>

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
    // The server answered 2xx with its JSON and the body never came: the request was applied.
    bool appliedWithoutBody() const { return m_answerIsJson && m_answerStatus >= 200 && m_answerStatus <= 299; }

    // Maps a reply that ended without an answer; the text names the failure in plain words.
    static PosNetworkException fromReplyError(QNetworkReply::NetworkError error);
    static PosNetworkException timeout(int milliseconds);
    // The answer began (its status line and headers arrived: `status`, and whether its content
    // type is JSON) but did not end in time.
    static PosNetworkException unfinishedAnswer(int milliseconds, int status, bool json);

private:
    Kind m_kind;
    bool m_answerBegun = false;
    int m_answerStatus = 0;
    bool m_answerIsJson = false;
};
