#pragma once

#include "domain/entities/pos_order_state_entity.h"
#include "domain/entities/pos_table_order_entity.h"

// Turns a table-order answer into the typed order state. It never fails on missing or mistyped
// keys: numbers may also arrive as numeric text, and every unusable value takes its fall-back.
class OrderStateMapper
{
public:
    static PosOrderStateEntity fromEntity(const PosTableOrderEntity &entity);
};
