/*
 * Replays a long queue of changes through a server that fails at random and compares the outcome
 * with a replay without faults. Both runs open the same orders online, queue the same changes,
 * flush until nothing is pending, check that each row is synced, and read back orders and
 * receipts. Line ids collected while opening the orders are what later edits and transfers name,
 * so opening must come before queueing. Time is the fixture's nowMs, moved by hand between passes.
 * A second test follows single changes through a redirect to a new address.
 */
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Each table hands a line to the next one in this list, and the last to the first, so 8 transfers
// to 1.
const QList<int> kTables = {1, 3, 4, 6, 7, 8};
// Must be a subset of kTables: for a table without an opened order, orders.value() returns an
// empty OpenOrder with id 0.
const QList<int> kSettled = {1, 4, 7};
// Sets the length of the queue. With 60 rounds and six tables there are 360 additions, 120 line
// edits, 72 order edits, 90 dispatches and 6 transfers, plus 3 settlements: 651 changes, above the
// 500 the test demands.
constexpr int kRounds = 60;

struct OpenOrder
{
    qint64 id = 0;
    // Kept in the order the server returned them. Position 0 is the line the edits change and
    // position 1 the line that is transferred, so an opened order needs at least two.
    QList<qint64> lines;
};

// Orders opened online before the terminal lost the server, identical in every run.
QHash<int, OpenOrder> openOrders(SyncFixture &f)
{
    QHash<int, OpenOrder> orders;
    for (int table : kTables) {
        const PosTableOrderResponse r = runTask(f.sharedTables->addTableItemsDirect(
            QString::number(table),
            Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 102}, {"qty", 2.0}},
                         Json{{"item_id", 203}, {"qty", 1.0}, {"variant_id", 2032}}, Json{{"item_id", 101}, {"qty", 3.0}}}),
            std::nullopt, std::nullopt));
        const Json order = *r.order();
        OpenOrder o;
        o.id = order["id"].get<qint64>();
        for (const Json &line : order["items"])
            o.lines << line["id"].get<qint64>();
        orders.insert(table, o);
    }
    return orders;
}

// Additions, line and order edits, kitchen dispatches, transfers and settlements over six tables.
int queueChanges(SyncFixture &f, const QHash<int, OpenOrder> &orders)
{
    int count = 0;
    // All changes are queued through here, so the returned count can later be held against the
    // number of rows in the store.
    auto add = [&](PosMutationType type, Json payload, QString id = QString()) {
        f.enqueue(type, std::move(payload), std::move(id));
        ++count;
    };
    const QList<Json> items = {Json{{"item_id", 101}}, Json{{"item_id", 102}}, Json{{"item_id", 203}, {"variant_id", 2032}}};
    for (int k = 0; k < kRounds; ++k) {
        for (int i = 0; i < kTables.size(); ++i) {
            const int t = kTables.at(i);
            const std::string table = std::to_string(t);
            const OpenOrder &o = orders.value(t);
            // Item and quantity follow from round and table position alone, which keeps both runs
            // identical. In round 4 at the second table, (4 + 1) % 3 = 2 picks item 203, with
            // quantity 4 % 3 + 1 = 2.
            Json item = items.at((k + i) % items.size());
            item["qty"] = double(k % 3 + 1);
            add(PosMutationType::createOrder, Json{{"table", table}, {"items", Json::array({item})}, {"order_id", o.id}});
            // The same line is edited over and over. The last edit is from round 58, with quantity
            // 58 % 4 + 1 = 3; replayed out of order, an earlier round's quantity and note could
            // remain and show up in the comparison.
            if (k % 3 == 1)
                add(PosMutationType::updateOrder, Json{{"table", table}, {"order_item_id", o.lines.at(0)}, {"qty", double(k % 4 + 1)},
                                                       {"notes", "round " + std::to_string(k)}});
            if (k % 5 == 2)
                add(PosMutationType::updateOrder, Json{{"table", table}, {"guest_count", k % 6 + 1},
                                                       {"notes", "guests of round " + std::to_string(k)}, {"order_id", o.id}});
            if (k % 4 == 3)
                add(PosMutationType::printJob, Json{{"table", table}, {"order_id", o.id}});
            // Transfers sit in the middle of the queue, in round 30, so changes lie before and
            // after them. They move the second line, which the line edits do not name, so later
            // edits still find their line at its own table.
            if (k == kRounds / 2) {
                const int next = kTables.at((i + 1) % kTables.size());
                add(PosMutationType::transferTable, Json{{"from_table", table}, {"to_table", std::to_string(next)},
                                                         {"line_ids", Json::array({o.lines.at(1)})}, {"order_id", o.id}});
            }
        }
    }
    for (int t : kSettled) {
        // The table number fills the last group, padded with zeros to twelve digits, so table 7
        // ends in 000000000007. The id is thus unique to each table and the same in both runs, and
        // it serves both as the payload's settlement_id and as the id of the queued change.
        const QString settlementId = QStringLiteral("5e771e00-0000-4000-8000-%1").arg(t, 12, 10, QLatin1Char('0'));
        add(PosMutationType::settleOrder,
            Json{{"table", std::to_string(t)}, {"order_id", orders.value(t).id}, {"settlement_type", "cash"}, {"settle_currency", "IQD"},
                 {"receipt_lang", "ar"}, {"settlement_id", settlementId.toStdString()}},
            settlementId);
    }
    return count;
}

