/*
 * Runs the header's actions as coroutines on behalf of the floor controller, which holds the
 * rights, the busy flags, the page and the openers. An action tests its guards, takes its own
 * reference to the repositories, raises a flag before the server work and then waits. After a wait
 * the QPointer to this object is tested before members or the controller are used again. Results
 * and failures go out as signals, most of them the controller's own, and actions that change
 * tables or orders reload the floors afterwards.
 */
#include "screens/tables/tables_overview_actions.h"

#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/reopened_order_read.h"
#include "services/pos_api.h"
#include "util/pos_network_errors.h"

#include <QPointer>
#include <QWidget>

// The controller is also the QObject parent and deletes this object with itself, so a live self
// pointer after a wait means m_c can still be used.
TablesOverviewActions::TablesOverviewActions(FloorOverviewController *controller)
    : QObject(controller)
    , m_c(controller)
{
}

void TablesOverviewActions::openRegisterSetup()
{
    const TablesOverviewInputs &in = m_c->inputs();
    if (in.onOpenRegisterSetup && !m_c->busy() && !m_c->menuRefreshing())
        in.onOpenRegisterSetup();
}

void TablesOverviewActions::openSettingsReports()
{
    // One of the two rights is enough, since the page serves both.
    if (!m_c->rights().reports() && !m_c->rights().settings())
        return;
    QWidget *page = PosScreenOpeners::settingsReports(m_c->inputs().repositories, m_c->inputs().permissions);
    if (!page)
        return;
    // Page and opener are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first wait. If
    // the opener is gone by then, the page has nowhere to go and is deleted here.
    FloorOverviewController::run([](QPointer<QWidget> from, QWidget *pushed) -> QCoro::Task<void> {
        if (!from) {
            delete pushed;
            co_return;
        }
        co_await PosPageRoute::push(from, pushed);
    }(m_c->page(), page));
}

// Gives no value when there is no stored binding, no register in it, or an id below 1, so callers
// need a single test.
QCoro::Task<std::optional<qint64>> TablesOverviewActions::boundRegister()
{
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    if (!binding || !binding->registerId || *binding->registerId < 1)
        co_return std::nullopt;
    co_return binding->registerId;
}

// No value means add; a value means remove.
QCoro::Task<void> TablesOverviewActions::addParkTable()
{
    co_await changeParkTables(std::nullopt);
}

QCoro::Task<void> TablesOverviewActions::removeParkTable()
{
    // Marks the removal; the table is chosen once the register is known.
    co_await changeParkTables(qint64(0));
}

QCoro::Task<void> TablesOverviewActions::changeParkTables(std::optional<qint64> removeTableId)
{
    if (!m_c->rights().counterTables() || m_c->busy())
        co_return;
    QPointer<TablesOverviewActions> self(this);
    FloorOverviewController *c = m_c;
    const std::shared_ptr<const PosRepositories> repos = c->inputs().repositories;
    // Busy before the first wait: a second tap meanwhile changes nothing.
    c->setBusy(true);
    const std::optional<qint64> registerId = co_await boundRegister();
    if (!self)
        co_return;
    if (!registerId) {
        c->setBusy(false);
        emit c->message(posL10n().t(QStringLiteral("register.setupRequired")));
        co_return;
    }
    // The 0 passed in is only a marker and is replaced here by a real id. The last match wins:
    // with table 4 free, table 7 open and a free table without an id, the result is 4.
    if (removeTableId) {
        std::optional<qint64> last;
        for (const PosFloorTableView &t : c->currentFloor().tables())
            if (t.id().value_or(0) >= 1 && !t.isOpen())
                last = t.id();
        if (!last) {
            c->setBusy(false);
            emit c->message(posL10n().t(QStringLiteral("register.noEmptyTable")));
            co_return;
        }
        removeTableId = last;
    }
    try {
        if (removeTableId)
            co_await repos->api->removeRegisterParkTable(*registerId, *removeTableId);
        else
            co_await repos->api->addRegisterParkTable(*registerId);
        if (!self || !c->pageShown())
            co_return;
        co_await c->load(false, true);
    } catch (...) {
        if (self)
            emit c->failed(std::current_exception());
    }
    if (self)
        c->setBusy(false);
}

