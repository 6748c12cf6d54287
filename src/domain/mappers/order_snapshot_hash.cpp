#include "domain/mappers/order_snapshot_hash.h"

#include "core/pos_json_reader.h"

QString OrderSnapshotHash::hash(const Json &value)
{
    // textOf writes objects and arrays as JSON text, replacing invalid UTF-8 instead of failing.
    return PosJson::textOf(value).value_or(QStringLiteral("null"));
}
