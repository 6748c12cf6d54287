/*
 * Sorts failures for three uses: what the error view says, whether a read is tried again, and
 * whether a queued change stays queued. Each rule tests PosApiException, then PosNetworkException,
 * and reads the text only when neither type fits, so words inside a typed failure cannot change
 * its verdict.
 */
#include "util/pos_outage_rules.h"

#include "core/pos_api_exception.h"
#include "core/pos_network_exception.h"

#include <QString>

namespace {

QString outageText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// Matching is case-sensitive, so needles must be spelled as the text has them. An empty list gives
// false.
bool PosOutageRules::textHasAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *n : needles)
        if (text.contains(QLatin1String(n)))
            return true;
    return false;
}

PosOutageRules::Outage PosOutageRules::forErrorView(const std::exception &error)
{
    if (dynamic_cast<const PosApiException *>(&error))
        return Outage::none;
    if (const auto *net = dynamic_cast<const PosNetworkException *>(&error))
        return net->kind() == PosNetworkException::Kind::Timeout ? Outage::timeout : Outage::offline;
    const QString text = outageText(error);
    // Offline words are tried before time-out words: "SocketException: Connection timed out"
    // counts as offline.
    if (PosOutageRules::textHasAny(text, {"SocketException", "HandshakeException", "TLSV1_ALERT", "Failed host lookup", "Connection refused",
                                "Network is unreachable"}))
        return Outage::offline;
    if (PosOutageRules::textHasAny(text, {"TimeoutException", "timed out"}))
        return Outage::timeout;
    return Outage::none;
}

bool PosOutageRules::isTransient(const std::exception &error)
{
    if (dynamic_cast<const PosApiException *>(&error))
        return false;
    if (const auto *net = dynamic_cast<const PosNetworkException *>(&error))
        return net->kind() == PosNetworkException::Kind::ConnectionFailure || net->kind() == PosNetworkException::Kind::TlsHandshake;
    const QString text = outageText(error);
    // Narrower than the error view: "Connection refused" alone is offline there but not transient
    // here. "ClientException" counts only together with "Failed host lookup".
    return PosOutageRules::textHasAny(text, {"SocketException", "Network is unreachable", "Connection timed out", "HandshakeException",
                                   "Software caused connection abort"})
        || (text.contains(QLatin1String("ClientException")) && text.contains(QLatin1String("Failed host lookup")));
}

bool PosOutageRules::keepsChangeQueued(const std::exception &error)
{
    if (dynamic_cast<const PosApiException *>(&error))
        return false;
    // An answer the server began with its 2xx JSON was the change applied: it was sent. A change
    // whose outcome is unknown may be on the server: it waits to be judged, not sent.
    if (const auto *net = dynamic_cast<const PosNetworkException *>(&error))
        return !net->appliedWithoutBody() && !net->outcomeUnknown();
    // Lowered once, so the needles below must be in lower case and the match ignores case, unlike
    // in the other two rules. Here "clientexception" is enough by itself.
    const QString text = outageText(error).toLower();
    return PosOutageRules::textHasAny(text, {"socketexception", "clientexception", "failed host lookup", "connection refused"});
}
