/*
 * Drives a sync worker over a local store against an in-process restaurant, with time, wake-ups
 * and jitter under the test's control. Tests enqueue changes, call flush, and then compare the
 * stored rows and recorded events with the requests and changes the server side saw. The
 * makeWorker method can swap the worker and its replay function midway, while the store and its
 * rows stay.
 */
#include "sync_fixture.h"

#include "observability/pos_event_bus.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_sync_lanes.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

SyncFixture::SyncFixture()
{
    sharedTables = std::make_shared<TablesApi>(client, engine);
    sharedKitchen = std::make_shared<KitchenApi>(client, engine);
    replayer = std::make_shared<PosMutationReplayer>(sharedTables, sharedKitchen);
    // The bus is shared by the whole process, so m_context is the receiver: the connection ends
    // with it, and events recorded later do not reach a destroyed fixture.
    QObject::connect(&PosEventBus::instance(), &PosEventBus::eventRecorded, &m_context,
                     [this](const PosEventRecord &record) { events.append(record); });
    makeWorker();
}

SyncFixture::~SyncFixture()
{
    // A pass started by an event may still run; it uses the fixture's store and reconciler.
    QDeadlineTimer deadline(20000);
    // Processing events lets the running pass finish; the 20 second limit keeps a stuck pass from
    // hanging the test run.
    while (worker && worker->isFlushing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.reset();
    // Announcements still queued reach no worker of a later test.
    QCoreApplication::sendPostedEvents();
}

void SyncFixture::makeWorker(PosSyncWorker::ReplayFunction replay)
{
    offline->clockMs = [this] { return nowMs; };
    offline->wakeAfter = wakes.function();
    offline->random = [this](int bound) {
        Q_ASSERT(bound == PosSyncLanes::jitterBoundMs);
        return jitter;
    };
    // Without a replay of the test's own, the worker sends as the application's does: runs of
    // changes sent and marked on the database thread, the replayer for the rest.
    const bool asTheApplication = !replay;
    if (!replay) {
        std::shared_ptr<PosMutationReplayer> r = replayer;
        replay = [r](PosMutationRecord record) { return r->replay(std::move(record)); };
    }
    // The old worker is gone before its successor is built, so the two never share the offline
    // state.
    worker.reset();
    worker = std::make_unique<PosSyncWorker>(std::move(replay), [this] { return session; }, offline);
    if (asTheApplication) {
        std::shared_ptr<PosMutationReplayer> r = replayer;
        worker->setReplayRoute([r]() -> QCoro::Task<std::optional<PosReplayRoute>> { co_return co_await r->route(); });
    }
}

PosMutationRecord SyncFixture::enqueue(PosMutationType type, Json payload, QString id)
{
    // The counter serves ids and times alike: from 0, the first call gets m-0001 and base plus 2
    // ms, the next m-0003 and base plus 4 ms. With an id passed in, it advances only once.
    // Creation times therefore rise strictly within a fixture.
    if (id.isEmpty())
        id = QStringLiteral("m-%1").arg(++m_next, 4, 10, QLatin1Char('0'));
    static const QDateTime base = QDateTime::currentDateTime().addSecs(-60);
    const PosMutationRecord record = PosMutationRecord::create(id, type, std::move(payload), base.addMSecs(++m_next));
    runTask(store->enqueue(record));
    return record;
}

QList<PosMutationRecord> SyncFixture::enqueueAdditions(const QString &table, int n)
{
    QList<PosMutationRecord> out;
    for (int i = 0; i < n; ++i)
        out.append(enqueue(PosMutationType::createOrder,
                           Json{{"table", table.toStdString()}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}}));
    return out;
}

std::optional<PosMutationRecord> SyncFixture::row(const QString &id)
{
    return runTask(store->load(id));
}

QString SyncFixture::status(const QString &id)
{
    const auto r = row(id);
    return r ? r->status().wireName() : QStringLiteral("(gone)");
}

int SyncFixture::retryCount(const QString &id)
{
    const auto r = row(id);
    // A missing row gives -1, which stays distinct from a row with no retries.
    return r ? r->retryCount() : -1;
}

void SyncFixture::flush()
{
    runTask(worker->flush());
    // Lets the announcements of the pass arrive.
    QCoreApplication::sendPostedEvents();
}

