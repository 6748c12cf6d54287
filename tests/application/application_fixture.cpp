#include "application_fixture.h"

#include "application/cart_flow_handler.h"
#include "application/table_order_session.h"
#include "core/pos_json_reader.h"
#include "domain/errors/pos_domain_exception.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_offline_context.h"
#include "support/async_test.h"
#include "table_flow_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

QCoro::Task<void> RecordingFlowServices::openCashDrawer(std::shared_ptr<PosApi>)
{
    // The throw comes before the count, so drawerOpens holds successful pulses only.
    if (failDrawer)
        throw PosDomainException(QStringLiteral("drawer.no_printer"), QStringLiteral("No cashier printer is set up"));
    ++drawerOpens;
    co_return;
}

QCoro::Task<void> RecordingFlowServices::printDispatchJobs(PosTableOrderEntity answer)
{
    // Nothing is awaited here and a QCoro task starts running when it is called, so the answer is
    // already recorded when the caller receives the task.
    dispatchAnswers.append(std::move(answer));
    co_return;
}

QCoro::Task<void> RecordingFlowServices::printVoidJobs(PosTableOrderEntity answer)
{
    voidAnswers.append(std::move(answer));
    co_return;
}

QCoro::Task<bool> RecordingFlowServices::printReceiptSnapshot(JsonSnapshot receipt)
{
    // Fails with a plain std::runtime_error, unlike the drawer's domain exception, and leaves
    // receipts unchanged.
    if (failPrinting)
        throw std::runtime_error("printer offline");
    receipts.append(std::move(receipt));
    co_return true;
}

QCoro::Task<void> RecordingFlowServices::pollPrintQueueNow()
{
    ++polls;
    co_return;
}

namespace {

// Takes the place of a sleep: it notes the length and is finished when it returns. A null list
// drops the entry.
QCoro::Task<void> applicationFixtureRecordWait(QList<std::chrono::milliseconds> *waits, std::chrono::milliseconds wait)
{
    if (waits)
        waits->append(wait);
    co_return;
}

} // namespace

// The repositories are made in the body, not in the initialiser list, because the callback stored
// in them copies m_alive, which is declared last and so constructed last.
ApplicationFixture::ApplicationFixture()
    : services(std::make_shared<RecordingFlowServices>())
{
    repositories = makeRepositories();
    TableFlowOptions o;
    // No beat unless a test asks for them.
    o.heartbeatPeriod = std::chrono::hours(1);
    rebuildCoordinator(o);
}

std::shared_ptr<const PosRepositories> ApplicationFixture::makeRepositories()
{
    TableOrderApplicationUseCases::Options appOptions;
    // The callback can outlive the fixture, so it holds m_alive weakly and checks it before it
    // touches any member through `this`.
    appOptions.bootstrapRetryDelay = [this, alive = std::weak_ptr<bool>(m_alive)](std::chrono::milliseconds wait) {
        // A table start of an ended test may still get its answer.
        if (alive.expired())
            return applicationFixtureRecordWait(nullptr, wait);
        // The hook runs before the wait is recorded, so bootstrapWaits does not yet hold this
        // pause when the test's code looks at it.
        if (onBootstrapPause)
            onBootstrapPause();
        return applicationFixtureRecordWait(&bootstrapWaits, wait);
    };
    return PosRepositoriesFactory::load(api, cacheOptions(), appOptions);
}

std::function<QCoro::Task<void>(std::chrono::milliseconds)>
ApplicationFixture::recordInto(QList<std::chrono::milliseconds> *waits)
{
    // The list must be a member of the fixture: the expiry of m_alive is the only sign that the
    // pointer may no longer be used.
    return [waits, alive = std::weak_ptr<bool>(m_alive)](std::chrono::milliseconds wait) {
        return applicationFixtureRecordWait(alive.expired() ? nullptr : waits, wait);
    };
}

void ApplicationFixture::reloadRepositories()
{
    // The old coordinator goes before its repositories are replaced. The new one gets options(),
    // so it is back on the fixture's own guard even after useImpatientGuard().
    coordinator.reset();
    repositories = makeRepositories();
    rebuildCoordinator(options());
}

ApplicationFixture::~ApplicationFixture()
{
    // Both are dropped while the guards, the lists and m_alive still exist, since members are
    // destroyed only after this body.
    coordinator.reset();
    repositories.reset();
}

TableFlowOptions ApplicationFixture::options()
{
    // Made afresh on each call with the normal guard; changes passed to an earlier
    // rebuildCoordinator() are not remembered.
    TableFlowOptions o;
    o.heartbeatPeriod = std::chrono::hours(1);
    o.delay = recordInto(&waits);
    o.guard = &guard;
    o.services = services;
    return o;
}

void ApplicationFixture::rebuildCoordinator(TableFlowOptions o)
{
    // Fills in what the caller left unset, so the constructor can pass only a heartbeat period.
    // That period itself is not filled in: other callers set it or take the default of
    // TableFlowOptions.
    if (!o.delay)
        o.delay = recordInto(&waits);
    if (!o.guard)
        o.guard = &guard;
    if (!o.services)
        o.services = services;
    // The new coordinator is complete before the assignment destroys the old one, so both exist
    // for a moment unless the caller has reset it first.
    coordinator = std::make_unique<PosCoordinator>(repositories, std::move(o));
}

PosConcurrencyGuard &ApplicationFixture::useImpatientGuard(std::chrono::milliseconds giveUpAfter)
{
    PosConcurrencyGuard::Timing timing;
    timing.pollInterval = std::chrono::milliseconds(5);
    timing.giveUpAfter = giveUpAfter;
    impatientGuard = std::make_unique<PosConcurrencyGuard>(timing);
    TableFlowOptions o = options();
    // The options carry a plain pointer. The fixture keeps ownership, and its destructor drops the
    // coordinator before this guard.
    o.guard = impatientGuard.get();
    rebuildCoordinator(o);
    return *impatientGuard;
}

