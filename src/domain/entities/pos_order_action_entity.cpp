/*
 * Interprets the answer's fields on demand, with a default or none for absent ones.
 */
#include "domain/entities/pos_order_action_entity.h"

QString PosOrderActionEntity::acceptMode() const
{
    const QString mode = m_snapshot.reader().text("accept_mode", QString()).trimmed().toLower();
    if (mode == QLatin1String("dine_in") || mode == QLatin1String("delivery"))
        return mode;
    return QStringLiteral("delivery");
}

std::optional<PosOrderSummaryEntity> PosOrderActionEntity::acceptedOrder() const
{
    // An order object that cannot be read raises from the mapping instead of giving none.
    if (const Json *order = m_snapshot.reader().object("order"))
        return posOrderSummaryFromMap(*order);
    return std::nullopt;
}

std::optional<qint64> PosOrderActionEntity::deliveryTableId() const
{
    const auto read = m_snapshot.reader();
    // Only a missing or null "delivery_table_id" gives way to "table_id"; an unreadable one does
    // not.
    return read.id(read.isMissingOrNull("delivery_table_id") ? "table_id" : "delivery_table_id");
}