void SyncFixture::flushLater()
{
    // Steps the clock given to the offline state on by 301 seconds, just over five minutes, with
    // no real waiting.
    nowMs += 301'000;
    flush();
}

Json SyncFixture::holdServerOrder(const QString &table)
{
    standin::Caller elsewhere;
    elsewhere.userId = 1;
    // Added straight to the restaurant as user 1, with item 102 so that itemQuantity, which counts
    // item 101, leaves it out.
    restaurant.addItems(table.toLongLong(), {standin::Restaurant::NewItem{102, 5.0, std::nullopt}}, std::nullopt, elsewhere);
    const Json order = restaurant.tableOrder(table.toLongLong())["order"];
    runTask(offline->db.upsertOrderSnapshot(table, order));
    return order;
}

double SyncFixture::itemQuantity(const Json &order, bool *optimistic)
{
    // Lines of item 101 with quantities 1 and 2 next to item 102 with 5 give 3. The optimistic
    // flag is set to true but not cleared, so the caller must start it at false.
    double qty = 0;
    for (const Json &line : order.value("items", Json::array())) {
        if (line.value("item_id", 0) != 101)
            continue;
        qty += line.value("qty", 0.0);
        if (optimistic && line.value("_optimistic", false))
            *optimistic = true;
    }
    return qty;
}

Json SyncFixture::openOrder(const QString &table)
{
    const PosTableOrderResponse r = runTask(sharedTables->addTableItemsDirect(
        table, Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 102}, {"qty", 1.0}}}), std::nullopt, std::nullopt));
    // Forgets the request that opened the order, so a later look at the requests shows only what
    // came after.
    server.clearRequests();
    return *r.order();
}

TableSettleArgs SyncFixture::cashSettlement(const QString &table, const Json &order, const QString &settlementId)
{
    TableSettleArgs settle;
    settle.tableKey = table;
    settle.orderId = order["id"].get<qint64>();
    settle.settlementType = QStringLiteral("cash");
    settle.settleCurrency = QStringLiteral("IQD");
    settle.receiptLang = QStringLiteral("ar");
    settle.settlementId = settlementId;
    return settle;
}

QList<standin::Request> SyncFixture::replays() const
{
    QList<standin::Request> out;
    for (const standin::Request &r : apiRequests())
        if (r.method != QLatin1String("GET"))
            out.append(r);
    return out;
}

QStringList SyncFixture::eventTypes() const
{
    QStringList types;
    for (const PosEventRecord &e : events)
        types << e.type();
    return types;
}

int SyncFixture::countEvents(const QString &type) const
{
    return int(eventTypes().count(type));
}

QList<double> SyncFixture::appliedQuantities(const QString &table)
{
    QList<double> out;
    // Reads the first item of each change, so additions of 1 and then 2 give the list 1, 2;
    // further items in one change are not reported.
    for (const standin::AppliedChange &c : restaurant.changesFor(table))
        if (c.kind == QLatin1String("add_items"))
            out << c.body["items"][0]["qty"].get<double>();
    return out;
}

Json SyncFixture::items(double qty)
{
    return Json::array({Json{{"item_id", 101}, {"qty", qty}}});
}

Json SyncFixture::addition(const QString &table, double qty)
{
    return Json{{"table", table.toStdString()}, {"items", items(qty)}};
}

standin::Caller otherTerminal()
{
    standin::Caller caller;
    caller.userId = 1;
    return caller;
}

void onReadBack(SyncFixture &f, const QString &table, std::function<void()> act)
{
    // Shared because the handler runs after this function has returned and must keep its state
    // between requests.
    auto posted = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    const QString path = QStringLiteral("/api/v1/pos/tables/") + table;
    QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&f, path, act = std::move(act), posted, done](int index) {
        const standin::Request r = f.server.requests().at(index);
        // The added slash keeps table 1 from matching a post to table 12.
        if (r.method == QLatin1String("POST") && r.path.startsWith(path + QLatin1Char('/')))
            *posted = true;
        if (*done || !*posted || r.method != QLatin1String("GET") || r.path != path)
            return;
        *done = true;
        // The done flag is set first, so a read that act itself triggers does not run it again.
        act();
    });
}
