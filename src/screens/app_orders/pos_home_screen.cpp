/*
 * Shows the waiting and accepted online orders and lets the cashier accept, reject or open them.
 * The lists live in the order poller and the loading flag, error and chosen segment in the
 * controller; a change in either leads to redraw(), which brings the whole page in line with them.
 * Accept, reject and refresh are coroutines run detached, so after an await they check through a
 * QPointer that the screen still exists before touching it. An action passes beginAction() first,
 * which holds the order's id in m_inFlight until the action is done. Showing and hiding the screen
 * tells the activity tracker whether it is in front.
 */
#include "screens/app_orders/pos_home_screen.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_app_order_poller.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/entities/pos_order_action_entity.h"
#include "domain/mappers/app_order_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/app_order_handled_read.h"
#include "screens/app_orders/app_order_reject_dialog.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/app_orders/app_orders_stats_row.h"
#include "screens/app_orders/pos_home_screen_controller.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/pos_snack_bar.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The statistics row between the header and the list.
constexpr QMargins kHomeStatsPadding{0, 4, 0, 8};

// A count badge: only just taller than its digits.
constexpr QMargins kHomeBadgePadding{10, 3, 10, 3};

const QString kHomeLog = QStringLiteral("PosHomeScreen: ");

// The count of waiting orders on a fully rounded red pill.
class AppOrdersPendingPill : public QLabel
{
public:
    explicit AppOrdersPendingPill(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setPixelSize(PosTextSize::body);
        f.setWeight(QFont::ExtraBold);
        setFont(f);
        setContentsMargins(kHomeBadgePadding);
    }
    // Never narrower than high, so a short number still gets a round badge: a label hint of 24 by
    // 26 px becomes 26 by 26.
    QSize sizeHint() const override
    {
        const QSize base = QLabel::sizeHint();
        return {std::max(base.width(), base.height()), base.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(posRoleColor(PosColorRole::accent));
        // The layout may make the label taller than its hint, so the pill keeps the hint's height
        // and is centred: at 48 px high with a hint of 26, 11 px stay free above and below.
        const QRectF box = QRectF(rect()).adjusted(0, (height() - sizeHint().height()) / 2.0, 0,
                                                   -(height() - sizeHint().height()) / 2.0);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(posRoleColor(PosColorRole::onAccent));
        p.drawText(box, Qt::AlignCenter, text());
    }
};

QToolButton *homeHeaderButton(const QString &glyph, QWidget *parent)
{
    QToolButton *button = PosKit::iconButton(glyph, posRoleColor(PosColorRole::text), 24, QString(), parent);
    button->setMinimumSize(PosTap::minimum, PosTap::minimum);
    return button;
}

// Outer spaces and letter case do not matter, so " Dine_In " matches; an empty or different type
// counts as not dine-in.
bool homeIsDineIn(const QString &serviceType)
{
    return serviceType.trimmed().toLower() == QLatin1String("dine_in");
}

} // namespace

PosHomeScreen::PosHomeScreen(PosShellTabInputs inputs, QWidget *parent)
    : PosHomeScreen(std::move(inputs), Options{}, parent)
{
}

