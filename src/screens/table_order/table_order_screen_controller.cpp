/*
 * Keeps the state of one table's order page and passes each operation to the attached flow bundle,
 * then tells listeners what changed. Setters and operations mark parts of the page, a batch
 * gathers the marks, and one changed signal carries them together. attach() has to come before the
 * accessors and operations that read the order, since they go straight through the bundle. Loads
 * and refreshes are coroutines that number themselves, so an answer overtaken by a later one is
 * dropped. After a suspension, the code checks that the controller still exists and is active
 * before it touches its state.
 */
#include "screens/table_order/table_order_screen_controller.h"

#include "application/order_entity_applier.h"
#include "application/table_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/menu_add_line.h"
#include "screens/table_order/table_order_figures.h"
#include "util/app_error.h"
#include "util/pos_network_errors.h"

#include <QPointer>

#include <utility>

// The counter flag is read from m_inputs because the parameter has already been moved from at that
// point. The batch gets announce() as its callback, which turns touched marks into a signal.
TableOrderScreenController::TableOrderScreenController(TableOrderScreenArgs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_menu(m_inputs.marketCounter)
    , m_tableNote(new TableOrderTableNote(this))
    , m_batch(this, [this] { announce(); })
{
    connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, this,
            [this] { mark(Part::language); });
}

// Takes shared ownership of the bundle and listens to its order model, so every version change of
// that model marks the order part.
void TableOrderScreenController::attach(std::shared_ptr<TableOrderFlowBundle> flow)
{
    m_flow = std::move(flow);
    // Without this, attaching a second bundle would leave the first one's order model marking this
    // page as well.
    disconnect(m_orderSubscription);
    m_orderSubscription = connect(&orderState(), &PosOrderStateModel::versionChanged, this,
                                  [this] { mark(Part::order); });
}

// Adds to the parts waiting to be announced; marks made while the controller is inactive are
// dropped, not kept for later. For example, setBusy(true) followed by orderChanged() before the
// batch fires gives one signal with busy, cart and orderPresence.
void TableOrderScreenController::mark(Parts parts)
{
    if (!m_active)
        return;
    m_pendingParts |= parts;
    m_batch.touch();
}

void TableOrderScreenController::announce()
{
    // The set is emptied before the signal goes out, so a mark made by a receiver starts a new set
    // instead of being wiped afterwards.
    const Parts parts = std::exchange(m_pendingParts, Parts());
    // Checked again here because the controller may have become inactive between the mark and the
    // batch firing.
    if (m_active && parts)
        emit changed(parts);
}

PosOrderStateModel &TableOrderScreenController::orderState() const
{
    return m_flow->session()->orderState;
}

std::optional<PosTableOrderEntity> TableOrderScreenController::orderEntity() const
{
    return m_flow->session()->currentEntity;
}

std::optional<qint64> TableOrderScreenController::orderId() const
{
    return m_flow->session()->orderId();
}

bool TableOrderScreenController::orderHasLines() const
{
    return m_flow->session()->orderHasLines;
}

// Counts one guest as long as the model holds no order state.
int TableOrderScreenController::guestCount() const
{
    const auto &state = orderState().state();
    return state ? int(state->guestCount()) : 1;
}

bool TableOrderScreenController::isHospitality() const
{
    const auto &state = orderState().state();
    return state ? state->isHospitality() : false;
}

double TableOrderScreenController::total() const
{
    return orderState().total();
}

double TableOrderScreenController::subtotal() const
{
    return orderState().subtotal();
}

double TableOrderScreenController::discount() const
{
    return TableOrderFigures::discountToShow(orderState(), taxesApply());
}

bool TableOrderScreenController::taxesApply() const
{
    return TableOrderFigures::taxesApply(orderEntity(), m_inputs.taxesByDefault);
}

bool TableOrderScreenController::partialPrintMode() const
{
    return m_flow->session()->partialPrintMode;
}

// Pending lines block only where the menu requires a kitchen: 2 pending lines give true there, and
// false in a shop without one.
bool TableOrderScreenController::kitchenBlocksActions() const
{
    return m_menu.requiresKitchen() && orderState().kitchenPendingLineCount() > 0;
}

// Any one of the three is enough: no kitchen, a market counter, or barcode scanning switched on.
bool TableOrderScreenController::useMarketLabels() const
{
    return !m_menu.requiresKitchen() || m_inputs.marketCounter || m_menu.barcodeScanningEnabled();
}

