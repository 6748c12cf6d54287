#pragma once

#include "core/json.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosGlobalCache;
class PosOfflineContext;
class TableOrderSession;

// What an optimistic line shows for one added item until the server's line arrives.
struct OptimisticAddLineDisplay
{
    OptimisticAddLineDisplay() = default;
    OptimisticAddLineDisplay(QString name, double unitPrice, std::optional<QString> color = std::nullopt,
                             std::optional<QString> size = std::nullopt, bool soldByWeight = false)
        : name(std::move(name))
        , unitPrice(unitPrice)
        , color(std::move(color))
        , size(std::move(size))
        , soldByWeight(soldByWeight)
    {
    }

    // The menu item's name, with the variant's name in parentheses when it has one.
    QString name;
    double unitPrice = 0;
    // Only a meaningful variant colour.
    std::optional<QString> color;
    std::optional<QString> size;
    bool soldByWeight = false;
};

// The single place where an order entity, a server answer or one built on this terminal, becomes
// the table's displayed state: it keeps lines added here that the server has not acknowledged,
// builds the optimistic orders shown right after an addition or a void with rough totals,
// releases the table locally when its order is gone, and keeps the floor-plan tile and the local
// order snapshot in step. One per table bundle; a new one differs only by the settlement flag.
// UI thread only; nothing here waits.
class OrderEntityApplier
{
public:
    // Draws the next optimistic line id (negative, never reused in the process).
    using LineIdSource = std::function<qint64()>;

    // The quantity an optimistic addition folded into a line of the server's.
    static constexpr const char *pendingQtyKey = PosTableOrderEntity::optimisticQtyKey;

    // `offline`: the reconciler whose snapshots and optimistic ids the table uses (the server
    // facade's). `cache` may be null (no floor plan to patch).
    OrderEntityApplier(std::shared_ptr<TableOrderSession> session, qint64 tableId,
                       std::shared_ptr<PosGlobalCache> cache, std::shared_ptr<PosOfflineContext> offline,
                       bool settlementInProgress);

    qint64 tableId() const { return m_tableId; }
    QString tableKey() const { return QString::number(m_tableId); }
    bool settlementInProgress() const { return m_settlementInProgress; }
    const std::shared_ptr<TableOrderSession> &session() const { return m_session; }

    // True when the entity changed the table's state (applied, or released the table); false
    // when it was refused or ignored. `force` passes the order state's version rule;
    // `mergeOptimistic` first keeps the quantities added here that the entity does not hold yet.
    bool apply(const PosTableOrderEntity &entity, bool force = false, bool mergeOptimistic = false);
    // Forgets the table's order on this terminal.
    void releaseTableLocally();
    // The session's entity; TableOrderStateError (no active order) when there is none or it
    // carries no order.
    PosTableOrderEntity requireEntity() const;
    // Shows the added items at once; nothing when the lists differ in length or are empty.
    void applyOptimisticAddItems(const QList<Json> &items, const QList<OptimisticAddLineDisplay> &displays);
    // Shows a void at once; true when the change was shown.
    bool applyOptimisticVoidLine(qint64 lineId, double qty);

    // The pure steps, for the handlers and the tests.
    // "item_id|colour|size": the colour trimmed and empty when blank or "default", the size trimmed.
    static QString lineKey(const Json &line);
    // The line may absorb more of the item (same key, no notes, not free, not sent, whole quantity).
    static bool isMergeableLine(const Json &line, qint64 itemId, const QString &color, const QString &size);
    // The quantity of the line the server has not acknowledged: all of a line built here (id 0 or
    // less), else what an optimistic addition folded into it.
    static double pendingQty(const Json &line);
    // Folds each plain, unsent line into an earlier mergeable line of the same key.
    static Json coalesceMergeableLines(const Json &lines);
    // The provisional figures written into the order.
    static void writeRoughTotals(Json &order, bool taxesByDefault);
    // The incoming entity with the quantities of `local` that it lacks and the server has not
    // acknowledged kept as new optimistic lines; the incoming entity itself when none is missing.
    // An incoming entity without an order keeps an order begun here that has such lines.
    static PosTableOrderEntity mergePendingOptimistic(const PosTableOrderEntity &local,
                                                      const PosTableOrderEntity &incoming,
                                                      const LineIdSource &nextLineId);

private:
    qint64 nextLineId() const;
    void clearSessionOrder();
    // An order the server has not made yet (no id) gets what the server's own would carry: the
    // table's service type and the taxes in force from the held settings. Its rough totals then
    // hold the taxes the server will charge. True when something was added.
    bool completeLocalOrder(Json &order) const;
    PosTableOrderEntity withLocalOrderCompleted(const PosTableOrderEntity &entity) const;

    std::shared_ptr<TableOrderSession> m_session;
    qint64 m_tableId;
    std::shared_ptr<PosGlobalCache> m_cache;
    std::shared_ptr<PosOfflineContext> m_offline;
    bool m_settlementInProgress;
};
