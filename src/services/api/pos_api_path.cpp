/*
 * Turns ids, keys and filters into request paths, queries and body fields. Text goes through
 * encode before it enters a path or query, and table keys pass tableKey first, which throws rather
 * than let a malformed key through.
 */
#include "services/api/pos_api_path.h"

#include <QUrl>

#include <stdexcept>

namespace PosApiPath {

QString encode(const QString &value)
{
    // Everything but letters, digits and - . _ ~ is escaped, so "a/b" becomes a%2Fb and cannot
    // open another path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encode(qint64 value)
{
    return QString::number(value);
}

QString tableKey(const QString &key)
{
    if (key.isEmpty())
        throw std::invalid_argument("A table key is required");
    // Compared with '0' to '9' because QChar::isDigit would also take digits of other scripts.
    // "-5" and " 12" are refused too.
    for (const QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw std::invalid_argument("A table key is the table's id in digits");
    return key;
}

QString withQuery(const QString &path, const Query &query)
{
    if (query.isEmpty())
        return path;
    QString out = path + QLatin1Char('?');
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('&');
        out += encode(query.at(i).first) + QLatin1Char('=') + encode(query.at(i).second);
    }
    return out;
}

void addPeriod(Query &query, const std::optional<QString> &from, const std::optional<QString> &to)
{
    if (from)
        query.append({QStringLiteral("from"), *from});
    if (to)
        query.append({QStringLiteral("to"), *to});
}

void addRegister(Query &query, std::optional<qint64> registerId)
{
    if (registerId)
        query.append({QStringLiteral("pos_register_id"), QString::number(*registerId)});
}

QString table(const QString &key, const QString &rest)
{
    return QStringLiteral("/api/v1/pos/tables/") + encode(tableKey(key)) + rest;
}

void addOrderBody(Json &body, std::optional<qint64> orderId, std::optional<qint64> stateVersion)
{
    // Zero counts as not given: order 0 with version 3 adds expected_state_version alone.
    if (orderId && *orderId > 0)
        body["order_id"] = *orderId;
    if (stateVersion && *stateVersion > 0)
        body["expected_state_version"] = *stateVersion;
}

} // namespace PosApiPath
