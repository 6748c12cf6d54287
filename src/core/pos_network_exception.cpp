/*
 * Builds the failures of requests that got no complete answer, setting the flags that the header's
 * queries combine. timeout(), unfinishedAnswer() and fromReplyError() leave m_change false, so
 * their results say nothing of what the server may hold until ofChange() marks a copy.
 * unknownOutcome() and notTaken() set m_change themselves, as verdicts on a change already sent.
 */
#include "core/pos_network_exception.h"

PosNetworkException::PosNetworkException(Kind kind, const std::string &text)
    : std::runtime_error(text)
    , m_kind(kind)
{
}

PosNetworkException PosNetworkException::timeout(int milliseconds)
{
    return PosNetworkException(Kind::Timeout,
                               "Request timed out: no answer within " + std::to_string(milliseconds) + " ms");
}

PosNetworkException PosNetworkException::unfinishedAnswer(int milliseconds, int status, bool json)
{
    PosNetworkException e(Kind::Timeout, "Request timed out: the answer (" + std::to_string(status)
                                             + ") began but did not end within " + std::to_string(milliseconds) + " ms");
    // Stops isRepeatable() although the kind is Timeout: the request has reached the server.
    e.m_answerBegun = true;
    e.m_answerStatus = status;
    e.m_answerIsJson = json;
    return e;
}

PosNetworkException PosNetworkException::ofChange(bool sentWhole) const
{
    // Copying keeps kind, text and answer fields: a begun 200 JSON answer then reads as
    // appliedWithoutBody(), not sentWithoutAnswer().
    PosNetworkException e = *this;
    e.m_change = true;
    e.m_sentWhole = sentWhole;
    return e;
}

PosNetworkException PosNetworkException::unknownOutcome(Json basis, std::optional<Json> serverState)
{
    // The text is chosen while serverState is still intact; it is moved from only at the end.
    PosNetworkException e(Kind::Timeout, serverState ? "The change went out and got no answer; the server's order does not tell whether it took it"
                                                     : "The change went out and got no answer, and the server's order could not be read");
    e.m_change = true;
    e.m_sentWhole = true;
    e.m_outcomeUnknown = true;
    e.m_basis = std::move(basis);
    e.m_serverState = std::move(serverState);
    return e;
}

PosNetworkException PosNetworkException::notTaken()
{
    PosNetworkException e(Kind::Timeout, "The change went out twice without an answer; the server does not hold it");
    // m_sentWhole stays false, so sentWithoutAnswer() is false and the change counts as still to
    // be sent.
    e.m_change = true;
    e.m_notTaken = true;
    return e;
}

PosNetworkException PosNetworkException::fromReplyError(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    // Leaves connectionNotMade() false, because the server may have been reached before these
    // failures.
    const auto client = [](const char *what) {
        return PosNetworkException(Kind::ConnectionFailure, what);
    };
    const auto unreachable = [](Kind kind, const char *what) {
        PosNetworkException e(kind, what);
        e.m_connectionNotMade = true;
        return e;
    };
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return unreachable(Kind::ConnectionFailure, "Connection refused");
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
    // The connection dropped after the request went out, and its body could not be sent again.
    case E::ContentReSendError:
        return client("Connection closed before the answer was complete");
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return unreachable(Kind::ConnectionFailure, "Failed host lookup");
    // Timeouts reported by Qt become ConnectionFailure; Kind::Timeout is kept for our own limit.
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return client("Connection timed out");
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return unreachable(Kind::ConnectionFailure, "Network is unreachable");
    case E::OperationCanceledError:
        return client("Software caused connection abort");
    case E::SslHandshakeFailedError:
        // Counts as out of reach like a refused connection, but its kind makes isRepeatable()
        // false.
        return unreachable(Kind::TlsHandshake, "TLS handshake failed");
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
        return PosNetworkException(Kind::Protocol, "HTTP protocol failure");
    // An error not listed stays repeatable and does not claim that the server was out of reach.
    default:
        return client("Connection failed");
    }
}
