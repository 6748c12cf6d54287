#include "cache_fixture.h"
#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "support/async_test.h"
#include "support/read_only_file.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr qint64 kCacheTestDayMs = 24 * 3600 * 1000;

QString cacheTestFirstItemName(const PosMenuCatalogEntity &menu)
{
    return menu.items().isEmpty() ? QString() : menu.items().first().reader().string("name", QString());
}

// The marker of a stored menu copy; "server" for one the server sent.
QString cacheTestStoredMarker(const std::optional<Json> &copy)
{
    if (!copy)
        return QStringLiteral("none");
    return QString::fromStdString(copy->at("snapshot").value("marker", std::string("server")));
}

Json cacheTestPlan(const QString &marker)
{
    return Json{{"floors", Json::array({Json{{"id", 1}, {"tables", Json::array({Json{{"id", 1}, {"label", "1"}}})}}})},
                {"marker", marker.toStdString()}};
}

} // namespace

class TestGlobalCache : public QObject
{
    Q_OBJECT

private slots:
    // One menu at a time: asking in another language drops the held one, fresh or not, and waits
    // for the new language's menu; each language keeps its own copy on disk.
    void oneMenuPerLanguage()
    {
        CacheFixture f;
        auto cache = f.newCache();
        QCOMPARE(cacheTestFirstItemName(runTask(cache->getMenuCatalog())), QStringLiteral("كباب لحم"));
        {
            ScopedUiLang en(QStringLiteral(" EN "));
            QCOMPARE(PosGlobalCache::menuLanguage(), QStringLiteral("en"));
            QCOMPARE(cacheTestFirstItemName(runTask(cache->getMenuCatalog())), QStringLiteral("Lamb kebab"));
            QCOMPARE(f.gets(CacheFixture::menuPath), 2);
            runTask(cache->getMenuCatalog());
            QCOMPARE(f.gets(CacheFixture::menuPath), 2);
        }
        // A code outside the five never becomes the interface language.
        PosApiClient::setUiLang(QStringLiteral("de"));
        QCOMPARE(PosGlobalCache::menuLanguage(), QStringLiteral("ar"));
        QCOMPARE(cacheTestFirstItemName(runTask(cache->getMenuCatalog())), QStringLiteral("كباب لحم"));
        QCOMPARE(f.gets(CacheFixture::menuPath), 3);

        QCOMPARE(f.storedCopy(PosGlobalCache::menuKeyFor(QStringLiteral("ar")))->at("items")[0]["name"], "كباب لحم");
        QCOMPARE(f.storedCopy(PosGlobalCache::menuKeyFor(QStringLiteral("en")))->at("items")[0]["name"], "Lamb kebab");
        QCOMPARE(f.cacheFile().getInt(PosGlobalCache::menuKeyFor(QStringLiteral("en")) + QStringLiteral("_ts")),
                 std::optional<qint64>(f.nowMs));
        QVERIFY(!f.hasKey(PosGlobalCache::menuKey));
    }

