/*
 * Takes the table's order out of a wrapped claim or heartbeat answer, as a raw copy or as an
 * entity.
 */
#include "domain/entities/pos_table_session_entity.h"

std::optional<Json> PosTableSessionEntity::embeddedOrder() const
{
    if (const Json *order = m_snapshot.reader().object("order"))
        return *order;
    return std::nullopt;
}

std::optional<PosTableOrderEntity> PosTableSessionEntity::initialOrderEntity() const
{
    // Unlike embeddedOrder(), this puts the order through the checks of fromOrderMap.
    if (const Json *order = m_snapshot.reader().object("order"))
        return PosTableOrderEntity::fromOrderMap(*order);
    return std::nullopt;
}
