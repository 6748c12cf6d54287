#include "background/pos_poll_lock.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/table_order/queued_settlements.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"
#include "screens/tables/floor_stats_block.h"
#include "screens/tables/floor_strip.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/widget_test_env.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// Loading the plan: the 5-second timer (skipped while idle or editing), the forced loads of sync
// events (two fetches 350 ms apart, also while idle), the one retry of a transient failure after
// 700 ms, which failures reach the banner, the current floor kept in range, background loads that
// find nothing new, live patches, and loads turned away by the floor-plan lock.
class TestTablesOverviewLoading : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    // Makes the cached plan stale, so that the next unforced load asks the server.
    static void staleCache(TablesScreenRig &rig) { rig.f.nowMs += 61'000; }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // "Tap to open order" stands centred under the floors in every language: a page that turns
    // from right to left to left to right (Arabic to English) keeps it centred.
    void tapHintStaysCentred_data()
    {
        QTest::addColumn<PosLocale>("from");
        QTest::addColumn<PosLocale>("to");
        QTest::newRow("arabic to english") << PosLocale::ar << PosLocale::en;
        QTest::newRow("english to kurdish") << PosLocale::en << PosLocale::ku;
        QTest::newRow("persian to turkish") << PosLocale::fa << PosLocale::tr;
    }
    void tapHintStaysCentred()
    {
        QFETCH(PosLocale, from);
        QFETCH(PosLocale, to);
        m_env->setLocale(from);
        const auto restore = qScopeGuard([this] { m_env->setLocale(PosLocale::en); });
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        auto *hint = screen->findChild<QLabel *>(QStringLiteral("tapHint"));
        QVERIFY(hint);
        QVERIFY(hint->alignment() & Qt::AlignHCenter);
        m_env->setLocale(to);
        QTRY_COMPARE(hint->layoutDirection(), PosLocales::textDirection(to));
        QVERIFY2(hint->alignment() & Qt::AlignHCenter, qPrintable(QString::number(int(hint->alignment()), 16)));
    }

    void firstLoadShowsTheSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("strip");
        QTest::addColumn<int>("tables");
        QTest::newRow("dine_in") << QStringLiteral("dine_in")
                                 << QStringList{QStringLiteral("الصالة الرئيسية"), QStringLiteral("التراس")} << 6;
        QTest::newRow("delivery") << QStringLiteral("delivery") << QStringList{QStringLiteral("الدلفري")} << 3;
    }
    void firstLoadShowsTheSection()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, strip);
        QFETCH(int, tables);
        TablesScreenRig rig;
        rig.f.openOrder(1, {{101, 2.0}});
        auto in = rig.inputs();
        in.section = section;
        TablesOverviewScreen *screen = rig.open(in);
        QCOMPARE(screen->floorStrip()->tabTexts(), strip);
        QCOMPARE(screen->controller()->floorIndex(), 0);
        QCOMPARE(screen->canvas()->tables().size(), tables);
        QCOMPARE(screen->statsBlock()->totalCount(), tables);
        QCOMPARE(screen->statsBlock()->busyCount(), section == QLatin1String("dine_in") ? 1 : 0);
        QVERIFY(!screen->loadingView()->isVisible());
        QCOMPARE(rig.floorPlanGets(), 1);
    }

    // A floor without a name is called a floor in the interface language, not in Arabic whatever
    // the language.
    void unnamedFloorInTheLanguage_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Turkish") << PosLocale::tr << QStringLiteral("Kat");
        QTest::newRow("English") << PosLocale::en << QStringLiteral("Floor");
        QTest::newRow("Arabic") << PosLocale::ar << QStringLiteral("أرضية");
    }
    void unnamedFloorInTheLanguage()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, shown);
        m_env->setLocale(locale);
        FloorStrip strip;
        strip.setFloors({QString(), QStringLiteral("التراس")}, 0);
        m_env->setLocale(PosLocale::en);
        QCOMPARE(strip.tabTexts(), (QStringList{shown, QStringLiteral("التراس")}));
    }

    // A section without floors: counts 0, 0, 0, an empty strip and an empty canvas.
    void emptySection()
    {
        TablesScreenRig rig;
        auto in = rig.inputs();
        in.section = QStringLiteral("terrace_bar");
        TablesOverviewScreen *screen = rig.open(in);
        QVERIFY(screen->controller()->floors().isEmpty());
        QCOMPARE(screen->floorStrip()->tabTexts(), QStringList());
        QCOMPARE(screen->statsBlock()->texts().mid(0, 6),
                 (QStringList{QStringLiteral("0"), QStringLiteral("Free"), QStringLiteral("0"), QStringLiteral("Busy"),
                              QStringLiteral("0"), QStringLiteral("Total")}));
        QCOMPARE(screen->canvas()->boardLayout().board, QSizeF(512, 352));
    }

    void timerLoads_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("fetches");
        QTest::newRow("active") << QStringLiteral("active") << 1;
        QTest::newRow("idle") << QStringLiteral("idle") << 0;
        QTest::newRow("idle with a table screen open") << QStringLiteral("idleTable") << 1;
        QTest::newRow("editing") << QStringLiteral("editing") << 0;
    }
    void timerLoads()
    {
        QFETCH(QString, state);
        QFETCH(int, fetches);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        rig.f.forgetRequests();
        if (state == QLatin1String("idle"))
            rig.goIdle();
        if (state == QLatin1String("idleTable")) {
            rig.goIdle();
            rig.tracker.openTableOrderScreen();
            rig.nowMs += PosActivityTracker::idleAfterMs;
            rig.tracker.tick();
            QVERIFY(!rig.tracker.isIdle());
        }
        if (state == QLatin1String("editing"))
            screen->editor()->toggleEditor();
        rig.f.forgetRequests();
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        rig.settle();
        QTRY_COMPARE(rig.floorPlanGets(), fetches);
        // The timer runs on.
        QVERIFY(rig.timer->isActive());
        QTest::qWait(20);
        QCOMPARE(rig.floorPlanGets(), fetches);
    }

    void syncEventsForceTwoFetches_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("idle");
        QTest::newRow("reconciled") << false << false;
        QTest::newRow("reconcile all") << true << false;
        QTest::newRow("reconciled while idle") << false << true;
    }
    void syncEventsForceTwoFetches()
    {
        QFETCH(bool, all);
        QFETCH(bool, idle);
        TablesScreenRig rig;
        rig.open(rig.inputs());
        rig.f.forgetRequests();
        rig.waits.clear();
        if (idle)
            rig.goIdle();
        if (all)
            PosSyncEvents::instance().notifyReconcileAll();
        else
            PosSyncEvents::instance().notifyReconciled(QStringLiteral("3"));
        QVERIFY(rig.waitLoad());
        QCOMPARE(rig.floorPlanGets(), 2);
        QCOMPARE(rig.waits, QList<qint64>{350});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::addColumn<bool>("banner");
        // A reset connection is transient (the client itself tries it twice per fetch).
        QTest::newRow("first load, transient") << QStringLiteral("first") << true << QList<qint64>{700} << true;
        QTest::newRow("first load, server error") << QStringLiteral("first") << false << QList<qint64>{} << true;
        QTest::newRow("retry with floors, transient") << QStringLiteral("retry") << true << QList<qint64>{700} << false;
        QTest::newRow("retry with floors, server error") << QStringLiteral("retry") << false << QList<qint64>{} << true;
        QTest::newRow("sync event, transient") << QStringLiteral("sync") << true << QList<qint64>{700} << false;
        QTest::newRow("sync event, server error") << QStringLiteral("sync") << false << QList<qint64>{} << true;
    }
    void failures()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, transient);
        QFETCH(QList<qint64>, waits);
        QFETCH(bool, banner);
        TablesScreenRig rig;
        const standin::Response fault = transient ? standin::Response::reset()
                                                  : standin::Response::json(Json{{"message", "Plan store down"}}, 500);
        const bool first = trigger == QLatin1String("first");
        if (first)
            rig.f.server.setFault(QStringLiteral("GET"), TablesScreenRig::floorPlanPath, fault);
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        if (!first) {
            // Nothing cached: the failure reaches the screen.
            runTask(rig.bundle->cacheInvalidation.onFloorPlanSaved());
            rig.f.server.setFault(QStringLiteral("GET"), TablesScreenRig::floorPlanPath, fault);
            rig.waits.clear();
            if (trigger == QLatin1String("retry"))
                posRunDetached(screen->controller()->load(), QStringLiteral("test: "));
            else
                PosSyncEvents::instance().notifyReconciled(QStringLiteral("1"));
            QVERIFY(rig.waitLoad());
        }
        rig.settle();
        QCOMPARE(rig.waits, waits);
        QCOMPARE(screen->controller()->loading(), false);
        QCOMPARE(bool(screen->controller()->error()), banner);
        QCOMPARE(screen->errorBanner() != nullptr, banner);
        if (banner) {
            QVERIFY(screen->errorBanner()->isVisible());
            if (!transient)
                QCOMPARE(screen->errorBanner()->detail(), std::optional<QString>(QStringLiteral("Plan store down")));
            // The banner's retry after the server is back clears it.
            rig.f.server.clearFaults();
            QVERIFY(screen->errorBanner()->retryButton());
            QTest::mouseClick(screen->errorBanner()->retryButton(), Qt::LeftButton);
            QVERIFY(rig.waitLoad());
            rig.settle();
            QVERIFY(!screen->controller()->error());
            QCOMPARE(screen->errorBanner(), nullptr);
            QCOMPARE(screen->canvas()->tables().size(), 6);
        }
    }

    // The current floor stays in range when a load brings fewer floors.
    void floorIndexReset()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const QRect terrace = screen->floorStrip()->tabRects().at(1);
        QTest::mouseClick(screen->floorStrip(), Qt::LeftButton, {}, terrace.center());
        rig.settle();
        QCOMPARE(screen->controller()->floorIndex(), 1);
        QCOMPARE(screen->canvas()->tables().size(), 2);
        rig.f.restaurant.seedLargeFloorPlan(10, 1);
        PosSyncEvents::instance().notifyReconcileAll();
        QVERIFY(rig.waitLoad());
        rig.settle();
        QCOMPARE(screen->controller()->floorIndex(), 0);
        QCOMPARE(screen->canvas()->tables().size(), 10);
    }

    // A background load that finds the section as it was changes nothing on screen; a change of
    // one table repaints that card alone.
    void unchangedBackgroundLoad()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        // The first background load records what the section looks like.
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        const int revision = screen->controller()->revision();
        const int chipUpdates = screen->canvas()->chipUpdates();
        const int fullUpdates = screen->canvas()->fullUpdates();
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        QCOMPARE(rig.floorPlanGets(), 3);
        QCOMPARE(screen->controller()->revision(), revision);
        QCOMPARE(screen->canvas()->chipUpdates(), chipUpdates);
        QCOMPARE(screen->canvas()->fullUpdates(), fullUpdates);
        rig.f.openOrder(rig.tableIds().at(2), {{101, 1.0}});
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        QCOMPARE(screen->controller()->revision(), revision + 1);
        QCOMPARE(screen->canvas()->chipUpdates(), chipUpdates + 1);
        QCOMPARE(screen->canvas()->fullUpdates(), fullUpdates);
        QVERIFY(screen->canvas()->tables().at(2).isOpen());
    }

    // A live patch shows at once, even without a load.
    void livePatchesApply()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const qint64 tableId = rig.tableIds().at(4);
        rig.f.forgetRequests();
        PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(nullptr, 2, tableId, 7000);
        rig.settle();
        const PosFloorTableView patched = screen->canvas()->tables().at(4);
        QVERIFY(patched.awaitingAccept());
        QVERIFY(patched.isOpen());
        QCOMPARE(patched.total(), 7000.0);
        QCOMPARE(screen->statsBlock()->busyCount(), 1);
        QCOMPARE(rig.floorPlanGets(), 0);
        PosFloorPlanLiveSync::instance().clearPatch(tableId);
    }

    // A settlement this terminal queued for an open table (the page built anew, as after a
    // restart): the table shows paid although the server still has it open; when the server
    // refuses the settlement, for good or for now (it is tried again), its words wait for the
    // cashier and the table follows the server again.
    void aQueuedSettlementKeepsItsTablePaidUntilItIsRefused_data()
    {
        QTest::addColumn<bool>("forGood");
        QTest::newRow("refused for good") << true;
        QTest::newRow("refused for now, tried again") << false;
    }
    void aQueuedSettlementKeepsItsTablePaidUntilItIsRefused()
    {
        QFETCH(bool, forGood);
        TablesScreenRig rig;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const int index = 1;
        const qint64 tableId = rig.tableIds().at(index);
        const qint64 orderId = rig.f.restaurant.seedTableOrder(tableId, 1);
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        QVERIFY(screen->canvas()->tables().at(index).isOpen());
        rig.close();
        const Json payload{{"table", QString::number(tableId).toStdString()}, {"order_id", orderId}, {"settlement_id", id.toStdString()}};
        runTask(rig.f.offline->store.enqueue(
            PosMutationRecord::create(id, PosMutationType::settleOrder, payload, QDateTime::currentDateTimeUtc())));
        screen = rig.open(rig.inputs());
        QTRY_VERIFY(screen->canvas()->tables().size() > index);
        QTRY_VERIFY(!screen->canvas()->tables().at(index).isOpen());
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        QVERIFY(!screen->canvas()->tables().at(index).isOpen());

        QSignalSpy refused(&QueuedSettlements::of(rig.f.offline), &QueuedSettlements::refused);
        if (forGood)
            runTask(rig.f.offline->store.markFailed(id, QStringLiteral("The order is already settled.")));
        else
            runTask(rig.f.offline->store.markForRetry(id, QStringLiteral("The order is already settled."), true, /*tell=*/true));
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.first().at(0).toString(), QString::number(tableId));
        // The refusal waits in the queue for the cashier, with the server's words: the shell's
        // sign tells it over every page, this one included, so the page adds no message of its own.
        const QList<PosMutationRecord> told = runTask(rig.f.offline->store.loadRefusals());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().table(), QString::number(tableId));
        QCOMPARE(told.first().lastError(), std::optional<QString>(QStringLiteral("The order is already settled.")));
        QCOMPARE(rig.snackText(), QString());
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        QVERIFY(rig.waitLoad());
        rig.settle();
        QTRY_VERIFY(screen->canvas()->tables().at(index).isOpen());
    }

    // One table's live patch changes that table in its place and repaints its card alone: the
    // board is not laid out again and no other card is repainted; a table of another floor
    // changes on that floor only.
    void aLivePatchRepaintsItsCardAlone_data()
    {
        QTest::addColumn<int>("floor");
        QTest::newRow("on the floor shown") << 0;
        QTest::newRow("on another floor") << 1;
    }
    void aLivePatchRepaintsItsCardAlone()
    {
        QFETCH(int, floor);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const qint64 tableId = rig.tableIds(floor).at(0);
        FloorPlanCanvas *canvas = screen->canvas();
        const QList<PosFloorView> before = screen->controller()->floors();
        const int layouts = canvas->layoutPasses();
        const int chips = canvas->chipUpdates();
        const int full = canvas->fullUpdates();
        const int revision = screen->controller()->revision();
        const int busy = screen->statsBlock()->busyCount();
        PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(nullptr, 2, tableId, 7000);
        rig.settle();
        QCOMPARE(canvas->layoutPasses(), layouts);
        QCOMPARE(canvas->fullUpdates(), full);
        QCOMPARE(canvas->chipUpdates(), chips + (floor == 0 ? 1 : 0));
        QCOMPARE(screen->controller()->revision(), revision + 1);
        QCOMPARE(screen->statsBlock()->busyCount(), busy + (floor == 0 ? 1 : 0));
        QCOMPARE(screen->controller()->floors().size(), before.size());
        for (qsizetype f = 0; f < before.size(); ++f) {
            const QList<PosFloorTableView> &tables = screen->controller()->floors().at(f).tables();
            QCOMPARE(tables.size(), before.at(f).tables().size());
            for (qsizetype i = 0; i < tables.size(); ++i) {
                if (tables.at(i).id() != tableId) {
                    QCOMPARE(tables.at(i), before.at(f).tables().at(i));
                    continue;
                }
                QVERIFY(tables.at(i).awaitingAccept());
                QVERIFY(tables.at(i).isOpen());
                QCOMPARE(tables.at(i).total(), 7000.0);
            }
        }
        QCOMPARE(canvas->tables(), screen->controller()->currentFloor().tables());
        PosFloorPlanLiveSync::instance().clearPatch(tableId);
    }

    // Loads turned away by the lock: the timer's is skipped; forced and foreground ones wait for
    // its release and share one follow-up, forced since one of them was.
    void lockedOutLoadsShareOneFollowUp()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        rig.f.forgetRequests();
        rig.waits.clear();
        QObject gate;
        posRunDetached(
            [](QObject *g) -> QCoro::Task<void> {
                co_await PosPollLock::floorPlan().runExclusive(
                    [g]() -> QCoro::Task<void> { co_await qCoro(g, &QObject::objectNameChanged); });
            }(&gate),
            QStringLiteral("test: "));
        QVERIFY(PosPollLock::floorPlan().isHeld());
        staleCache(rig);
        QVERIFY(rig.fireTimer());
        PosSyncEvents::instance().notifyReconciled(QStringLiteral("1"));
        posRunDetached(screen->controller()->load(), QStringLiteral("test: "));
        rig.settle();
        QCOMPARE(rig.floorPlanGets(), 0);
        gate.setObjectName(QStringLiteral("released"));
        QVERIFY(rig.waitLoad());
        rig.settle();
        QTest::qWait(20);
        QCOMPARE(rig.floorPlanGets(), 2);
        QCOMPARE(rig.waits, QList<qint64>{350});
    }

    // A sync event reaches this page while the other section's page holds the lock with its fetch
    // of the plan on its way: this page's load takes that fetch's answer instead of waiting to
    // fetch again, and only its second fetch, 350 ms later, goes out on its own.
    void aLoadTakesTheOtherPagesFetchOnItsWay()
    {
        TablesScreenRig rig;
        rig.open(rig.inputs());
        rig.f.forgetRequests();
        rig.waits.clear();
        rig.f.server.setFault(QStringLiteral("GET"), TablesScreenRig::floorPlanPath, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        const std::shared_ptr<const PosRepositories> bundle = rig.bundle;
        // The other page's forced load.
        posRunDetached(
            [](std::shared_ptr<const PosRepositories> repos) -> QCoro::Task<void> {
                co_await PosPollLock::floorPlan().runExclusive([repos]() -> QCoro::Task<void> {
                    co_await repos->cachedQueries.getFloorPlan(true);
                });
            }(bundle),
            QStringLiteral("test: "));
        QVERIFY(held.wait(10000));
        QVERIFY(PosPollLock::floorPlan().isHeld());
        QSignalSpy finished(rig.screen->controller(), &FloorOverviewController::loadFinished);
        PosSyncEvents::instance().notifyReconciled(QStringLiteral("3"));
        rig.settle();
        QCOMPARE(rig.floorPlanGets(), 1);
        rig.f.server.releaseHeld();
        QVERIFY(finished.wait(10000));
        QCOMPARE(rig.floorPlanGets(), 2);
        QCOMPARE(rig.waits, QList<qint64>{350});
    }
};

POS_TEST(TestTablesOverviewLoading)

#include "test_tables_overview_loading.moc"
