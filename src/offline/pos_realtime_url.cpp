#include "offline/pos_realtime_url.h"

#include "core/pos_json_reader.h"

#include <QUrlQuery>

namespace {

int realtimeDefaultPort(const QString &scheme)
{
    return scheme == QLatin1String("wss") ? 443 : 80;
}

QString realtimeAddress(const QString &scheme, const QString &host, int port, const QString &path, const QString &query)
{
    QString out = scheme + QStringLiteral("://") + host;
    if (port != realtimeDefaultPort(scheme))
        out += QLatin1Char(':') + QString::number(port);
    out += path.isEmpty() ? QStringLiteral("/") : path;
    if (!query.isEmpty())
        out += QLatin1Char('?') + query;
    return out;
}

} // namespace

std::optional<QString> PosRealtimeUrl::socketScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    if (lower == QLatin1String("wss") || lower == QLatin1String("https"))
        return QStringLiteral("wss");
    if (lower == QLatin1String("ws") || lower == QLatin1String("http"))
        return QStringLiteral("ws");
    return std::nullopt;
}

std::optional<QString> PosRealtimeUrl::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const std::optional<QString> scheme = socketScheme(url.scheme());
    if (!scheme)
        return std::nullopt;
    const int port = url.port() >= 1 ? url.port() : realtimeDefaultPort(*scheme);
    return realtimeAddress(*scheme, url.host(QUrl::FullyEncoded), port, url.path(QUrl::FullyEncoded),
                           url.query(QUrl::FullyEncoded));
}

std::optional<QString> PosRealtimeUrl::fromReverb(const Json &reverb)
{
    const PosJsonReader r = PosJsonReader::tolerant(reverb);
    const QString key = r.text("key", QString()).trimmed();
    const QString host = r.text("host", QString()).trimmed();
    if (key.isEmpty() || host.isEmpty())
        return std::nullopt;
    const QString scheme = socketScheme(r.text("scheme", QStringLiteral("https"))).value_or(QStringLiteral("wss"));
    const std::optional<double> portValue = r.number("port");
    const int port = portValue && *portValue >= 1 && *portValue <= 65535 ? int(*portValue) : realtimeDefaultPort(scheme);
    // The key becomes one path segment, percent-encoded: it cannot add segments or a query.
    const QString path = QStringLiteral("/app/") + QString::fromLatin1(QUrl::toPercentEncoding(key));
    // The host passes through the URL parser, which refuses anything that is not a host.
    QUrl check;
    check.setScheme(scheme);
    check.setHost(host, QUrl::StrictMode);
    if (!check.isValid() || check.host().isEmpty())
        return std::nullopt;
    return realtimeAddress(scheme, check.host(QUrl::FullyEncoded), port, path, QString());
}

std::optional<QString> PosRealtimeUrl::resolve(const Json *reverb, const std::optional<QString> &text)
{
    if (text) {
        if (std::optional<QString> address = normalize(*text))
            return address;
    }
    if (reverb)
        return fromReverb(*reverb);
    return std::nullopt;
}

QUrl PosRealtimeUrl::connectUri(const QString &address)
{
    QUrl url(normalize(address).value_or(address.trimmed()));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("client"), QStringLiteral("velmora-pos"));
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("8.4.0"));
    query.addQueryItem(QStringLiteral("flash"), QStringLiteral("false"));
    url.setQuery(query);
    return url;
}
