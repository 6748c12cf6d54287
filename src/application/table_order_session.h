#pragma once

#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"

#include <QSet>
#include <QString>

#include <optional>

// The state one open table shares between its applier and its handlers. Lives as long as the
// table's flow bundle and is never replaced; the handlers the bundle rebuilds keep working on it.
// UI thread only.
class TableOrderSession
{
public:
    explicit TableOrderSession(bool taxesByDefault = true)
        : taxesByDefault(taxesByDefault)
    {
    }

    TableOrderSession(const TableOrderSession &) = delete;
    TableOrderSession &operator=(const TableOrderSession &) = delete;

    // The live order state the screen shows.
    PosOrderStateModel orderState;
    // The last order entity applied (a server answer or one built here).
    std::optional<PosTableOrderEntity> currentEntity;
    bool orderHasLines = false;
    bool partialPrintMode = false;
    QSet<qint64> printLineIds;
    std::optional<QString> settlementId;
    std::optional<qint64> settlementLockVersion;
    // What the bill held when the settlement began (lines and total, notes aside): an order that
    // reaches the session later with another picture makes the settlement stale even when the
    // order state did not follow it.
    std::optional<QString> settlementLockedPicture;
    // Taxes apply unless the order says otherwise (false for delivery tables).
    bool taxesByDefault = true;

    // The order id of the order state, or none.
    std::optional<qint64> orderId() const
    {
        const auto &state = orderState.state();
        return state ? state->orderId() : std::nullopt;
    }
};
