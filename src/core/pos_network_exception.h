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

    // Maps a reply that ended without an answer; the text names the failure in plain words.
    static PosNetworkException fromReplyError(QNetworkReply::NetworkError error);
    static PosNetworkException timeout(int milliseconds);
    // The answer began (its status line or some of its body arrived) but did not end in time.
    static PosNetworkException unfinishedAnswer(int milliseconds);

private:
    Kind m_kind;
    bool m_answerBegun = false;
};
