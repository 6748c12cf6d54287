/*
 * Checks, for each invalidation event, which cached domains it clears and which it leaves alone.
 * Each row fills all domains through the query use cases, fires one event and then looks at three
 * places in turn: the recorded domain texts, the keys on disk and the cache's memory. The order
 * matters, because the final reads fetch cleared domains again and so refill what the earlier
 * checks inspect. Memory is judged from outside, by counting the requests a repeated read sends.
 */
#include "cache_fixture.h"
#include "data/cache/cache_invalidation_use_cases.h"
#include "data/cache/cached_query_use_cases.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

#include <functional>

namespace {

// Requests the read sent to the server.
int invalidationTestRequestsOf(CacheFixture &f, const std::function<void()> &read)
{
    // Requests to any path count, so the read must run its tasks to the end before it returns; one
    // still under way would be missed.
    const qsizetype before = f.server.requests().size();
    read();
    return int(f.server.requests().size() - before);
}

// The plain menu key followed by one key per menu language, since clearing the menu has to reach
// all of them, not just the current language.
QStringList invalidationTestMenuKeys()
{
    QStringList keys{PosGlobalCache::menuKey};
    for (const QString &language : PosGlobalCache::menuLanguages())
        keys << PosGlobalCache::menuKeyFor(language);
    return keys;
}

} // namespace

class TestCacheInvalidation : public QObject
{
    Q_OBJECT

private slots:
    // What each event leaves of every domain: in memory (does the next read ask the server?), on
    // disk (value and time keys), and among the recorded domain texts.
    void eventClearsItsDomains_data()
    {
        // "event" picks the call from the map in the test, "cleared" names domains of the cache,
        // and "forgotten" names recorded texts. The last two are separate lists with names of
        // their own: logout clears "shift" but forgets "shift_snapshot".
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QStringList>("forgotten");
        const QStringList all{"menu", "settings", "floor_plan", "print_config", "debt", "shift"};
        QTest::newRow("logout") << "onLogout" << all << QStringList{"floor_plan", "shift_snapshot", "app_orders"};
        // A settings change takes the menu with it, while the reverse does not hold: the two menu
        // events below leave the settings alone.
        QTest::newRow("settings updated") << "onSettingsUpdated" << QStringList{"menu", "settings"} << QStringList();
        QTest::newRow("print config updated") << "onPrintConfigUpdated" << QStringList{"print_config"}
                                              << QStringList();
        QTest::newRow("debt accounts changed") << "onDebtAccountsChanged" << QStringList{"debt"} << QStringList();
        QTest::newRow("floor plan saved") << "onFloorPlanSaved" << QStringList{"floor_plan"}
                                          << QStringList{"floor_plan"};
        QTest::newRow("locale changed") << "onLocaleChanged" << QStringList{"menu"} << QStringList();
        QTest::newRow("menu refresh") << "onMenuRefreshRequested" << QStringList{"menu"} << QStringList();
    }