    // After a restart the stored Persian menu is shown at once, before the server has answered,
    // and refreshed behind it; once refreshed, the next read costs no request.
    void restartShowsTheStoredMenuAndRefreshesBehindIt()
    {
        CacheFixture f;
        ScopedUiLang fa(QStringLiteral("fa"));
        const QString key = PosGlobalCache::menuKeyFor(QStringLiteral("fa"));
        f.plantCopy(key, CacheFixture::markedMenu(QStringLiteral("disk")), f.nowMs - 30 * kCacheTestDayMs);
        f.server.setFault(QStringLiteral("GET"), CacheFixture::menuPath, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);

        auto cache = f.newCache();
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), QStringLiteral("disk"));
        QVERIFY(held.count() == 1 || held.wait());
        const qint64 refreshedAt = f.nowMs;
        f.nowMs += 1000;
        f.server.releaseHeld();
        QTRY_COMPARE(f.cacheFile().getInt(key + QStringLiteral("_ts")), std::optional<qint64>(refreshedAt));
        QCOMPARE(cacheTestStoredMarker(f.storedCopy(key)), QStringLiteral("server"));

        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), QStringLiteral("server"));
        QCOMPARE(f.gets(CacheFixture::menuPath), 1);
    }

    // The copy under the older key "pos_cache_menu" serves Arabic only.
    void olderMenuKeyServesArabicOnly_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("marker");
        QTest::newRow("ar finds it") << QStringLiteral("ar") << QStringLiteral("legacy");
        QTest::newRow("tr does not") << QStringLiteral("tr") << QStringLiteral("server");
    }

    void olderMenuKeyServesArabicOnly()
    {
        QFETCH(QString, language);
        QFETCH(QString, marker);
        CacheFixture f;
        ScopedUiLang lang(language);
        f.plantCopy(PosGlobalCache::menuKey, CacheFixture::markedMenu(QStringLiteral("legacy")), f.nowMs);
        auto cache = f.newCache();
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), marker);
    }

    // The warm-up takes a floor-plan copy younger than 60 seconds only: one of 59 seconds serves
    // without a request, one of 61 seconds or without its time leaves the read to the server.
    void floorPlanCopyIsTakenWhileYoungerThanAMinute_data()
    {
        QTest::addColumn<std::optional<qint64>>("ageMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("59 s") << std::optional<qint64>(59'000) << true;
        QTest::newRow("61 s") << std::optional<qint64>(61'000) << false;
        QTest::newRow("no time") << std::optional<qint64>() << false;
    }

    void floorPlanCopyIsTakenWhileYoungerThanAMinute()
    {
        QFETCH(std::optional<qint64>, ageMs);
        QFETCH(bool, taken);
        CacheFixture f;
        const std::optional<qint64> storedAt = ageMs ? std::optional<qint64>(f.nowMs - *ageMs) : std::nullopt;
        f.plantCopy(PosGlobalCache::floorPlanKey, cacheTestPlan(QStringLiteral("disk")), storedAt);
        auto cache = f.newCache();
        const Json plan = runTask(cache->getFloorPlan()).snapshot().snapshot();
        QCOMPARE(plan.value("marker", std::string("server")), taken ? "disk" : "server");
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), taken ? 0 : 1);
    }

    // A restart while the server cannot be reached: the newest copies on disk serve whatever their
    // age (a copy without a time included), for the floor plan and the print configuration alike.
    // A server that answers with a refusal is no reason for an old copy: its failure reaches the
    // caller, as does the lack of any copy.
    void oldCopiesServeWhileTheServerIsUnreachable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<qint64>>("ageMs");
        QTest::addColumn<int>("failure"); // 0 the connection is refused, 1 it breaks mid-answer, 2 a 503
        QTest::addColumn<bool>("served");
        const QString plan = PosGlobalCache::floorPlanKey;
        const QString config = PosGlobalCache::printConfigKey;
        const std::optional<qint64> week(7 * kCacheTestDayMs);
        QTest::newRow("plan, 61 s") << plan << std::optional<qint64>(61'000) << 0 << true;
        QTest::newRow("plan, a week") << plan << week << 0 << true;
        QTest::newRow("plan, no time") << plan << std::optional<qint64>() << 0 << true;
        QTest::newRow("plan, broken answer") << plan << week << 1 << true;
        QTest::newRow("plan, server refuses") << plan << week << 2 << false;
        QTest::newRow("print config, 5 min") << config << std::optional<qint64>(300'000) << 0 << true;
        QTest::newRow("print config, no time") << config << std::optional<qint64>() << 1 << true;
        QTest::newRow("print config, server refuses") << config << week << 2 << false;
    }

    void oldCopiesServeWhileTheServerIsUnreachable()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<qint64>, ageMs);
        QFETCH(int, failure);
        QFETCH(bool, served);
        CacheFixture f;
        const bool isPlan = key == PosGlobalCache::floorPlanKey;
        const QString path = isPlan ? CacheFixture::floorPlanPath : CacheFixture::printConfigPath;
        const std::optional<qint64> storedAt = ageMs ? std::optional<qint64>(f.nowMs - *ageMs) : std::nullopt;
        f.plantCopy(key, isPlan ? cacheTestPlan(QStringLiteral("disk")) : Json{{"marker", "disk"}}, storedAt);
        const standin::Response answers[] = {standin::Response::reset(), standin::Response::garbage(),
                                             standin::Response::json(Json{{"message", "down"}}, 503)};
        f.server.setFaultForAll(answers[failure]);
        auto cache = f.newCache();
        const auto read = [&cache, isPlan]() -> QCoro::Task<Json> {
            if (isPlan)
                co_return (co_await cache->getFloorPlan()).snapshot().snapshot();
            co_return (co_await cache->getPrintConfig()).snapshot();
        };
        const std::exception_ptr error = taskError(read());
        QCOMPARE(!error, served);
        if (!served)
            return;
        const int asked = f.gets(path);
        QCOMPARE(runTask(read()).value("marker", std::string()), "disk");
        // Held, not fresh: the next read asks the server again.
        QVERIFY(f.gets(path) > asked);
        // Without any copy on disk the failure reaches the caller.
        runTask(f.store->remove(QStringList{key}));
        cache = f.newCache();
        QVERIFY(taskError(read()));
    }

    // Settings have no time limit: a copy of a week ago serves without a request until forced.
    void weekOldSettingsServeWithoutARequest()
    {
        CacheFixture f;
        f.plantCopy(PosGlobalCache::settingsKey, Json{{"marker", "disk"}}, f.nowMs - 7 * kCacheTestDayMs);
        auto cache = f.newCache();
        QCOMPARE(runTask(cache->getPosSettings()).snapshot().snapshot()["marker"], "disk");
        f.nowMs += 7 * kCacheTestDayMs;
        QCOMPARE(runTask(cache->getPosSettings()).snapshot().snapshot()["marker"], "disk");
        QCOMPARE(f.gets(CacheFixture::settingsPath), 0);
        QVERIFY(!runTask(cache->getPosSettings(true)).snapshot().snapshot().contains("marker"));
        QCOMPARE(f.gets(CacheFixture::settingsPath), 1);
        QVERIFY(!f.storedCopy(PosGlobalCache::settingsKey)->contains("marker"));
    }

    // With the server unreachable a forced read returns the plan held, however old; a new cache
    // with none held finds the copy on disk.
    void heldPlanServesWhileTheServerIsUnreachable()
    {
        CacheFixture f;
        auto cache = f.newCache();
        const PosFloorPlanEntity fetched = runTask(cache->getFloorPlan());
        f.takeServerDown();
        f.nowMs += kCacheTestDayMs;
        QCOMPARE(runTask(cache->getFloorPlan(true)), fetched);
        QCOMPARE(runTask(f.newCache()->getFloorPlan(true)), fetched);
    }

    // The debt metadata starts dirty: a read goes to the server even beside a fresh copy, unless
    // the warm-up has already taken that copy.
    void debtMetadataStartsDirty_data()
    {
        QTest::addColumn<bool>("warmUpStartedFirst");
        QTest::addColumn<int>("requests");
        QTest::newRow("first read awaits the warm-up") << false << 0;
        QTest::newRow("warm-up already under way") << true << 1;
    }

    void debtMetadataStartsDirty()
    {
        QFETCH(bool, warmUpStartedFirst);
        QFETCH(int, requests);
        CacheFixture f;
        f.plantCopy(PosGlobalCache::debtAccountsMetaKey,
                    Json{{"accounts", Json::array({Json{{"id", 9}, {"name", "disk"}}})}, {"snapshot", Json::object()}},
                    f.nowMs - 10'000);
        auto cache = f.newCache();
        if (warmUpStartedFirst)
            posRunDetached(cache->warmFromDisk(), QStringLiteral("test: "));
        const PosDebtAccountsEntity meta = runTask(cache->getDebtAccountsMeta());
        QCOMPARE(f.gets(CacheFixture::debtAccountsPath), requests);
        QCOMPARE(meta.accounts().first().name() == QStringLiteral("disk"), requests == 0);
        // Either way it is clean and fresh now.
        runTask(cache->getDebtAccountsMeta());
        QCOMPARE(f.gets(CacheFixture::debtAccountsPath), requests);
        f.nowMs += 45'000;
        runTask(cache->getDebtAccountsMeta());
        QCOMPARE(f.gets(CacheFixture::debtAccountsPath), requests + 1);
    }

    // The server writes the account types in the request's language: after the interface language
    // changed, the held accounts are read again in the new one, not shown in the old one.
    void debtAccountsFollowTheLanguage()
    {
        CacheFixture f;
        auto cache = f.newCache();
        const auto firstType = [](const QList<PosDebtAccountEntity> &accounts) { return accounts.first().typeLabel(); };
        QCOMPARE(firstType(runTask(cache->getDebtAccounts())), QStringLiteral("شخص"));
        QCOMPARE(runTask(cache->getDebtAccountsMeta()).accounts().first().typeLabel(), QStringLiteral("شخص"));
        QCOMPARE(f.gets(CacheFixture::debtAccountsPath), 2);
        {
            ScopedUiLang tr(QStringLiteral("tr"));
            QCOMPARE(firstType(runTask(cache->getDebtAccounts())), QStringLiteral("Kişi"));
            QCOMPARE(runTask(cache->getDebtAccountsMeta()).accounts().first().typeLabel(), QStringLiteral("Kişi"));
            QCOMPARE(f.gets(CacheFixture::debtAccountsPath), 4);
            // Held for this language now.
            runTask(cache->getDebtAccounts());
            runTask(cache->getDebtAccountsMeta());
            QCOMPARE(f.gets(CacheFixture::debtAccountsPath), 4);
        }
    }

    // A value that is not Base64 is removed on the first read and the settings come from the
    // server, whose answer then replaces it.
    void undecodableSettingsCopyIsReplacedFromTheServer()
    {
        CacheFixture f;
        f.plantText(PosGlobalCache::settingsKey, QStringLiteral("not base64!"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("copy pos_cache_settings removed")));
        auto cache = f.newCache();
        const PosSettingsEntity settings = runTask(cache->getPosSettings());
        QCOMPARE(f.gets(CacheFixture::settingsPath), 1);
        QCOMPARE(*f.storedCopy(PosGlobalCache::settingsKey), settings.snapshot().snapshot());
    }

    void clearSettingsClearsEveryMenuCopy()
    {
        CacheFixture f;
        QStringList keys{PosGlobalCache::settingsKey, PosGlobalCache::menuKey};
        for (const QString &language : PosGlobalCache::menuLanguages())
            keys << PosGlobalCache::menuKeyFor(language);
        for (const QString &key : keys)
            f.plantCopy(key, CacheFixture::markedMenu(key), f.nowMs);
        f.plantCopy(PosGlobalCache::printConfigKey, Json{{"stations", Json::array()}}, f.nowMs);
        auto cache = f.newCache();
        runTask(cache->getMenuCatalog());
        // The copy read from disk is refreshed behind it: let that request reach the server first,
        // so that the count below sees only the read after the clear.
        QTRY_COMPARE(f.gets(CacheFixture::menuPath), 1);
        runTask(cache->clearSettings());
        for (const QString &key : keys) {
            QVERIFY2(!f.hasKey(key), qPrintable(key));
            QVERIFY2(!f.hasKey(key + QStringLiteral("_ts")), qPrintable(key));
        }
        QVERIFY(f.hasKey(PosGlobalCache::printConfigKey));
        // Nothing left to show: the next menu read waits for the server.
        const int before = f.gets(CacheFixture::menuPath);
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), QStringLiteral("server"));
        QCOMPARE(f.gets(CacheFixture::menuPath), before + 1);
    }

    // A copy the file refuses does not undo the fetch: the fresh menu is returned and held, not
    // the older copy still on disk; the failure is logged.
    void failedCopyWriteStillReturnsTheFreshMenu()
    {
        CacheFixture f;
        const QString key = PosGlobalCache::menuKeyFor(QStringLiteral("ar"));
        f.plantCopy(key, CacheFixture::markedMenu(QStringLiteral("stale")), f.nowMs - kCacheTestDayMs);
        auto cache = f.newCache();
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), QStringLiteral("stale"));
        QTRY_COMPARE(f.gets(CacheFixture::menuPath), 1);
        QTRY_COMPARE(cacheTestStoredMarker(f.storedCopy(key)), QStringLiteral("server"));
        f.plantCopy(key, CacheFixture::markedMenu(QStringLiteral("stale")), f.nowMs - kCacheTestDayMs);

        ReadOnlyFile locked(f.store->filePath());
        if (!locked.active())
            QSKIP(qPrintable(locked.failure()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("copy pos_cache_menu_ar not written")));
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog(true))), QStringLiteral("server"));
        QCOMPARE(CacheFixture::menuMarker(runTask(cache->getMenuCatalog())), QStringLiteral("server"));
        QCOMPARE(f.gets(CacheFixture::menuPath), 2);
        QCOMPARE(cacheTestStoredMarker(f.copyOnDisk(key)), QStringLiteral("stale"));
    }

    // A fetch under way when the user signs out still answers its caller, but holds and stores
    // nothing: the sign-out leaves no copy behind.
    void fetchReleasedAfterSignOutStoresNothing()
    {
        CacheFixture f;
        auto cache = f.newCache();
        f.server.setFault(QStringLiteral("GET"), CacheFixture::menuPath, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        QCoro::Task<PosMenuCatalogEntity> fetch = cache->getMenuCatalog(true);
        QVERIFY(held.wait());
        runTask(cache->invalidator().onLogout());
        f.server.releaseHeld();
        QCOMPARE(CacheFixture::menuMarker(runTask(std::move(fetch))), QStringLiteral("server"));
        QVERIFY(!f.hasKey(PosGlobalCache::menuKeyFor(QStringLiteral("ar"))));
        runTask(cache->getMenuCatalog());
        QCOMPARE(f.gets(CacheFixture::menuPath), 2);
    }

    // Reads of the floor plan asked while its fetch is on its way (both sections' pages and the
    // cashier's at one sync event) take that fetch's answer; a read asked after the plan was
    // cleared (saved on this terminal) fetches its own.
    void floorPlanReadsShareTheFetchOnItsWay()
    {
        CacheFixture f;
        auto cache = f.newCache();
        f.server.setFault(QStringLiteral("GET"), CacheFixture::floorPlanPath, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        QCoro::Task<PosFloorPlanEntity> first = cache->getFloorPlan(true);
        QVERIFY(held.wait(10000));
        QVERIFY(cache->floorPlanOnItsWay());
        QCoro::Task<PosFloorPlanEntity> second = cache->getFloorPlan(true);
        QCoro::Task<PosFloorPlanEntity> third = cache->getFloorPlan();
        f.restaurant.saveFloorPlan(cacheTestPlan(QStringLiteral("after"))["floors"]);
        f.server.releaseHeld();
        const Json answer = runTask(std::move(first)).snapshot().snapshot();
        QCOMPARE(runTask(std::move(second)).snapshot().snapshot(), answer);
        QCOMPARE(runTask(std::move(third)).snapshot().snapshot(), answer);
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), 1);
        QVERIFY(!cache->floorPlanOnItsWay());

        f.server.setFault(QStringLiteral("GET"), CacheFixture::floorPlanPath, standin::Response::held(), 1);
        QCoro::Task<PosFloorPlanEntity> beforeClear = cache->getFloorPlan(true);
        QVERIFY(held.wait(10000));
        runTask(cache->clearFloorPlan());
        QVERIFY(!cache->floorPlanOnItsWay());
        runTask(cache->getFloorPlan(true));
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), 3);
        QVERIFY(!beforeClear.isReady());
        f.server.releaseHeld();
        (void)taskError(std::move(beforeClear));
    }

    // Fifty table patches in a row are one or two copy writes, and the file ends with the last.
    void floorPlanCopiesAreCoalesced()
    {
        CacheFixture f;
        auto cache = f.newCache();
        runTask(cache->getFloorPlan());
        const qint64 writesBefore = f.store->stats().writes;
        for (int i = 1; i <= 50; ++i) {
            f.nowMs += 10;
            FloorPlanTablePatch::Fields p;
            p.isOpen = true;
            p.total = 1000.0 * i;
            p.itemsCount = i;
            QVERIFY(cache->patchFloorTable(3, FloorPlanTablePatch(p).toMap()));
        }
        const Json last = runTask(cache->getFloorPlan()).snapshot().snapshot();
        QTRY_COMPARE(f.storedCopy(PosGlobalCache::floorPlanKey), std::optional<Json>(last));
        QCOMPARE(f.cacheFile().getInt(PosGlobalCache::floorPlanKey + QStringLiteral("_ts")),
                 std::optional<qint64>(f.nowMs));
        // The worker counts a write just after the file has it: wait for the count too.
        QTRY_VERIFY(f.store->stats().writes - writesBefore >= 1);
        const qint64 writes = f.store->stats().writes - writesBefore;
        QVERIFY2(writes <= 2, qPrintable(QString::number(writes)));
    }

    // Patching keeps what the patch leaves alone, changes nothing for a table on no floor, and
    // commits equal values only once.
    void patchFloorTable()
    {
        CacheFixture f;
        auto cache = f.newCache();
        FloorPlanTablePatch::Fields p;
        p.isOpen = true;
        p.total = 12500.0;
        p.itemsCount = 3;
        p.unprintedCount = 1;
        Json patch = FloorPlanTablePatch(p).toMap();
        patch.erase("awaiting_accept");
        QVERIFY(!cache->patchFloorTable(3, patch));

        const Json table3{{"id", 3.0}, {"label", "3"}, {"awaiting_accept", true}, {"total", 0}};
        const Json plan{{"floors", Json::array({Json{{"id", 1}, {"tables", Json::array({table3, 7})}},
                                                Json{{"id", 2}, {"tables", Json::array({Json{{"id", 4}}})}}})},
                        {"updated_at", "x"}};
        QVERIFY(cache->commitFloorPlanSnapshot(plan));
        QVERIFY(!cache->commitFloorPlanSnapshot(plan));
        QVERIFY(cache->patchFloorTable(3, patch));
        const Json held = runTask(cache->getFloorPlan()).snapshot().snapshot();
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), 0);
        QCOMPARE(held["floors"][0]["tables"],
                 Json::array({Json{{"id", 3.0}, {"label", "3"}, {"awaiting_accept", true}, {"total", 12500.0},
                                   {"is_open", true}, {"items_count", 3}, {"unprinted_count", 1}}}));
        QCOMPARE(held["floors"][1], plan["floors"][1]);
        QCOMPARE(held["updated_at"], "x");

        QTRY_COMPARE(f.storedCopy(PosGlobalCache::floorPlanKey), std::optional<Json>(held));
        runTask(f.store->remove(QStringList()));
        const qint64 writes = f.store->stats().writes;
        QVERIFY(!cache->patchFloorTable(99, patch));
        QVERIFY(cache->patchFloorTable(3, patch));
        runTask(f.store->remove(QStringList()));
        QCOMPARE(f.store->stats().writes, writes);
        QCOMPARE(runTask(cache->getFloorPlan()).snapshot().snapshot(), held);
    }

    // A table whose id comes as integer text is the table of that number, as the plan reads it.
    void aTableWhoseIdIsTextIsPatched()
    {
        CacheFixture f;
        auto cache = f.newCache();
        FloorPlanTablePatch::Fields p;
        p.isOpen = true;
        p.total = 12500.0;
        const Json plan{{"floors", Json::array({Json{{"id", "1"}, {"tables", Json::array({Json{{"id", "005"}, {"label", "5"}}})}}})}};
        QVERIFY(cache->commitFloorPlanSnapshot(plan));
        QVERIFY(cache->patchFloorTable(5, FloorPlanTablePatch(p).toMap()));
        const Json held = runTask(cache->getFloorPlan()).snapshot().snapshot();
        QCOMPARE(held["floors"][0]["tables"][0]["total"], Json(12500.0));
        QCOMPARE(held["floors"][0]["tables"][0]["id"], Json("005"));
    }

    // A patch changes its table in place, whatever the plan's size: a plan the cache holds alone
    // is never copied; one a caller still holds is copied once, and the caller's keeps what it
    // had. A table whose id stands on two floors is patched on both.
    void patchesChangeTheirTableInPlace_data()
    {
        QTest::addColumn<int>("tables");
        QTest::newRow("40 tables") << 40;
        QTest::newRow("800 tables") << 800;
    }
    void patchesChangeTheirTableInPlace()
    {
        QFETCH(int, tables);
        CacheFixture f;
        auto cache = f.newCache();
        Json floors = Json::array();
        for (int floor = 0; floor < 2; ++floor) {
            Json list = Json::array();
            for (int i = 0; i < tables / 2; ++i)
                list.push_back(Json{{"id", 1000 * floor + i}, {"label", std::to_string(i)}, {"is_open", false},
                                    {"total", 0}, {"items_count", 0}, {"unprinted_count", 0}});
            // The same table on both floors.
            list.push_back(Json{{"id", 70000}, {"label", "70000"}, {"is_open", false}, {"total", 0}});
            floors.push_back(Json{{"id", floor + 1}, {"tables", list}});
        }
        const Json plan{{"floors", floors}};
        QVERIFY(cache->commitFloorPlanSnapshot(plan));
        QTRY_COMPARE(f.storedCopy(PosGlobalCache::floorPlanKey), std::optional<Json>(plan));
        runTask(f.store->remove(QStringList()));

        FloorPlanTablePatch::Fields p;
        p.isOpen = true;
        p.total = 5000.0;
        p.itemsCount = 2;
        {
            const PosFloorPlanEntity held = runTask(cache->getFloorPlan());
            QVERIFY(cache->patchFloorTable(70000, FloorPlanTablePatch(p).toMap()));
            QCOMPARE(cache->floorPlanPatchCopies(), 1);
            QCOMPARE(held.snapshot().snapshot(), plan);
        }
        QTRY_VERIFY(f.storedCopy(PosGlobalCache::floorPlanKey) != std::optional<Json>(plan));
        // The write lets go of the plan a turn after the copy is on disk.
        QTRY_VERIFY(!cache->floorPlanCopyRunning());
        runTask(f.store->remove(QStringList()));
        for (int i = 1; i <= 20; ++i) {
            p.total = 5000.0 + i;
            QVERIFY(cache->patchFloorTable(i % 2 ? 70000 : 3, FloorPlanTablePatch(p).toMap()));
        }
        QCOMPARE(cache->floorPlanPatchCopies(), 1);

        const Json held = runTask(cache->getFloorPlan()).snapshot().snapshot();
        QCOMPARE(f.gets(CacheFixture::floorPlanPath), 0);
        Json expected = plan;
        for (Json &floor : expected["floors"]) {
            Json &twice = floor["tables"].back();
            twice["total"] = 5019.0;
            twice["is_open"] = true;
            twice["items_count"] = 2;
            twice["unprinted_count"] = 0;
            twice["awaiting_accept"] = false;
        }
        Json &three = expected["floors"][0]["tables"][3];
        three["is_open"] = true;
        three["total"] = 5020.0;
        three["items_count"] = 2;
        three["awaiting_accept"] = false;
        QCOMPARE(held, expected);
        QTRY_COMPARE(f.storedCopy(PosGlobalCache::floorPlanKey), std::optional<Json>(expected));
    }
};

POS_TEST(TestGlobalCache)
#include "test_global_cache.moc"
