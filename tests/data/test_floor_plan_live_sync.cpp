#include "cache_fixture.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/models/pos_order_state_model.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The table object of that id in a floor-plan snapshot; null when it is on no floor.
Json liveSyncTestTable(const Json &plan, qint64 tableId)
{
    for (const Json &floor : plan.at("floors"))
        for (const Json &table : floor.value("tables", Json::array()))
            if (table.value("id", qint64(0)) == tableId)
                return table;
    return nullptr;
}

} // namespace

class TestFloorPlanLiveSync : public QObject
{
    Q_OBJECT

private slots:
    // One patch per table, the newest winning; the last patch follows commits and clears.
    void patchesAndTheLastPatch()
    {
        CacheFixture f;
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
        QSignalSpy changed(&live, &PosFloorPlanLiveSync::changed);

        live.applyAwaitingWebTableOrder(nullptr, 1, 5, 1000);
        live.applyFromOrderState(nullptr, 5, PosOrderStateModel()); // holds no order state
        live.applyAwaitingWebTableOrder(nullptr, 2, 5, 2500);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(live.patches().size(), 1);
        QCOMPARE(live.patches().first().second.total(), 2500.0);
        QCOMPARE(live.lastPatch()->total(), 2500.0);

        live.applyTableReleased(nullptr, 7);
        live.clearPatch(5);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(live.lastTableId(), std::optional<qint64>(7));
        QCOMPARE(*live.lastPatch(), FloorPlanTablePatch::closed());

        live.clearPatch(5);
        QCOMPARE(changed.count(), 4);
        live.clearPatch(7);
        QVERIFY(!live.lastPatch());
        QCOMPARE(changed.count(), 5);
    }

    // No patches: the very list comes back. A patch on another floor leaves this floor's tables
    // the given data; the patched floor carries the patch and keeps its other tables.
    void mergeIntoFloorsSharesWhatItLeavesAlone()
    {
        CacheFixture f;
        auto cache = f.newCache();
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(runTask(cache->getFloorPlan()));
        QVERIFY(floors.size() >= 2 && floors[1].tables().size() >= 2);
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();

        QVERIFY(live.mergeIntoFloors(floors).isSharedWith(floors));

        const PosFloorTableView target = floors[1].tables()[1];
        live.applyAwaitingWebTableOrder(nullptr, 4, *target.id(), 18000);
        const QList<PosFloorView> merged = live.mergeIntoFloors(floors);
        QCOMPARE(merged.size(), floors.size());
        QVERIFY(merged[0].tables().isSharedWith(floors[0].tables()));
        QCOMPARE(merged[1].tables()[0], floors[1].tables()[0]);
        const PosFloorTableView patched = merged[1].tables()[1];
        QCOMPARE(patched.label(), target.label());
        QVERIFY(patched.isOpen() && patched.awaitingAccept());
        QCOMPARE(patched.total(), 18000.0);
        QCOMPARE(patched.itemsCount(), 4);
    }

    // A committed patch shows in the cached plan and its copy: at once when a plan is held (no
    // request), else with the next fetch, which lays it over what the server says.
    void patchReachesTheCachedPlan_data()
    {
        QTest::addColumn<bool>("planHeld");
        QTest::addColumn<bool>("withCache");
        QTest::newRow("plan held") << true << true;
        QTest::newRow("no plan held") << false << true;
        QTest::newRow("no bundle yet") << false << false;
    }

    void patchReachesTheCachedPlan()
    {
        QFETCH(bool, planHeld);
        QFETCH(bool, withCache);
        CacheFixture f;
        auto cache = f.newCache();
        if (planHeld)
            runTask(cache->getFloorPlan());
        const int fetchesBefore = f.gets(CacheFixture::floorPlanPath);
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
        QSignalSpy changed(&live, &PosFloorPlanLiveSync::changed);

        live.applyFromOrder(withCache ? cache : nullptr, 2, PosTableOrderEntity());
        live.applyAwaitingWebTableOrder(withCache ? cache : nullptr, 3, 2, 9750);
        QCOMPARE(changed.count(), 2);

        Json plan;
        QTRY_VERIFY((plan = runTask(cache->getFloorPlan()).snapshot().snapshot(),
                     liveSyncTestTable(plan, 2).value("awaiting_accept", false)));
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), fetchesBefore + (planHeld ? 0 : 1));
        const Json table = liveSyncTestTable(plan, 2);
        QCOMPARE(table["is_open"], true);
        QCOMPARE(table["total"], 9750.0);
        QCOMPARE(table["items_count"], 3);
        QCOMPARE(table["unprinted_count"], 0);
        QTRY_COMPARE(f.storedCopy(PosGlobalCache::floorPlanKey), std::optional<Json>(plan));
    }
};

POS_TEST(TestFloorPlanLiveSync)
#include "test_floor_plan_live_sync.moc"