QString TableOrderScreenController::tableDisplayText() const
{
    const PosL10n &l10n = posL10n();
    if (useMarketLabels()) {
        // A label of spaces alone trims to empty and gets the general counter text; any other
        // label is placed inside the translated phrase.
        const QString label = m_inputs.tableLabel.trimmed();
        return label.isEmpty() ? l10n.t(QStringLiteral("order.marketCounter"))
                               : l10n.t(QStringLiteral("order.marketCounterFallback"), {{QStringLiteral("label"), label}});
    }
    return posTableDisplay(l10n, m_inputs.tableLabel);
}

// Built afresh on every call, so a caller that keeps the result across a wait holds old facts.
TableOrderToolbarFacts TableOrderScreenController::toolbarFacts() const
{
    TableOrderToolbarFacts f;
    f.perms = m_inputs.permissions;
    f.busy = m_busy;
    f.waiting = m_waiting;
    f.hasLines = orderHasLines();
    f.hasOrder = orderState().state().has_value();
    f.kitchenBlocked = kitchenBlocksActions();
    f.requiresKitchen = m_menu.requiresKitchen();
    f.useMarketLabels = useMarketLabels();
    f.isHospitality = isHospitality();
    f.partialPrintMode = partialPrintMode();
    f.guestCount = guestCount();
    return f;
}

// Looks at whether the control is shown, not whether it is enabled, so an action blocked for the
// moment still counts as permitted.
bool TableOrderScreenController::actionPermitted(TableOrderToolbarAction action) const
{
    return TableOrderToolbarActions::control(action, toolbarFacts()).shown;
}

std::optional<PosOrderLineView> TableOrderScreenController::lineById(qint64 lineId) const
{
    return m_flow->cart()->lineById(lineId);
}

QString TableOrderScreenController::lineName(const PosOrderLineView &line) const
{
    // The menu's name wins over the one stored in the line. The line's own name is used when it
    // has no item id or the index gives an empty name.
    const QString menuName = line.itemId() ? m_menu.menuIndex()->itemName(*line.itemId()) : QString();
    return menuName.isEmpty() ? line.name() : menuName;
}

// busyChanged goes out at once and even when inactive, while the marked part waits for the batch.
// An unchanged value sends neither.
void TableOrderScreenController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
    mark(Part::busy);
}

// Shares the busy part with setBusy() and has no signal of its own, so listeners learn of it
// through changed.
void TableOrderScreenController::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    mark(Part::busy);
}

void TableOrderScreenController::setLineBusy(bool lineBusy)
{
    if (m_lineBusy == lineBusy)
        return;
    m_lineBusy = lineBusy;
    emit lineBusyChanged(lineBusy);
    mark(Part::lineBusy);
}

void TableOrderScreenController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void TableOrderScreenController::setLoadError(std::exception_ptr error)
{
    // Exception pointers are equal only when both are null or both hold the same exception object.
    // Two failures with the same text therefore still count as a change.
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    emit loadErrorChanged();
}

void TableOrderScreenController::setSettling(bool settling)
{
    if (m_settling == settling)
        return;
    m_settling = settling;
    emit settlingChanged(settling);
    mark(Part::settling);
}

void TableOrderScreenController::setActionUnderWay(TableOrderToolbarAction action, bool underWay)
{
    // Removing first keeps an action in the list at most once, so setting it twice and clearing it
    // once leaves it cleared.
    m_actionsUnderWay.removeAll(action);
    if (underWay)
        m_actionsUnderWay.append(action);
}

void TableOrderScreenController::setOpenCategory(std::optional<qint64> categoryId)
{
    m_menu.setOpenCategory(categoryId);
    mark(Part::menu);
}

void TableOrderScreenController::setMenuQuery(const QString &query)
{
    if (m_menu.setMenuQuery(query))
        mark(Part::menu);
}

void TableOrderScreenController::orderChanged()
{
    mark(Part::cart | Part::orderPresence);
}

// The line cards made before the menu came, or before a language change, are written again.
void TableOrderScreenController::localizeCurrencyUnit()
{
    const QString unit = m_menu.localizedCurrencyUnit();
    // The language or menu can call for a new unit before a bundle is attached; the menu's unit is
    // then updated alone.
    if (m_flow)
        m_flow->updateCurrencySymbol(unit);
    if (m_menu.setCurrencyUnit(unit))
        notifyCartUi();
}

