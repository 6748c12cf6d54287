#pragma once

#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// Line ids chosen for a partial print, each once, in the order they were chosen (the receipt asks
// for them in that order). A handful at most, so a list does.
class TableOrderChosenLineIds
{
public:
    TableOrderChosenLineIds() = default;
    TableOrderChosenLineIds(std::initializer_list<qint64> ids)
    {
        for (qint64 id : ids)
            insert(id);
    }

    void insert(qint64 id)
    {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
    void remove(qint64 id) { m_ids.removeOne(id); }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    void clear() { m_ids.clear(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    // In the order chosen.
    const QList<qint64> &values() const { return m_ids; }

private:
    QList<qint64> m_ids;
};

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
    TableOrderChosenLineIds printLineIds;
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
