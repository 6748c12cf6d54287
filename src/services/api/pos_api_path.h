#pragma once

#include "core/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Builds request paths from pieces: every value placed in a path is percent-encoded, queries
// are written from key/value pairs, and a table key must be the table's id in decimal digits.
namespace PosApiPath {

using Query = QList<QPair<QString, QString>>;

// One value as it goes into a path or query.
QString encode(const QString &value);
QString encode(qint64 value);
// The table key as it goes into a path; fails with std::invalid_argument unless it is digits only.
QString tableKey(const QString &key);
// The path of a table's endpoint: "/api/v1/pos/tables/<key>" followed by `rest`; fails as tableKey does.
QString table(const QString &key, const QString &rest = QString());
// `path` followed by "?" and the pairs (each key and value percent-encoded), or `path` alone when
// there are none.
QString withQuery(const QString &path, const Query &query);

// Adds "from" and then "to", each only when given.
void addPeriod(Query &query, const std::optional<QString> &from, const std::optional<QString> &to);
// Adds "pos_register_id" whenever a register is given; the reports take 0 as a register too.
void addRegister(Query &query, std::optional<qint64> registerId);

// Adds "order_id" when the id is above 0, then "expected_state_version" when above 0.
void addOrderBody(Json &body, std::optional<qint64> orderId, std::optional<qint64> stateVersion = std::nullopt);

} // namespace PosApiPath