// Two flags cover two phases: m_recalling while the number is being asked for, the controller's
// busy flag while the order is reopened and shown.
QCoro::Task<void> TablesOverviewActions::recallInvoice()
{
    if (!m_c->rights().recall() || m_c->busy() || m_recalling)
        co_return;
    QPointer<TablesOverviewActions> self(this);
    FloorOverviewController *c = m_c;
    const std::shared_ptr<const PosRepositories> repos = c->inputs().repositories;
    // Repeats are ignored from here on; busy only once a number was given.
    m_recalling = true;
    // The opener is copied into the coroutine's frame, so it stays alive while its task is
    // awaited.
    auto ask = c->openers().recallInvoice;
    const std::optional<qint64> number = co_await ask(c->page());
    if (!self)
        co_return;
    m_recalling = false;
    // Other work may have started or the page may have been left while the question was open, so
    // both are tested again.
    if (!number || !c->pageShown() || c->busy())
        co_return;
    c->setBusy(true);
    std::exception_ptr failure;
    try {
        const PosTableOrderEntity order = co_await repos->useCases->commands.reopenPosOrder.execute(*number);
        if (!self || !c->pageShown())
            co_return;
        co_await showRecalled(*number, order.tableId(), order.tableLabel());
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and dealt
        // with after the block.
        failure = std::current_exception();
    }
    if (failure && self && ReopenedOrderRead::unanswered(failure)) {
        // The first send may have reopened it: what the server holds decides.
        std::optional<ReopenedOrderRead::Reopened> reopened;
        try {
            // If this lookup fails too, reopened stays empty and the first failure is the one
            // reported.
            reopened = co_await ReopenedOrderRead::find(repos, c->floors(), *number);
        } catch (...) {
        }
        if (!self)
            co_return;
        if (reopened) {
            // The order was reopened after all, so the first failure no longer counts; only a
            // failure to show it can take its place.
            failure = nullptr;
            if (c->pageShown()) {
                try {
                    co_await showRecalled(*number, reopened->tableId, reopened->tableLabel);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        }
    }
    if (!self)
        co_return;
    if (failure)
        emit c->failed(failure);
    c->setBusy(false);
}

// An order without a table has no screen to open, so the message and a reload are enough. The
// label is taken by value because the coroutine needs its own copy across waits.
QCoro::Task<void> TablesOverviewActions::showRecalled(qint64 number, std::optional<qint64> tableId, QString tableLabel)
{
    QPointer<TablesOverviewActions> self(this);
    FloorOverviewController *c = m_c;
    if (!tableId) {
        emit c->message(posL10n().t(QStringLiteral("tables.recalled")));
        co_await c->load();
        co_return;
    }
    TableOrderScreenArgs args;
    args.repositories = c->inputs().repositories;
    args.tableId = *tableId;
    args.tableLabel = std::move(tableLabel);
    args.permissions = c->inputs().permissions;
    args.taxesByDefault = true;
    args.marketCounter = c->inputs().marketCounter;
    auto opener = c->openers().tableOrder;
    QCoro::Task<void> shown = opener(c->page(), std::move(args));
    co_await std::move(shown);
    if (!self || !c->pageShown())
        co_return;
    co_await c->load();
    if (!self)
        co_return;
    emit c->message(posL10n().t(QStringLiteral("tables.recalledInvoice"), {{QStringLiteral("id"), number}}));
}

// Guarded by its own flag, not by busy, so this method does not wait for other actions to end.
QCoro::Task<void> TablesOverviewActions::refreshMenu()
{
    if (m_c->menuRefreshing())
        co_return;
    QPointer<TablesOverviewActions> self(this);
    FloorOverviewController *c = m_c;
    const std::shared_ptr<const PosRepositories> repos = c->inputs().repositories;
    c->setMenuRefreshing(true);
    try {
        // The caches are told first and the catalog is read afterwards; the success message
        // follows once both are through.
        co_await repos->cacheInvalidation.onMenuRefreshRequested();
        co_await repos->cachedQueries.getMenuCatalog(true);
        if (self)
            emit c->message(posL10n().t(QStringLiteral("tables.refreshMenuDone")));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            // Network trouble that may pass gets its own signal and text; other failures take the
            // common route.
            if (PosNetworkErrors::isTransient(failure))
                emit menuRefreshFailed(posL10n().t(QStringLiteral("tables.refreshMenuFailed")));
            else
                emit c->failed(failure);
        }
    }
    if (self)
        c->setMenuRefreshing(false);
}

#include "moc_tables_overview_actions.cpp"
