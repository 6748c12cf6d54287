/*
 * Looks a line up by linear search and returns a copy of it.
 */
#include "domain/entities/pos_order_state_entity.h"

std::optional<PosOrderLineView> PosOrderStateEntity::lineById(qint64 id) const
{
    for (const PosOrderLineView &line : m_f.lines)
        if (line.id() == id)
            return line;
    return std::nullopt;
}