// Fetches the table and menu, and applies the result only if no later load has started. A
// foreground load shows the progress ring and clears the old error first; a background load leaves
// the page as it is until the answer comes.
QCoro::Task<void> TableOrderScreenController::load(bool background)
{
    // The controller can be deleted while the coroutine is suspended; this pointer then turns
    // null, which a plain this would not.
    QPointer<TableOrderScreenController> self(this);
    const quint64 generation = ++m_loadGeneration;
    const bool menuShown = !m_menu.categories().isEmpty();
    if (!background) {
        m_foregroundLoad = generation;
        setLoading(true);
        setLoadError(nullptr);
    }
    // The local copy keeps the bundle alive through the wait, even if the controller goes or
    // another bundle is attached.
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    try {
        const TableOrderBootstrapData data = co_await flow->table()->bootstrap();
        if (!self || !m_active)
            co_return;
        // A later load owns the result; this one's menu may be in the old language.
        if (generation == m_loadGeneration) {
            flow->table()->startSessionHeartbeat();
            const bool flagsChanged = m_menu.take(data);
            localizeCurrencyUnit();
            m_tableNote->syncFromOrder();
            setLoadError(nullptr);
            // Built after take(), because it is made from the categories and items taken there.
            m_menu.setIndex(std::make_shared<const MenuBrowserIndex>(m_menu.categories(), m_menu.items()));
            mark(Part::menu);
            notifyOrderPresence();
            emit menuLoaded(flagsChanged);
            // Receivers of menuLoaded may have closed the page, so the state is checked again
            // before going on.
            if (!self || !m_active)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_active)
        co_return;
    // The failure of an overtaken load is ignored, since the later one decides what the page
    // shows.
    if (failure && generation == m_loadGeneration) {
        // A transient failure keeps a page that already shows the table as it is.
        if (!((background || menuShown) && PosNetworkErrors::isTransient(failure)))
            setLoadError(failure);
    }
    // Compared with the last foreground load, not the last load. If foreground load 1 is overtaken
    // by background load 2, load 1 still ends the ring although its data was dropped; without this
    // the ring would stay.
    if (!background && generation == m_foregroundLoad)
        setLoading(false);
    emit loadEnded();
}

// Fetches the order and applies it unless the answer is out of date or behind what this screen
// already did. Errors are swallowed.
QCoro::Task<void> TableOrderScreenController::refresh()
{
    QPointer<TableOrderScreenController> self(this);
    // No fetch starts during a settlement, but the end is still signalled for those waiting on it.
    if (m_settling) {
        emit refreshEnded();
        co_return;
    }
    const quint64 fetch = ++m_refreshGeneration;
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    const qint64 versionAtStart = flow->session()->orderState.version();
    // Read before the wait, because readBack() may set the flag while a fetch is under way. Only a
    // fetch that began with it set may clear it.
    const bool readBack = m_readBackDue;
    try {
        const PosTableOrderEntity fetched = co_await flow->table()->fetchCurrentOrder();
        if (!self || !m_active)
            co_return;
        // Dropped: a settlement began, a later fetch started, or a newer order reached the model
        // meanwhile. The next tick fetches again.
        const bool stale =
            m_settling || fetch != m_refreshGeneration || flow->session()->orderState.version() != versionAtStart;
        // Example: 3 lines with none pending here, and 3 lines with 2 pending from the server,
        // means the dispatch is ahead and the answer is dropped. If the server sends 4 lines, the
        // counts differ and its order is applied.
        const auto &current = flow->session()->currentEntity;
        // A kitchen dispatch applied here that the server has not recorded yet (unless the server
        // refused it).
        const bool dispatchAhead = !readBack && current && current->items().size() == fetched.items().size()
                                   && current->kitchenPendingLineCount() < fetched.kitchenPendingLineCount();
        if (!stale && !dispatchAhead) {
            // After a refusal the lines only this screen holds are not merged back in: the
            // refused ones would stay on it for good.
            flow->applier()->apply(fetched, true, !readBack);
            if (readBack)
                m_readBackDue = false;
            m_tableNote->syncFromOrder();
            orderChanged();
            emit refreshApplied();
        }
    } catch (...) {
        // The next tick tries again.
    }
    // Sent whether the fetch was applied, dropped or failed, so it does not tell that the order is
    // fresh; refreshApplied does.
    if (self)
        emit refreshEnded();
}

QCoro::Task<void> TableOrderScreenController::readBack()
{
    // Until a refresh has applied the server's order as it is (this one, or the next when it is
    // dropped or fails).
    m_readBackDue = true;
    // If a settlement is running this returns without fetching, and the flag set above stays for a
    // later refresh.
    co_await refresh();
}

// Does not wait for anything, so the cart is announced as soon as the handler has taken the line.
void TableOrderScreenController::addLine(const MenuAddLine &line, std::optional<qint64> orderId)
{
    m_flow->cart()->addItemsFast({line.request}, {line.display}, orderId);
    if (m_active)
        orderChanged();
}

// The pattern of the waiting operations below: hold the bundle, await the handler, then notify if
// the page is still there. An exception goes on to the caller and skips the notification.
QCoro::Task<void> TableOrderScreenController::updateLine(qint64 lineId, std::optional<double> qty,
                                                         std::optional<QString> note)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    co_await flow->cart()->updateLine(lineId, qty, std::move(note));
    if (self && m_active)
        notifyCartUi();
}