PosHomeScreen::PosHomeScreen(PosShellTabInputs inputs, Options options, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_options(options)
    , m_controller(new PosHomeScreenController(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    // A store given in the options wins over the one in the inputs; with neither, orders() falls
    // back to the shared instance.
    if (!m_options.orders)
        m_options.orders = m_inputs.orders;
    // Has to come before the connections and the first redraw(), which uses the pill, the buttons,
    // the row and the list without null checks.
    buildPage();
    connect(m_controller, &PosHomeScreenController::changed, this, &PosHomeScreen::redraw);
    connect(&orders(), &PosAppOrderPoller::changed, this, &PosHomeScreen::redraw);
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    redraw();
    // In front (and the store polling faster) once shown: the shell builds its tabs up front.
    posRunDetached(refresh(), kHomeLog);
}

// Deleting the screen also ends its time in front, so the tracker is not left with a foreground
// screen that no longer exists.
PosHomeScreen::~PosHomeScreen()
{
    tracker().clearForegroundScreen();
}

PosAppOrderPoller &PosHomeScreen::orders() const
{
    return m_options.orders ? *m_options.orders : PosAppOrderPoller::instance();
}

PosActivityTracker &PosHomeScreen::tracker() const
{
    return m_options.tracker ? *m_options.tracker : PosActivityTracker::instance();
}

bool PosHomeScreen::mayAct() const
{
    return m_inputs.permissions.canAppOrders();
}

bool PosHomeScreen::mayReports() const
{
    return m_inputs.permissions.hasExplicit(QStringLiteral("pos.reports"));
}

bool PosHomeScreen::maySettings() const
{
    return m_inputs.permissions.canOpenSettingsMenu();
}

void PosHomeScreen::buildPage()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);

    m_header = new PosShellPageHeader(QStringLiteral("shell.appOrders"), m_inputs.permissions, m_inputs.restaurantName, this);
    // An explicit minimum replaces the one the header's layout would ask for, so a long title or
    // many actions cannot force the page wider.
    m_header->setMinimumWidth(1);
    connect(m_header, &PosShellPageHeader::logoutRequested, this, [this] {
        if (m_inputs.signOut)
            m_inputs.signOut();
    });
    QList<QWidget *> actions;
    m_pill = new AppOrdersPendingPill(this);
    m_pill->setObjectName(QStringLiteral("pendingPill"));
    m_pill->hide();
    actions << m_pill;
    // The refresh icon and its ring share one place.
    auto *refreshSlot = new QWidget(this);
    auto *slotLayout = new QStackedLayout(refreshSlot);
    slotLayout->setStackingMode(QStackedLayout::StackAll);
    m_refreshButton = homeHeaderButton(PosIcons::refresh, refreshSlot);
    m_refreshButton->setObjectName(QStringLiteral("refresh"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] {
        if (!m_controller->loading())
            posRunDetached(refresh(), kHomeLog);
    });
    auto *ringHolder = new QWidget(refreshSlot);
    auto *ringLayout = new QVBoxLayout(ringHolder);
    ringLayout->setContentsMargins(PosPadding::none);
    m_refreshRing = new PosProgressRing(22, posRoleColor(PosColorRole::accent), 2.5, ringHolder);
    ringLayout->addWidget(m_refreshRing, 0, Qt::AlignCenter);
    // The holder shares the button's whole place; without this attribute it could swallow the
    // clicks meant for the button.
    ringHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    slotLayout->addWidget(m_refreshButton);
    slotLayout->addWidget(ringHolder);
    refreshSlot->setFixedSize(PosTap::minimum, PosTap::minimum);
    actions << refreshSlot;
    // The rights are read once here, so a button left out stays out for the life of the screen;
    // retranslate() therefore checks both pointers.
    if (mayReports()) {
        m_reportsButton = homeHeaderButton(PosIcons::barChart, this);
        m_reportsButton->setObjectName(QStringLiteral("settingsReports"));
        connect(m_reportsButton, &QToolButton::clicked, this, &PosHomeScreen::openSettingsReports);
        actions << m_reportsButton;
    }
    if (maySettings()) {
        m_settingsButton = homeHeaderButton(PosIcons::settings, this);
        m_settingsButton->setObjectName(QStringLiteral("settings"));
        connect(m_settingsButton, &QToolButton::clicked, this, &PosHomeScreen::openSettingsReports);
        actions << m_settingsButton;
    }
    m_header->setActions(actions);
    auto *statsHolder = new QWidget;
    auto *statsColumn = new QVBoxLayout(statsHolder);
    statsColumn->setContentsMargins(kHomeStatsPadding);
    // The tap goes to the controller alone; the row moves once redraw() hands the controller's
    // segment back to it.
    m_stats = new AppOrdersStatsRow([this](int segment) { m_controller->setSegment(segment); }, statsHolder);
    statsColumn->addWidget(m_stats);
    m_header->setBottom(statsHolder);
    column->addWidget(m_header);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("homeBody"));
    body->setAutoFillBackground(true);
    body->setAttribute(Qt::WA_StyledBackground);
    setPosRole(body, PosRoles::pageGround);
    m_body = new QStackedLayout(body);
    m_body->setContentsMargins(PosPadding::none);
    m_loadingView = new QWidget(body);
    m_loadingView->setObjectName(QStringLiteral("homeLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addWidget(new PosProgressRing(36, posRoleColor(PosColorRole::accent), 3, m_loadingView), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingView);
    AppOrdersList::Actions listActions;
    // The list passes the order by reference, while accept() and reject() take it by value: the
    // copy lives in the coroutine and outlasts the call.
    listActions.onAccept = [this](const PosOrderSummaryEntity &order) { posRunDetached(accept(order), kHomeLog); };
    listActions.onReject = [this](const PosOrderSummaryEntity &order) { posRunDetached(reject(order), kHomeLog); };
    listActions.onOpenTable = [this](const PosOrderSummaryEntity &order, qint64 tableId) { openTableOf(order, tableId); };
    QPointer<PosHomeScreen> self(this);
    listActions.onRefresh = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->refresh();
    };
    m_list = new AppOrdersList(std::move(listActions), body, m_options.time);
    m_body->addWidget(m_list);
    column->addWidget(body, 1);
}