std::shared_ptr<TableOrderFlowBundle> ApplicationFixture::flow(qint64 tableId)
{
    auto bundle = coordinator->tableFlow(true, tableFlowTestMoney, tableId, QString::number(tableId));
    wireCart(bundle);
    return bundle;
}

void ApplicationFixture::wireCart(const std::shared_ptr<TableOrderFlowBundle> &bundle)
{
    bundle->cart()->setAddSyncErrorCallback([this](std::exception_ptr error) { addSyncErrors.append(error); });
}

Json ApplicationFixture::serverOrder(qint64 tableId)
{
    const Json answer = restaurant.tableOrder(tableId);
    // A missing "order" and a null one both come back as null, which orderLines() turns into an
    // empty list.
    return answer.contains("order") ? answer["order"] : Json();
}

QStringList ApplicationFixture::orderLines(const Json &order)
{
    QStringList out;
    if (!order.is_object() || !order.contains("items"))
        return out;
    for (const Json &line : order["items"]) {
        // A line without an id reads as 0 and one without a quantity as 1, so {"id": 7} gives
        // "7:1" and a quantity of 1.5 gives "7:1.5".
        const auto read = PosJsonReader::tolerant(line).withNumericText();
        out << QStringLiteral("%1:%2").arg(read.wholeNumber("id", 0)).arg(read.number("qty", 1.0));
    }
    return out;
}

QStringList ApplicationFixture::serverLines(qint64 tableId)
{
    return orderLines(serverOrder(tableId));
}

qint64 ApplicationFixture::lineOf(const TableOrderFlowBundle &bundle, qint64 itemId)
{
    // Reads currentEntity, while sessionLines() reads orderState. If several lines hold the item,
    // the first one wins.
    const auto &entity = bundle.session()->currentEntity;
    if (!entity)
        return 0;
    for (const JsonSnapshot &line : entity->items())
        if (line.reader().wholeNumber("item_id") == itemId)
            return line.reader().wholeNumber("id", 0);
    return 0;
}

QStringList ApplicationFixture::sessionLines(const TableOrderFlowBundle &bundle)
{
    QStringList out;
    if (const auto &state = bundle.session()->orderState.state())
        for (const PosOrderLineView &line : state->lines())
            out << QStringLiteral("%1:%2").arg(line.id()).arg(line.qty());
    return out;
}

int ApplicationFixture::requestsTo(const QString &method, const QString &pattern) const
{
    // Empty parts are kept, so the leading slash gives an equal empty first segment on both sides.
    // "/api/v1/pos/tables/{table}/items" has seven segments and matches table 3 or 12, but not a
    // path with a line id after "items".
    const QStringList want = pattern.split(QLatin1Char('/'));
    int n = 0;
    for (const standin::Request &r : server.requests()) {
        const QStringList got = r.path.split(QLatin1Char('/'));
        if (r.method != method || got.size() != want.size())
            continue;
        bool same = true;
        // A segment starting with "{" accepts any text that is not empty; the others must be
        // equal.
        for (qsizetype i = 0; i < want.size() && same; ++i)
            same = want[i].startsWith(QLatin1Char('{')) ? !got[i].isEmpty() : want[i] == got[i];
        n += same ? 1 : 0;
    }
    return n;
}

QString ApplicationFixture::itemsPath(qint64 tableId)
{
    return QStringLiteral("/api/v1/pos/tables/%1/items").arg(tableId);
}

bool ApplicationFixture::addWhileHeld(const std::shared_ptr<TableOrderFlowBundle> &bundle, const QList<Json> &items,
                                      const QList<OptimisticAddLineDisplay> &shown, std::optional<qint64> orderId)
{
    // The fault has to be in place before the addition is sent, or the request would be answered
    // at once.
    server.setFault(QStringLiteral("POST"), itemsPath(bundle->tableId()), standin::Response::held(), 1);
    QSignalSpy held(&server, &standin::Server::requestHeld);
    bundle->cart()->addItemsFast(items, shown, orderId);
    // The count is checked first because wait() only notices signals emitted after it starts; a
    // request already parked would make it time out.
    return held.count() == 1 || held.wait();
}

void ApplicationFixture::replayQueue()
{
    auto replayer = std::make_shared<PosMutationReplayer>(api->tables, api->kitchen);
    // Each pass comes after every back-off has ended: the worker's clock moves on five minutes.
    const std::function<qint64()> realClock = offline->clockMs;
    auto now = std::make_shared<qint64>(realClock());
    // The lambda shares the number through the pointer, so moving `now` on in the loop also moves
    // the worker's clock.
    offline->clockMs = [now] { return *now; };
    {
        PosSyncWorker worker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); },
                             [] { return true; }, offline);
        // Ends when the store has nothing pending or after 20 passes, by which time the clock
        // stands 6020 seconds ahead. The cap keeps a record that goes on failing from hanging the
        // test.
        for (int pass = 0; pass < 20 && !runTask(offline->store.loadPendingWindow(1)).isEmpty(); ++pass) {
            *now += 301'000;
            runTask(worker.flush());
        }
        // A flush may still be running after the last pass. It gets up to 20 seconds to finish
        // before the worker is destroyed at the end of this block.
        QDeadlineTimer deadline(20000);
        while (worker.isFlushing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Restored only once the worker is gone, so the worker does not see time jump back.
    offline->clockMs = realClock;
}