// Server data without the ids and times that depend on the order in which tables were replayed.
Json comparable(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string &key = it.key();
            // Dropped at any depth, since nested values pass through the same function. Other ids,
            // such as item_id and table_id, stay and are compared.
            if (key == "id" || key == "line_id" || key == "state_version" || (key.size() > 3 && key.ends_with("_at")))
                continue;
            out[key] = comparable(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(comparable(element));
        return out;
    }
    if (value.is_string()) {
        // Notes carry the minute of a transfer ("[2026-12-14 21:00] Moved 1 line(s) …").
        static const QRegularExpression stamp(QStringLiteral("\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}\\]"));
        // The stamp is replaced, not cut out, so a note with a transfer in it still differs from
        // one without.
        return QString::fromStdString(value.get<std::string>()).replace(stamp, QStringLiteral("[time]")).toStdString();
    }
    return value;
}

// The leaves where two values differ, for a readable failure.
void differences(const Json &a, const Json &b, const std::string &path, QStringList &out)
{
    // Different JSON types count as a difference before the values are looked at, so an integer 2
    // against a floating-point 2.0 is reported.
    if (a.type() != b.type() || (!a.is_structured() && a != b)) {
        out << QString::fromStdString(path + ": " + a.dump() + " / expected " + b.dump());
        return;
    }
    if (a.is_object()) {
        // The first loop covers the expected keys, and the second finds those only the actual
        // value has. The contains() check is needed because [] on a const Json must not be given a
        // missing key.
        for (auto it = b.begin(); it != b.end(); ++it)
            differences(a.contains(it.key()) ? a[it.key()] : Json(), it.value(), path + "/" + it.key(), out);
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()))
                out << QString::fromStdString(path + "/" + it.key() + " unexpected");
    } else if (a.is_array()) {
        // A difference in length is reported once, and the elements both sides have are still
        // compared, so the cause shows next to the count.
        if (a.size() != b.size())
            out << QString::fromStdString(path + ": " + std::to_string(a.size()) + " elements / expected " + std::to_string(b.size()));
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            differences(a[i], b[i], path + "/" + std::to_string(i), out);
    }
}

// Reads tables 1 to 8, including 2 and 5, which were never opened, so a change that landed at a
// wrong table would show. Receipts are fetched by the id of the opened order, which brings the
// settled orders into the comparison as well.
Json finalOrders(SyncFixture &f, const QHash<int, OpenOrder> &orders)
{
    Json all = Json::object();
    for (int t = 1; t <= 8; ++t)
        all["table " + std::to_string(t)] = comparable(f.restaurant.tableOrder(t));
    for (int t : kTables)
        all["receipt " + std::to_string(t)] = comparable(f.restaurant.receipt(orders.value(t).id, QStringLiteral("en"), std::nullopt, QString()));
    return all;
}

int pendingRows(SyncFixture &f)
{
    return int(runTask(f.store->loadPending()).size());
}

// Passes until the queue is empty or `limit` passes have run, each after every back-off ended
// (a table whose read failed waits out its own).
int flushUntilEmpty(SyncFixture &f, int limit)
{
    int passes = 0;
    while (passes < limit && pendingRows(f) > 0) {
        // Ten minutes in milliseconds, twice the longest back-off of five minutes, so a row
        // waiting since the last pass is due again.
        f.nowMs += 10 * 60 * 1000;
        f.flush();
        ++passes;
    }
    // Reaching the limit is not a failure here; the callers find out what is left from the rows
    // themselves.
    return passes;
}

void checkAllSynced(SyncFixture &f, int expected)
{
    // Reads synced rows as well as pending ones, so the size check shows a row that vanished or
    // was added. The check macros return only from this helper: a failure is recorded, but the
    // calling test goes on.
    const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
    QCOMPARE(rows.size(), expected);
    for (const PosMutationRecord &r : rows)
        QVERIFY2(r.status() == PosMutationStatus::synced,
                 qPrintable(r.type().wireName() + QStringLiteral(" ") + r.status().wireName() + QStringLiteral(": ")
                            + r.lastError().value_or(QString())));
}

} // namespace

class TestSyncFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The same queue replayed through a server that drops, hangs and refuses at random ends in the
    // same orders as a replay without faults: a change is never lost and never applied twice.
    void randomFaultsLeaveTheSameOrders()
    {
        Json expected;
        int queued = 0;
        {
            // The fixture lives only in this block, so its server and store are gone before the
            // run with faults begins; the expected data and the number of changes are all that
            // remains.
            SyncFixture clean;
            const QHash<int, OpenOrder> orders = openOrders(clean);
            queued = queueChanges(clean, orders);
            QVERIFY(queued >= 500);
            flushUntilEmpty(clean, 200);
            checkAllSynced(clean, queued);
            expected = finalOrders(clean, orders);
        }

        SyncFixture f;
        // Short, so a hung request costs little; long enough that an answered one never runs out
        // (a time-out after the server applied a change would send it again, by design).
        f.client->setAttemptTimeout(250ms);
        // Orders are opened and the queue is filled before any fault is set, because the later
        // changes need the ids the server gives here.
        const QHash<int, OpenOrder> orders = openOrders(f);
        QCOMPARE(queueChanges(f, orders), queued);
        standin::Server::RandomFaults faults;
        faults.share = 0.2;
        // POS_FAULT_SEED replays a run.
        bool seeded = false;
        // An unset variable or one that is not a number leaves seeded false, and the fixed seed
        // below is used, so runs repeat by default. Testing the flag instead of the value lets a
        // seed of 0 be asked for.
        const quint32 seed = qEnvironmentVariable("POS_FAULT_SEED").toUInt(&seeded);
        faults.seed = seeded ? seed : 20261214;
        qInfo("seed %u (set POS_FAULT_SEED to replay a run)", faults.seed);
        faults.resetWeight = 2;
        faults.hangWeight = 1;
        faults.serverErrorWeight = 2;
        faults.proxyPageWeight = 2;
        faults.pathPrefix = QStringLiteral("/api/v1/pos/tables/");
        f.server.setRandomFaults(faults);

        const int passesWithFaults = flushUntilEmpty(f, 400);
        const int faulted = f.server.randomFaultCount();
        qInfo("%d passes with faults, %d requests faulted, %d changes left", passesWithFaults, faulted, pendingRows(f));
        // With too few faults the comparison would prove little, so the run must have met at least
        // 50.
        QVERIFY(faulted >= 50);
        // Changes that outlasted the 400 passes get a server without random faults. A row still
        // not synced after that cannot be put down to an unlucky seed.
        f.server.clearRandomFaults();
        flushUntilEmpty(f, 200);

        checkAllSynced(f, queued);
        QStringList diff;
        differences(finalOrders(f, orders), expected, "", diff);
        // Shows at most the first eight differences; one lost change can alter many leaves.
        QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 8).join(QLatin1Char('\n'))));
    }

    // A queued change the server redirects with 307 or 308 to the same origin reaches the new
    // address once, whole, and is delivered: never sent empty, never held back for good.
    void aRedirectedReplayReachesTheServerOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("addition 307") << QStringLiteral("POST") << 307;
        QTest::newRow("addition 308") << QStringLiteral("POST") << 308;
        QTest::newRow("line edit 307") << QStringLiteral("PATCH") << 307;
        QTest::newRow("line edit 308") << QStringLiteral("PATCH") << 308;
    }

    void aRedirectedReplayReachesTheServerOnce()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        // The edit is addressed by line id in its path, so the id the server gave to item 101's
        // line has to be looked up first.
        qint64 line = 0;
        for (const Json &l : order["items"])
            if (l.value("item_id", 0) == 101)
                line = l["id"].get<qint64>();
        const double before = SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]);
        const bool addition = method == QLatin1String("POST");
        const QString path = addition ? QStringLiteral("/api/v1/pos/tables/3/items") : QStringLiteral("/api/v1/pos/tables/3/items/%1").arg(line);
        // The server has moved the table's writes for good; the new address answers as the old did.
        const QString moved = QStringLiteral("/api/v1/moved");
        f.server.setFault(method, addition ? QStringLiteral("/api/v1/pos/tables/{table}/items") : QStringLiteral("/api/v1/pos/tables/{table}/items/{line}"),
                          standin::Response::redirect(f.server.origin() + moved + path, status));
        standin::Server *server = &f.server;
        // The request gets its old path back and is answered by the route for it, so the change
        // takes effect in the restaurant data just as at the old address. The lambda holds a plain
        // pointer to the server, which is valid because the fixture outlives the flush.
        f.server.route(method, moved + path, [server, path](const standin::Request &r) {
            standin::Request there = r;
            there.path = path;
            return server->answerByRoute(there);
        });
        const PosMutationRecord change =
            addition ? f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2))
                     : f.enqueue(PosMutationType::updateOrder, Json{{"table", "3"}, {"order_item_id", line}, {"qty", 3.0}});

        f.flush();

        QCOMPARE(f.status(change.id()), QStringLiteral("synced"));
        const QList<standin::Request> sent = f.replays();
        // One request to the old address and one to the new. A third would mean the change was
        // sent again, and a body unlike the first would mean it did not survive the redirect.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].method, method);
        QCOMPARE(sent[1].path, moved + path);
        QCOMPARE(sent[1].body, sent[0].body);
        // An addition applied twice would show as before + 4 instead of before + 2. The edit sets
        // the quantity to 3 however often it is applied, so for that case only the request count
        // above can tell.
        QCOMPARE(SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]), addition ? before + 2 : 3.0);
    }
};

POS_TEST(TestSyncFaults)
#include "test_sync_faults.moc"
