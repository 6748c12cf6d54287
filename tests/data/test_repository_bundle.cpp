#include "cache_fixture.h"
#include "data/pos_repositories.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

class TestRepositoryBundle : public QObject
{
    Q_OBJECT

private slots:
    // Usable at once after load: a read arriving while the warm-up reads the copies does not wait
    // for it, and what it fetched is then held.
    void answersAtOnceWhileTheCopiesAreRead()
    {
        CacheFixture f;
        f.plantCopy(PosGlobalCache::settingsKey, Json{{"marker", "disk"}}, f.nowMs);
        const auto bundle = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        QVERIFY(bundle->api == f.api && bundle->useCases && bundle->tablesRepository && bundle->globalCache);
        QVERIFY(bundle->tableOrderApp);

        const PosSettingsEntity settings = runTask(bundle->cachedQueries.getPosSettings());
        QVERIFY(!settings.snapshot().snapshot().contains("marker"));
        // The warm-up's reads, queued before this one on the store's worker, are over.
        runTask(f.store->readTimestamp(PosGlobalCache::debtAccountsMetaKey));
        QTRY_COMPARE(runTask(bundle->cachedQueries.getPosSettings()), settings);
        QCOMPARE(f.gets(CacheFixture::settingsPath), 1);

        // The invalidation clears the very cache the queries read.
        runTask(bundle->cacheInvalidation.onSettingsUpdated());
        runTask(bundle->cachedQueries.getPosSettings());
        QCOMPARE(f.gets(CacheFixture::settingsPath), 2);
    }

    // Two sign-in attempts, two bundles with a cache each: signing one out leaves the other's
    // memory alone.
    void twoLoadsAreIndependent()
    {
        CacheFixture f;
        const auto first = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        const auto second = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        QVERIFY(first->globalCache != second->globalCache);
        runTask(first->cachedQueries.getPosSettings());
        runTask(second->cachedQueries.getPosSettings());
        QCOMPARE(f.gets(CacheFixture::settingsPath), 2);

        runTask(first->cacheInvalidation.onLogout());
        runTask(second->cachedQueries.getPosSettings());
        QCOMPARE(f.gets(CacheFixture::settingsPath), 2);
        runTask(first->cachedQueries.getPosSettings());
        QCOMPARE(f.gets(CacheFixture::settingsPath), 3);
    }

    // A dropped bundle takes its cache with it at once; the menu refresh it started behind a disk
    // copy still gets its answer, and then writes nothing.
    void droppedBundleLeavesNothingRunning()
    {
        CacheFixture f;
        const QString key = PosGlobalCache::menuKeyFor(QStringLiteral("ar"));
        f.plantCopy(key, CacheFixture::markedMenu(QStringLiteral("disk")), f.nowMs);
        f.server.setFault(QStringLiteral("GET"), CacheFixture::menuPath, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);

        auto bundle = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        QCOMPARE(CacheFixture::menuMarker(runTask(bundle->cachedQueries.getMenuCatalog())), QStringLiteral("disk"));
        QVERIFY(held.count() == 1 || held.wait());
        const std::weak_ptr<PosGlobalCache> cache = bundle->globalCache;
        // Held by the refresh until it ends.
        const std::weak_ptr<const PosUseCases> useCases = bundle->useCases;
        bundle.reset();
        QVERIFY(cache.expired());

        const qint64 writes = f.store->stats().writes;
        f.server.releaseHeld();
        QTRY_VERIFY(useCases.expired());
        runTask(f.store->remove(QStringList()));
        QCOMPARE(f.store->stats().writes, writes);
        QCOMPARE(f.storedCopy(key)->at("snapshot")["marker"], "disk");
    }
};

POS_TEST(TestRepositoryBundle)
#include "test_repository_bundle.moc"