void PosHomeScreen::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_refreshButton->setToolTip(l10n.t(QStringLiteral("common.refresh")));
    if (m_reportsButton)
        m_reportsButton->setToolTip(l10n.t(QStringLiteral("tables.settingsReports")));
    if (m_settingsButton)
        m_settingsButton->setToolTip(l10n.t(QStringLiteral("settings.title")));
}

// Can run at any time and any number of times, since it reads the whole state afresh. The pill
// shows the store's known pending count, whereas the badges of the two segments show the sizes of
// the lists held.
void PosHomeScreen::redraw()
{
    const PosAppOrderPoller &store = orders();
    const qint64 pendingCount = store.knownPendingCount();
    m_pill->setText(PosBidi::isolateLtr(QString::number(pendingCount)));
    PosKit::setShown(m_pill, pendingCount > 0);
    const bool loading = m_controller->loading();
    // The button must have an icon exactly when nothing is loading. The second test catches a
    // button out of step with that although the flag has not changed: loading with an icon still
    // set compares true with true and redraws it.
    if (loading != m_drawnLoading || !m_refreshButton->icon().isNull() == loading) {
        m_drawnLoading = loading;
        m_refreshButton->setEnabled(!loading);
        m_refreshButton->setIcon(loading ? QIcon() : PosIcons::icon(PosIcons::refresh, posRoleColor(PosColorRole::text)));
        m_refreshRing->setVisible(loading);
    }
    const int segment = std::clamp(m_controller->segment(), 0, 1);
    m_stats->setCounts(store.pending().size(), store.active().size());
    m_stats->setSegment(segment);

    const std::exception_ptr &error = m_controller->error();
    // Compares the exception objects, not their messages: the same failure keeps its view across
    // redraws, and a new one gets a new view even if it reads the same.
    if (error != m_drawnError) {
        if (m_errorView) {
            m_body->removeWidget(m_errorView);
            // Deleted later because the view's own retry callback may still be running: retry
            // starts refresh(), which clears the error and can lead straight back here.
            m_errorView->deleteLater();
            m_errorView = nullptr;
        }
        m_drawnError = error;
        if (error) {
            QPointer<PosHomeScreen> self(this);
            m_errorView = PosAppErrorState::fromError(
                error,
                [self] {
                    if (self)
                        posRunDetached(self->refresh(), kHomeLog);
                },
                PosErrorLayout::fullPage, m_body->parentWidget());
            m_errorView->setObjectName(QStringLiteral("errorView"));
            m_body->addWidget(m_errorView);
        }
    }
    // Loading comes before error and list, so an error view built above stays covered until
    // loading ends. The list gets its orders only when it is about to be shown.
    if (loading) {
        m_body->setCurrentWidget(m_loadingView);
    } else if (!error) {
        m_list->setOrders(segment == 0 ? store.pending() : store.active(), segment,
                          segment == 0 ? QStringLiteral("pending") : QStringLiteral("active"));
        m_body->setCurrentWidget(m_list);
    } else {
        m_body->setCurrentWidget(m_errorView);
    }
}

void PosHomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tracker().setForegroundScreen();
    // Set by hideEvent(), so coming back from another tab or page refreshes once, unless a refresh
    // is already under way.
    if (m_wasHidden) {
        m_wasHidden = false;
        if (!m_controller->loading())
            posRunDetached(refresh(), kHomeLog);
    }
}

void PosHomeScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Behind another tab or a pushed page: the poller slows down again.
    m_wasHidden = true;
    tracker().clearForegroundScreen();
}

// Asks the store to reload and keeps the page in its loading state meanwhile. A failure can arrive
// in two ways, thrown by the call or left in lastRefreshFailure(), and both end up in the same
// variable.
QCoro::Task<void> PosHomeScreen::refresh()
{
    QPointer<PosHomeScreen> self(this);
    PosAppOrderPoller *store = &orders();
    QPointer<PosAppOrderPoller> storeAlive(store);
    // Loading is set before the old error is cleared; in the other order a redraw between the two
    // calls would show the list for a moment.
    m_controller->setLoading(true);
    m_controller->setError(nullptr);
    std::exception_ptr failure;
    try {
        co_await store->refresh();
        if (storeAlive)
            failure = store->lastRefreshFailure();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    // Turned away by a poll or a refresh under way (as on opening, right after the shell started
    // the poller): the lists are known only once the store's follow-up has run, and the ring
    // stays until then.
    if (storeAlive && store->refreshFollowUpPending()) {
        // The result is read anew when the follow-up ends, and the failure gathered above is not
        // used on this path. With the screen as context object the connection goes when the screen
        // does, and as a single shot it ends only this wait.
        connect(store, &PosAppOrderPoller::refreshFinished, this, [this, storeAlive] {
            if (PosPageRoute::isShown(this))
                endRefresh(storeAlive ? storeAlive->lastRefreshFailure() : nullptr);
        }, Qt::SingleShotConnection);
        co_return;
    }
    endRefresh(failure);
}

// The error goes in while loading still covers the page; were loading ended first, a redraw in
// between would show the list before the error view.
void PosHomeScreen::endRefresh(const std::exception_ptr &failure)
{
    if (failure)
        m_controller->setError(failure);
    m_controller->setLoading(false);
}

// True means the id is now held, and the caller has to take it out of m_inFlight again when it is
// done. Without the right nothing is held or emitted; for an order already held, actionFinished()
// is emitted although no new action starts. Orders without an id all count as 0 and share one
// place.
bool PosHomeScreen::beginAction(qint64 orderId)
{
    // The rights are read again at every action; the server still decides.
    if (!mayAct())
        return false;
    // One accept or reject per order at a time: a second would be refused as already handled, or
    // open the table twice.
    if (m_inFlight.contains(orderId)) {
        emit actionFinished();
        return false;
    }
    m_inFlight.insert(orderId);
    return true;
}

// Sends the accept, moves the order to the active segment and opens its table. A refusal that
// means "already handled" is checked against the server's accepted orders and, if the order is
// found there, treated as success.
QCoro::Task<void> PosHomeScreen::accept(PosOrderSummaryEntity order)
{
    QPointer<PosHomeScreen> self(this);
    const qint64 id = order.id().value_or(0);
    if (!beginAction(id))
        co_return;
    // The coroutine's own share keeps the repositories alive while a request runs, even if the
    // screen is deleted meanwhile.
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    PosAppOrderPoller *store = &orders();
    QPointer<PosAppOrderPoller> storeAlive(store);
    std::optional<qint64> floorTableId;
    bool dineIn = false;
    std::exception_ptr failure;
    try {
        // Table and service type are read before sending, because the failure branch at the end
        // needs them when no answer arrives.
        const PosAppOrderDetailView view = AppOrderMapper::fromEntity(order);
        floorTableId = view.posFloorTableId;
        dineIn = homeIsDineIn(view.serviceType);
        std::optional<PosOrderActionEntity> answer;
        std::exception_ptr refusal;
        try {
            QCoro::Task<PosOrderActionEntity> sent = repositories->useCases->commands.acceptOrder.execute(id);
            answer = co_await std::move(sent);
        } catch (...) {
            // Only stored here, since C++ does not allow co_await inside a catch block and the
            // follow-up read has to be awaited.
            refusal = std::current_exception();
        }
        if (!self)
            co_return;
        // A repeat refused as already handled: the server's list of accepted orders tells whether
        // the first send was taken.
        std::optional<PosOrderSummaryEntity> held;
        if (refusal) {
            if (!AppOrderHandledRead::refusedRepeat(refusal))
                std::rethrow_exception(refusal);
            QCoro::Task<std::optional<PosOrderSummaryEntity>> read = AppOrderHandledRead::accepted(repositories, id);
            held = co_await std::move(read);
            if (!self)
                co_return;
            if (!held)
                std::rethrow_exception(refusal);
        }
        if (PosPageRoute::isShown(this)) {
            // Exactly one of answer and held is set at this point: without a refusal there is an
            // answer, and a refusal without a held order was rethrown. The table from the server
            // comes first: 12 from the answer beats 7 from the order, and 7 is used when the
            // answer names none.
            const std::optional<qint64> answered = answer ? answer->deliveryTableId() : AppOrderMapper::fromEntity(*held).posFloorTableId;
            const std::optional<qint64> table = answered ? answered : floorTableId;
            // The store gets the accepted order before the segment changes, so the list need not
            // wait for the refresh below.
            if (const std::optional<PosOrderSummaryEntity> accepted = answer ? answer->acceptedOrder() : held;
                accepted && storeAlive)
                store->promoteAccepted(id, *accepted);
            m_controller->setSegment(1);
            if (table) {
                // Either sign is enough: the answer's mode or the service type of the order as it
                // was listed. After a confirmed repeat there is no answer, so the order's own type
                // decides.
                if ((answer && answer->acceptMode() == QLatin1String("dine_in")) || dineIn) {
                    if (m_inputs.goToCashierTable)
                        m_inputs.goToCashierTable(*table);
                } else if (m_inputs.goToDeliveryTable) {
                    m_inputs.goToDeliveryTable(*table);
                }
            }
            // Comes after the jump to the table, so the cashier does not wait for the reload.
            if (storeAlive)
                co_await store->refresh();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Held through the send, the check and the refresh, so a second tap in that time stops in
    // beginAction(). The earlier returns need no release, as the set went with the screen.
    m_inFlight.remove(id);
    if (failure && PosPageRoute::isShown(this)) {
        if (dineIn && floorTableId.value_or(0) > 0) {
            // The guest's table holds the order either way: open it, say nothing.
            if (m_inputs.goToCashierTable)
                m_inputs.goToCashierTable(*floorTableId);
            if (storeAlive)
                co_await store->refresh();
            if (!self)
                co_return;
        } else {
            showFailure(failure);
        }
    }
    emit actionFinished();
}

// Asks for a reason, sends the reject and reloads the lists. It handles refusals as accept() does,
// with the opposite question to the server.
QCoro::Task<void> PosHomeScreen::reject(PosOrderSummaryEntity order)
{
    QPointer<PosHomeScreen> self(this);
    const qint64 id = order.id().value_or(0);
    if (!beginAction(id))
        co_return;
    PosAppOrderPoller *store = &orders();
    QPointer<PosAppOrderPoller> storeAlive(store);
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    std::exception_ptr failure;
    try {
        // The id is already held while the dialog is open, so the same order cannot be accepted or
        // asked about a second time behind it. No answer means nothing is sent, but the id is
        // still released below.
        const std::optional<QString> answer = co_await AppOrderRejectDialog::ask(this, id);
        if (!self)
            co_return;
        if (answer) {
            // " sold out " is sent as "sold out", while a reason of spaces alone is sent as none.
            const QString trimmed = answer->trimmed();
            // A blank reason rejects without one. Named first: GCC 12 destroys a temporary of an
            // awaited call's arguments twice.
            const std::optional<QString> reason = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
            std::exception_ptr refusal;
            try {
                QCoro::Task<PosOrderActionEntity> sent = repositories->useCases->commands.rejectOrder.execute(id, reason);
                co_await std::move(sent);
            } catch (...) {
                refusal = std::current_exception();
            }
            if (!self)
                co_return;
            // A repeat refused as already handled was the cashier's reject when the order neither
            // waits nor was accepted.
            if (refusal) {
                if (!AppOrderHandledRead::refusedRepeat(refusal))
                    std::rethrow_exception(refusal);
                QCoro::Task<bool> read = AppOrderHandledRead::rejected(repositories, id);
                const bool rejected = co_await std::move(read);
                if (!self)
                    co_return;
                // Not confirmed as rejected, the order may have been accepted elsewhere, so the
                // refusal is reported as a failure.
                if (!rejected)
                    std::rethrow_exception(refusal);
            }
            if (PosPageRoute::isShown(this) && storeAlive)
                co_await store->refresh();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_inFlight.remove(id);
    if (failure && PosPageRoute::isShown(this))
        showFailure(failure);
    emit actionFinished();
}

// Follows the same split as accept(), but from the listed order alone. If the order cannot be
// mapped, it goes the delivery way.
void PosHomeScreen::openTableOf(const PosOrderSummaryEntity &order, qint64 tableId)
{
    if (!mayAct() || tableId <= 0)
        return;
    // A dine-in order's table lives in the cashier tab; the delivery tab holds only the delivery
    // section.
    bool dineIn = false;
    try {
        dineIn = homeIsDineIn(AppOrderMapper::fromEntity(order).serviceType);
    } catch (...) {
        dineIn = false;
    }
    if (dineIn) {
        if (m_inputs.goToCashierTable)
            m_inputs.goToCashierTable(tableId);
    } else if (m_inputs.goToDeliveryTable) {
        m_inputs.goToDeliveryTable(tableId);
    }
}

void PosHomeScreen::showFailure(const std::exception_ptr &error)
{
    PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(error));
}

// Serves both header buttons, so either right is enough; the page gets the permissions and no hint
// of which button was used.
void PosHomeScreen::openSettingsReports()
{
    if (!mayReports() && !maySettings())
        return;
    QWidget *page = PosScreenOpeners::settingsReports(m_inputs.repositories, m_inputs.permissions);
    if (!page)
        return;
    // Screen and page are passed as parameters, not captured: parameters are kept in the
    // coroutine, while captures would go with the temporary lambda at the first suspension.
    posRunDetached([](QPointer<PosHomeScreen> from, QWidget *pushed) -> QCoro::Task<void> {
        if (!from) {
            // With the screen gone the page is not pushed, so it has to be deleted here or it
            // would leak.
            delete pushed;
            co_return;
        }
        co_await PosPageRoute::push(from, pushed);
    }(this, page),
                   kHomeLog);
}

#include "moc_pos_home_screen.cpp"