QCoro::Task<std::optional<PosTableOrderEntity>> TableOrderScreenController::voidLine(qint64 lineId,
                                                                                    std::optional<QString> reason,
                                                                                    double qty)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::optional<PosTableOrderEntity> answer = co_await flow->cart()->voidLine(lineId, std::move(reason), qty);
    if (self && m_active)
        orderChanged();
    // The answer lives in the coroutine, so the caller gets it even when the controller has gone.
    co_return answer;
}

QCoro::Task<void> TableOrderScreenController::toggleLineHospitality(qint64 lineId, bool free)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    co_await flow->order()->toggleLineHospitality(lineId, free);
    if (self && m_active)
        notifyCartUi();
}

void TableOrderScreenController::togglePrintLine(qint64 lineId, bool selected)
{
    m_flow->cart()->togglePrintLine(lineId, selected);
    notifyCartUi();
}

void TableOrderScreenController::togglePartialPrintMode()
{
    m_flow->cart()->togglePartialPrintMode();
    notifyCartUi();
}

QCoro::Task<void> TableOrderScreenController::toggleHospitality(bool isHospitality)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    co_await flow->order()->toggleHospitality(isHospitality);
    if (self && m_active)
        notifyCartUi();
}

QCoro::Task<void> TableOrderScreenController::setGuestCount(int count)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    co_await flow->order()->setGuestCount(count);
    if (self && m_active)
        notifyCartUi();
}

QCoro::Task<void> TableOrderScreenController::applyDiscount(std::optional<QString> type, PosTableOrderEntity entity,
                                                            double value)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    co_await flow->order()->applyDiscount(std::move(type), std::move(entity), value);
    if (self && m_active)
        notifyCartUi();
}

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<CartFlowHandler::TransferResult> TableOrderScreenController::transferLines(
    QString defaultName, PosFloorPlanEntity plan, std::function<QString(const QString &)> formatter,
    std::optional<QList<qint64>> onlyLineIds, QString target)
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    CartFlowHandler::TransferResult moved =
        co_await flow->cart()->transferLines(std::move(defaultName), std::move(plan), std::move(formatter),
                                             std::move(onlyLineIds), std::move(target));
    if (self && m_active)
        orderChanged();
    co_return moved;
}

// First half of a dispatch: marks it as running, shows the changed order at once and returns the
// pending count from the handler. completeKitchenDispatch() has to follow, as it clears the
// running mark.
int TableOrderScreenController::beginKitchenDispatch()
{
    const int pending = m_flow->order()->beginKitchenDispatch();
    m_dispatching = true;
    orderChanged();
    return pending;
}

QCoro::Task<OrderFlowHandler::KitchenDispatchResult> TableOrderScreenController::completeKitchenDispatch()
{
    QPointer<TableOrderScreenController> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::optional<OrderFlowHandler::KitchenDispatchResult> result;
    std::exception_ptr failure;
    try {
        result = co_await flow->order()->completeKitchenDispatch();
    } catch (...) {
        // Kept rather than thrown on, so that the running mark is cleared and the cart redrawn
        // before the caller sees the error.
        failure = std::current_exception();
    }
    if (self && m_active) {
        m_dispatching = false;
        orderChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
    // A result is present here, since a missing one means an exception that was rethrown above.
    co_return *result;
}

// Sets the callback on the cart of the bundle attached now, so it needs attach() first and a new
// call after another bundle is attached.
void TableOrderScreenController::watchCartErrors()
{
    QPointer<TableOrderScreenController> self(this);
    // The bundle is shared and may outlive the controller, so the callback holds a guarded pointer
    // and does nothing once the page is gone or inactive.
    m_flow->cart()->setAddSyncErrorCallback([self](std::exception_ptr error) {
        if (self && self->m_active)
            emit self->backgroundSendFailed(posErrorText(error));
    });
}

#include "moc_table_order_screen_controller.cpp"
