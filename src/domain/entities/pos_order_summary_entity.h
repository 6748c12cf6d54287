#pragma once

#include "core/json_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// One online order as the lists and the poll describe it.
class PosOrderSummaryEntity
{
public:
    PosOrderSummaryEntity() = default;
    PosOrderSummaryEntity(std::optional<qint64> id, QString status, JsonSnapshot order)
        : m_id(id)
        , m_status(std::move(status))
        , m_order(std::move(order))
    {
    }

    const std::optional<qint64> &id() const { return m_id; }
    const QString &status() const { return m_status; }
    const Json &order() const { return m_order.snapshot(); }

private:
    std::optional<qint64> m_id;
    QString m_status;
    JsonSnapshot m_order;
};

// id from "id" (an integer, a truncated number, or integer text; none otherwise), status the text
// of "status" (empty when missing), and a copy of the map. An order, line, item or floor-table id or
// a line quantity no till holds raises PosJsonTypeError.
PosOrderSummaryEntity posOrderSummaryFromMap(const Json &map);
// For an array, one summary per object element; anything else gives an empty list. An order
// that cannot be read raises as above.
QList<PosOrderSummaryEntity> posOrderSummariesFromRaw(const Json *raw);
