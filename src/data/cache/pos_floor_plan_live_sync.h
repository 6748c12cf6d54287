#pragma once

#include "domain/entities/pos_table_order_entity.h"
#include "domain/value_objects/floor_plan_table_patch.h"
#include "domain/view_models/pos_floor_view.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

class PosGlobalCache;
class PosOrderStateModel;

// The live state of the tables this terminal changes (and of online table orders it learns of),
// laid over the floor plan until the server has caught up: shown at once through mergeIntoFloors,
// written into the cached floor plan, and laid again over every floor plan the cache fetches,
// until the table's order screen clears it. Process-wide, UI thread only; patches live across
// sign-ins.
//
// The cache is always the signed-in bundle's, passed by the caller; the work that patches it
// after its warm-up holds it weakly and gives up when the bundle is gone.
class PosFloorPlanLiveSync : public QObject
{
    Q_OBJECT

public:
    using TablePatch = std::pair<qint64, FloorPlanTablePatch>;

    static PosFloorPlanLiveSync &instance();

    void applyFromOrder(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId, const PosTableOrderEntity &order);
    // Nothing when the model holds no order state.
    void applyFromOrderState(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId,
                             const PosOrderStateModel &model);
    void applyTableReleased(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId);
    // An online table order waiting for acceptance. Without a cache (no bundle yet) the patch is
    // only kept; it reaches the cached plan with the plan's next fetch.
    void applyAwaitingWebTableOrder(const std::shared_ptr<PosGlobalCache> &cache, qint64 itemsCount, qint64 tableId,
                                    double total);
    // Every patch again, in the order the tables were first patched (the cache, after a fetch).
    void applyPatchesToCache(PosGlobalCache &cache) const;

    // The floors with each patched table replaced by a copy carrying its patch. Floors without a
    // patched table are the given objects; with no patches, the given list itself.
    QList<PosFloorView> mergeIntoFloors(const QList<PosFloorView> &floors) const;

    // One patch per table, in the order the tables were first patched.
    QList<TablePatch> patches() const { return m_patches; }
    // The table's patch, if it has one.
    std::optional<FloorPlanTablePatch> patchOf(qint64 tableId) const;
    // What a patch changes on a table's tile.
    static PosFloorTableView::Changes tileChanges(const FloorPlanTablePatch &patch);
    const std::optional<qint64> &lastTableId() const { return m_lastTableId; }
    // The most recently committed patch; a closed one makes the floor plan screen refetch.
    const std::optional<FloorPlanTablePatch> &lastPatch() const { return m_lastPatch; }

    // The table's screen is done with it; no notification when it had no patch.
    void clearPatch(qint64 tableId);

signals:
    // A table's patch was committed: tablePatched for that table, then changed.
    void tablePatched(qint64 tableId);
    void changed();

private:
    PosFloorPlanLiveSync() = default;

    const FloorPlanTablePatch *patchFor(qint64 tableId) const;
    void storePatch(qint64 tableId, const FloorPlanTablePatch &patch);
    void commitPatch(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId, const FloorPlanTablePatch &patch);
    static QCoro::Task<void> patchCacheAfterWarmUp(std::weak_ptr<PosGlobalCache> weak, qint64 tableId,
                                                   FloorPlanTablePatch patch);

    QList<TablePatch> m_patches;
    std::optional<qint64> m_lastTableId;
    std::optional<FloorPlanTablePatch> m_lastPatch;
};
