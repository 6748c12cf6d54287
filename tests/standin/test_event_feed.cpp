/*
 * Checks that a standin::EventFeed attached to a seeded restaurant and its server records state
 * changes as JSON events with rising ids, and that its replay route pages through them. Both tests
 * build a StandinHarness first and then a feed over its restaurant and server, so the feed is
 * destroyed before the objects it was given. Requests go through the harness, and the results are
 * read from the feed's own list or from the replay answer.
 */
#include "standin/event_feed.h"
#include "standin_harness.h"
#include "support/test_registry.h"

#include <QtTest>

// The stand-in announces its state changes on its feed and replays them by id.
class TestStandinEventFeed : public QObject
{
    Q_OBJECT

    static QStringList feedNames(const standin::EventFeed &feed, qint64 after = 0)
    {
        // The comparison is strict, so passing latestId() as `after` leaves out what was published
        // up to that moment.
        QStringList out;
        for (const standin::Json &e : feed.events())
            if (e["id"].get<qint64>() > after)
                out << QString::fromStdString(e["event"].get<std::string>());
        return out;
    }

private slots:
    void stateChangesArePublished()
    {
        StandinHarness h;
        standin::EventFeed feed(h.restaurant, h.server);
        const QString token = h.ownerToken();

        // One line with two units of item 401: items_count below is 2, so it counts units, not
        // lines.
        const qint64 web = h.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 7, {{401, 2, std::nullopt}});
        const standin::Json created = feed.events().last();
        QCOMPARE(created["event"], "order.created");
        QCOMPARE(created["payload"]["order_id"], web);
        QCOMPARE(created["payload"]["table_id"], 7);
        QCOMPARE(created["payload"]["web_table_alert"], true);
        QCOMPARE(created["payload"]["items_count"], 2);
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/orders/%1/accept").arg(web), standin::Json::object(), token).status, 200);
        QCOMPARE(feed.events().last()["event"], "order.updated");

        const qint64 mark = feed.latestId();
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items"),
                        standin::Json{{"items", standin::Json::array({standin::Json{{"item_id", 101}, {"qty", 1.0}}})}}, token)
                     .status,
                 200);
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/dispatch"), standin::Json::object(), token).status, 200);
        // The dispatch answer is not kept; the job id for the acknowledgement is read from the
        // queue, polled from its start.
        const standin::Json jobs = h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/print-queue/poll?since_id=0"), nullptr, token).body;
        const qint64 job = jobs["jobs"][0]["id"].get<qint64>();
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/print-queue/%1/ack").arg(job), standin::Json::object(), token).status, 200);
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/settle"),
                        standin::Json{{"settlement_type", "cash"}, {"received_iqd", 50000.0}, {"pos_register_id", 1},
                                      {"receipt_lang", "ar"}, {"settlement_id", "s-feed-1"}},
                        token)
                     .status,
                 200);
        // Four POSTs give four events in request order; the poll between them is a read and adds
        // none.
        QCOMPARE(feedNames(feed, mark),
                 (QStringList{"table.updated", "table.updated", "print.acknowledged", "payment.completed"}));
        QCOMPARE(feed.events().last()["payload"]["table_id"], 3);
    }

    // The replay: bearer only, the events after the cursor in id order, at most 200 a page.
    void replayPages()
    {
        StandinHarness h;
        standin::EventFeed feed(h.restaurant, h.server);
        // With 250 events and a cursor of 10, 240 are left, enough for the cap of 200 to end the
        // page at id 210 although 500 were asked for.
        for (int i = 0; i < 250; ++i)
            feed.publish(QStringLiteral("table.updated"), standin::Json{{"table_id", 1}});
        const QString path = standin::EventFeed::replayPath;
        QCOMPARE(h.call(QStringLiteral("GET"), path + QStringLiteral("?after_id=0")).status, 401);
        const standin::Json page = h.call(QStringLiteral("GET"), path + QStringLiteral("?after_id=10&limit=500"), nullptr, h.ownerToken()).body;
        QCOMPARE(page["events"].size(), size_t(200));
        QCOMPARE(page["events"][0]["id"], 11);
        QCOMPARE(page["events"][199]["id"], 210);
        // Ten events lie after 240, so here the limit of five, below the cap, is what ends the
        // page.
        const standin::Json tail = h.call(QStringLiteral("GET"), path + QStringLiteral("?after_id=240&limit=5"), nullptr, h.ownerToken()).body;
        QCOMPARE(tail["events"].size(), size_t(5));
        QCOMPARE(h.call(QStringLiteral("GET"), path + QStringLiteral("?after_id=x"), nullptr, h.ownerToken()).status, 422);
    }
};

POS_TEST(TestStandinEventFeed)

#include "test_event_feed.moc"
