/*
 * Keeps the newest patch per table and lays it over two things: the floors handed to the screen
 * and the floor plan held by the cache. The apply methods build a patch and pass it to
 * commitPatch, which stores it, starts the cache update and then signals. A fetched plan gets the
 * stored patches again through applyPatchesToCache, so a server answer that lags behind does not
 * undo them. Patches stay until clearPatch removes them.
 */
#include "data/cache/pos_floor_plan_live_sync.h"

#include "core/pos_detached.h"
#include "data/cache/pos_global_cache.h"
#include "domain/models/pos_order_state_model.h"

namespace {

const QString kLiveSyncLogPrefix = QStringLiteral("PosFloorPlanLiveSync: ");

} // namespace

QCoro::Task<void> PosFloorPlanLiveSync::patchCacheAfterWarmUp(std::weak_ptr<PosGlobalCache> weak, qint64 tableId,
                                                              FloorPlanTablePatch patch)
{
    if (const auto cache = weak.lock())
        co_await cache->warmFromDisk();
    // The reference taken above ended with its if statement, so this lock succeeds only while
    // someone else still owns the cache.
    const auto cache = weak.lock();
    if (!cache)
        co_return;
    // A newer patch of the table may have come while this one waited for the warm-up: the newest
    // wins, as it does everywhere else.
    const FloorPlanTablePatch *newest = instance().patchFor(tableId);
    // If the patch was cleared during the wait, newest is null and the one passed in is written.
    cache->patchFloorTable(tableId, (newest ? *newest : patch).toMap());
}

PosFloorPlanLiveSync &PosFloorPlanLiveSync::instance()
{
    // Never deleted, so it is not torn down with the static objects at exit.
    static PosFloorPlanLiveSync *sync = new PosFloorPlanLiveSync();
    return *sync;
}

// The pointer leads into m_patches and is good only until that list changes; patchOf gives a copy
// to keep.
const FloorPlanTablePatch *PosFloorPlanLiveSync::patchFor(qint64 tableId) const
{
    for (const TablePatch &p : m_patches)
        if (p.first == tableId)
            return &p.second;
    return nullptr;
}

std::optional<FloorPlanTablePatch> PosFloorPlanLiveSync::patchOf(qint64 tableId) const
{
    if (const FloorPlanTablePatch *patch = patchFor(tableId))
        return *patch;
    return std::nullopt;
}

void PosFloorPlanLiveSync::storePatch(qint64 tableId, const FloorPlanTablePatch &patch)
{
    // A newer patch replaces the table's older one in its place.
    bool replaced = false;
    for (TablePatch &p : m_patches) {
        if (p.first == tableId) {
            p.second = patch;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_patches.append({tableId, patch});
    // Follows the latest commit, not the list order: patching tables 3, 5, 3 leaves the list as 3,
    // 5 and the last table as 3.
    m_lastTableId = tableId;
    m_lastPatch = patch;
}

void PosFloorPlanLiveSync::commitPatch(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId,
                                       const FloorPlanTablePatch &patch)
{
    // Stored before the cache task starts, because that task looks the patch up again and would
    // otherwise find the older one.
    storePatch(tableId, patch);
    if (cache)
        posRunDetached(patchCacheAfterWarmUp(cache, tableId, patch), kLiveSyncLogPrefix);
    // Sent without waiting for the cache task, which may still be in the warm-up; listeners
    // already find the new patch here.
    emit tablePatched(tableId);
    emit changed();
}

void PosFloorPlanLiveSync::applyFromOrder(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId,
                                          const PosTableOrderEntity &order)
{
    commitPatch(cache, tableId, FloorPlanTablePatch::fromOrderEntity(order));
}

void PosFloorPlanLiveSync::applyFromOrderState(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId,
                                               const PosOrderStateModel &model)
{
    if (!model.state())
        return;
    commitPatch(cache, tableId, FloorPlanTablePatch::fromOrderState(*model.state()));
}

void PosFloorPlanLiveSync::applyTableReleased(const std::shared_ptr<PosGlobalCache> &cache, qint64 tableId)
{
    commitPatch(cache, tableId, FloorPlanTablePatch::closed());
}

// itemsCount comes before tableId, unlike in the other apply methods; both are qint64, so swapped
// arguments would still compile.
void PosFloorPlanLiveSync::applyAwaitingWebTableOrder(const std::shared_ptr<PosGlobalCache> &cache,
                                                      qint64 itemsCount, qint64 tableId, double total)
{
    FloorPlanTablePatch::Fields f;
    f.isOpen = true;
    f.total = total;
    f.itemsCount = itemsCount;
    f.unprintedCount = 0;
    f.awaitingAccept = true;
    commitPatch(cache, tableId, FloorPlanTablePatch(f));
}

void PosFloorPlanLiveSync::applyPatchesToCache(PosGlobalCache &cache) const
{
    // A copy: patching may notify nobody, but the list must not change under the loop.
    const QList<TablePatch> patches = m_patches;
    // patchFloorTable skips a table that the plan does not have; its patch stays here for a later
    // plan.
    for (const TablePatch &p : patches)
        cache.patchFloorTable(p.first, p.second.toMap());
}

PosFloorTableView::Changes PosFloorPlanLiveSync::tileChanges(const FloorPlanTablePatch &patch)
{
    PosFloorTableView::Changes c;
    c.isOpen = patch.isOpen();
    c.total = patch.total();
    c.itemsCount = patch.itemsCount();
    c.unprintedCount = patch.unprintedCount();
    c.awaitingAccept = patch.awaitingAccept();
    return c;
}

QList<PosFloorView> PosFloorPlanLiveSync::mergeIntoFloors(const QList<PosFloorView> &floors) const
{
    if (m_patches.isEmpty())
        return floors;
    QList<PosFloorView> out;
    out.reserve(floors.size());
    for (const PosFloorView &floor : floors) {
        std::optional<QList<PosFloorTableView>> tables;
        const QList<PosFloorTableView> &given = floor.tables();
        for (qsizetype i = 0; i < given.size(); ++i) {
            const PosFloorTableView &table = given.at(i);
            // A table without an id never matches a patch.
            const FloorPlanTablePatch *patch = table.id() ? patchFor(*table.id()) : nullptr;
            if (!patch)
                continue;
            // The list is copied at the first match only: with tables 1, 2, 3 and a patch for 2,
            // the copy is made at index 1 and only that entry is replaced.
            if (!tables)
                tables = given;
            (*tables)[i] = table.copyWith(tileChanges(*patch));
        }
        if (tables) {
            PosFloorView::Changes c;
            c.tables = std::move(*tables);
            out.append(floor.copyWith(c));
        } else {
            out.append(floor);
        }
    }
    return out;
}

void PosFloorPlanLiveSync::clearPatch(qint64 tableId)
{
    const auto it = std::find_if(m_patches.begin(), m_patches.end(),
                                 [tableId](const TablePatch &p) { return p.first == tableId; });
    if (it == m_patches.end())
        return;
    m_patches.erase(it);
    // There is no falling back to an earlier patch: after commits for 3 and then 5, clearing 3
    // keeps 5 as the last, while clearing 5 leaves none.
    if (m_lastTableId == tableId) {
        m_lastTableId.reset();
        m_lastPatch.reset();
    }
    // The cached plan is not touched here and keeps the patched values until it is patched again,
    // replaced or cleared.
    emit changed();
}

#include "moc_pos_floor_plan_live_sync.cpp"
