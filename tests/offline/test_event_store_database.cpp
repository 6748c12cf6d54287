/*
 * Checks that events emitted on the bus reach the pos_events table through a writer given to the
 * event store, with type, scope, payload, a distinct id and a local time with milliseconds.
 */
#include "observability/pos_event_bus.h"
#include "observability/pos_event_store.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

// The event log written into the local database.
class TestEventStoreDatabase : public QObject
{
    Q_OBJECT

private slots:
    // The store is shared by the whole program, and the writer refers to a database local to the
    // test. It has to be taken off before anything else emits, or it would write through a dead
    // reference.
    void cleanup() { PosEventStore::instance().setWriter({}); }

    void eventsBecomeRowsOfPosEvents()
    {
        TempDatabase t;
        PosEventStore::instance().setWriter([&t](PosEventStore::Row row) { return t.db().insertEvent(std::move(row)); });
        runTask(PosEventBus::instance().emitEvent(QStringLiteral("sync_started"), QStringLiteral("_global")));
        runTask(PosEventBus::instance().emitEvent(QStringLiteral("item_added"), QStringLiteral("order:12"),
                                                  Json{{"count", 2}, {"order_id", 301}}));
        SqlInspector sql(t.path());
        const auto rows = sql.rows(QStringLiteral("SELECT id, type, scope, payload, created_at FROM pos_events ORDER BY rowid"));
        QCOMPARE(rows.size(), 2);
        // Columns 1 to 3 are type, scope and payload. An event emitted without a payload is stored
        // as an empty object, not as null.
        QCOMPARE(rows.at(0).mid(1, 3), (QVariantList{QStringLiteral("sync_started"), QStringLiteral("_global"), QStringLiteral("{}")}));
        QCOMPARE(rows.at(1).mid(1, 3), (QVariantList{QStringLiteral("item_added"), QStringLiteral("order:12"),
                                                     QStringLiteral("{\"count\":2,\"order_id\":301}")}));
        QVERIFY(rows.at(0).at(0) != rows.at(1).at(0));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(rows.at(0).at(4).toString())
                    .hasMatch());
    }
};

POS_TEST(TestEventStoreDatabase)
#include "test_event_store_database.moc"