    void eventClearsItsDomains()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, cleared);
        QFETCH(QStringList, forgotten);

        CacheFixture f;
        auto cache = f.newCache();
        const CachedQueryUseCases queries(cache);
        const CacheInvalidationUseCases invalidation(cache);
        // Every domain held; a menu copy of another language on disk too.
        f.plantCopy(PosGlobalCache::menuKeyFor(QStringLiteral("en")), CacheFixture::markedMenu("en"), f.nowMs);
        runTask(queries.getMenuCatalog());
        runTask(queries.getPosSettings());
        // The plan is kept, like the shift snapshot below, because the check on recorded texts has
        // to offer exactly the same value again.
        const Json plan = runTask(queries.getFloorPlan()).snapshot().snapshot();
        runTask(queries.getPrintConfig());
        runTask(queries.getDebtAccountsMeta());
        runTask(queries.getDebtAccounts());
        const Json shift = runTask(queries.getShiftTablesSnapshot()).snapshot().snapshot();
        const Json appOrders{{"pending", Json::array({41})}};
        // True because this snapshot is new; it also records the text that logout must forget.
        QVERIFY(queries.syncPollSnapshot(QStringLiteral("app_orders"), appOrders));

        // Shift tables have no entry, so they are checked only through requests and recorded
        // texts. Debt lists just the key of its meta copy.
        const QMap<QString, QStringList> keysOf{
            {"menu", invalidationTestMenuKeys()},
            {"settings", {PosGlobalCache::settingsKey}},
            {"floor_plan", {PosGlobalCache::floorPlanKey}},
            {"print_config", {PosGlobalCache::printConfigKey}},
            {"debt", {PosGlobalCache::debtAccountsMetaKey}},
        };
        // Makes sure of the starting point: among these keys only the Arabic copy and the planted
        // English one exist.
        for (const QString &key : keysOf.value("menu").mid(2))
            QVERIFY2(f.hasKey(key) == (key.endsWith("_ar") || key.endsWith("_en")), qPrintable(key));

        const std::map<QString, std::function<QCoro::Task<void>()>> events{
            {"onLogout", [&] { return invalidation.onLogout(); }},
            {"onSettingsUpdated", [&] { return invalidation.onSettingsUpdated(); }},
            {"onPrintConfigUpdated", [&] { return invalidation.onPrintConfigUpdated(); }},
            {"onDebtAccountsChanged", [&] { return invalidation.onDebtAccountsChanged(); }},
            {"onFloorPlanSaved", [&] { return invalidation.onFloorPlanSaved(); }},
            {"onLocaleChanged", [&] { return invalidation.onLocaleChanged(); }},
            {"onMenuRefreshRequested", [&] { return invalidation.onMenuRefreshRequested(); }},
        };
        // An event name missing from the map makes at() throw, so a mistyped row fails instead of
        // passing without an event.
        runTask(events.at(event)());

        // Recorded texts first: the reads below record again.
        const std::map<QString, Json> recorded{{"floor_plan", plan}, {"shift_snapshot", shift}, {"app_orders", appOrders}};
        // Offering the same value again counts as a change only if its text was forgotten. After
        // "floor plan saved" that is true for floor_plan and false for shift_snapshot and
        // app_orders.
        for (const auto &[domain, value] : recorded)
            QVERIFY2(PosCacheDomainHash::markChanged(domain, value) == forgotten.contains(domain), qPrintable(domain));

        // Disk: a domain's value and time keys go with it, the others stay.
        for (auto it = keysOf.cbegin(); it != keysOf.cend(); ++it) {
            const bool gone = cleared.contains(it.key());
            for (const QString &key : it.value()) {
                // When the menu is kept, only the languages with a copy can be checked for
                // presence; when it is cleared, every menu key must be absent.
                if (!gone && it.key() == "menu" && !(key.endsWith("_ar") || key.endsWith("_en")))
                    continue; // never written
                QVERIFY2(f.hasKey(key) == !gone, qPrintable(key));
                QVERIFY2(f.hasKey(key + PosCacheDiskStore::timestampSuffix) == !gone, qPrintable(key));
            }
        }

        // Memory: a cleared domain asks the server (and a cleared menu has no copy left to show).
        const std::map<QString, std::function<void()>> reads{
            {"menu", [&] { runTask(queries.getMenuCatalog()); }},
            {"settings", [&] { runTask(queries.getPosSettings()); }},
            {"floor_plan", [&] { runTask(queries.getFloorPlan()); }},
            {"print_config", [&] { runTask(queries.getPrintConfig()); }},
            {"debt", [&] {
                 runTask(queries.getDebtAccountsMeta());
                 runTask(queries.getDebtAccounts());
             }},
            {"shift", [&] { runTask(queries.getShiftTablesSnapshot()); }},
        };
        for (const auto &[domain, read] : reads) {
            // A kept domain sends nothing. A cleared one sends a single request, except debt,
            // whose read makes two queries, the meta and the accounts. After "settings updated"
            // menu and settings give 1 each and the others 0.
            const int expected = !cleared.contains(domain) ? 0 : domain == "debt" ? 2 : 1;
            QVERIFY2(invalidationTestRequestsOf(f, read) == expected, qPrintable(domain));
        }
    }
};

POS_TEST(TestCacheInvalidation)
#include "test_cache_invalidation.moc"
