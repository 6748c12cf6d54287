/*
 * Shows one segment's orders as a grid of cards, or an empty panel, and turns a downward pull into
 * a refresh. setOrders() chooses the page, fills the grid and restarts the age timer through
 * keepTimes(). A pull arrives either as the scroller's overshoot or as plain mouse moves; both go
 * through pullTo() and endPull(), and a pull that is long enough ends in runRefresh(). The refresh
 * runs detached, and m_refreshing keeps the ring visible and blocks a second run until it
 * finishes.
 */
#include "screens/app_orders/app_orders_list.h"

#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/app_orders_ui.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/app_order_card.h"
#include "widgets/app_order_card_grid.h"
#include "widgets/app_orders_empty.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// Room under the last card for the finger that scrolls.
constexpr QMargins kOrdersPagePadding{16, 12, 16, 24};
// The hint bar above the cards: light red ground with a red border.
class AppOrdersHintBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(posRoleColor(PosColorRole::accent, 0.25), 1));
        p.setBrush(posRoleColor(PosColorRole::accent, 0.06));
        // The one-unit pen is centred on the path, so the half-unit inset keeps the whole border
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::card, PosRadius::card);
    }
};

// The round white disc that holds the pull-to-refresh ring.
class AppOrdersPullDisc : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(posRoleColor(PosColorRole::line), 1));
        p.setBrush(posRoleColor(PosColorRole::surface));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QScrollArea *appOrdersScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable: the bar stays, so a pull works on a short list too.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Neither the viewport nor the scroll area paints a ground, so what lies behind the list shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    posEnableFingerScroll(scroll);
    return scroll;
}

} // namespace

// Each part of the timekeeping falls back on its own: a caller may give a clock and still get the
// real timer, or the reverse.
AppOrdersList::AppOrdersList(Actions actions, QWidget *parent, Timekeeping time)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_now(time.now ? std::move(time.now) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }))
    , m_timeTimer(time.makeTimer ? time.makeTimer() : std::make_unique<PosPollTimer>())
{
    connect(m_timeTimer.get(), &PosPollTimer::timeout, this, [this] { keepTimes(); });
    setObjectName(QStringLiteral("appOrdersList"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(PosPadding::none);

    m_emptyScroll = appOrdersScrollArea(this);
    m_emptyScroll->setObjectName(QStringLiteral("emptyScroll"));
    m_stack->addWidget(m_emptyScroll);

    m_scroll = appOrdersScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ordersScroll"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ordersPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(kOrdersPagePadding);
    column->setSpacing(PosSpace::medium);
    m_hint = new AppOrdersHintBar(page);
    m_hint->setObjectName(QStringLiteral("hintBar"));
    auto *hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(PosPadding::box);
    hintRow->setSpacing(PosSpace::small);
    m_hintIcon = new PosIconView(PosIcons::touchApp, 18, posRoleColor(PosColorRole::accent), m_hint);
    m_hintIcon->setObjectName(QStringLiteral("hintIcon"));
    hintRow->addWidget(m_hintIcon);
    m_hintText = PosKit::label(QString(), nullptr, m_hint);
    m_hintText->setObjectName(QStringLiteral("hintText"));
    m_hintText->setWordWrap(true);
    AppOrdersUi::labelStyle(PosTextSize::body, PosColorRole::accent).applyTo(m_hintText);
    hintRow->addWidget(m_hintText, 1);
    m_hintCount = PosKit::label(QString(), nullptr, m_hint);
    m_hintCount->setObjectName(QStringLiteral("hintCount"));
    AppOrdersUi::valueStyle(QFont::Black, PosTextSize::emphasis, PosColorRole::accent).applyTo(m_hintCount);
    hintRow->addWidget(m_hintCount);
    column->addWidget(m_hint);
    m_grid = new AppOrderCardGrid(QStringLiteral("pending"), QStringLiteral("order-"), page);
    m_grid->setObjectName(QStringLiteral("ordersGrid"));
    // The cards use the same clock as keepTimes(); with two clocks the delay to the next change
    // would be measured from the wrong moment.
    m_grid->setNow(m_now);
    // Builds the callbacks for one card from its id. They hold a guarded pointer to the list and
    // look the card up again when called, so a tap does nothing once the list or the card is gone.
    m_grid->setActionsFor([this](qint64 id) {
        QPointer<AppOrdersList> self(this);
        AppOrderCard::Actions card;
        // The card's current order is read when the button is tapped.
        card.onAccept = [self, id] {
            if (self && self->m_actions.onAccept)
                if (AppOrderCard *c = self->card(id))
                    self->m_actions.onAccept(c->order());
        };
        card.onReject = [self, id] {
            if (self && self->m_actions.onReject)
                if (AppOrderCard *c = self->card(id))
                    self->m_actions.onReject(c->order());
        };
        // Left unset when the list has no such action, because a card offers the open-table button
        // only if it is given this callback.
        if (m_actions.onOpenTable) {
            card.onOpenTable = [self, id](qint64 tableId) {
                if (self && self->m_actions.onOpenTable)
                    if (AppOrderCard *c = self->card(id))
                        self->m_actions.onOpenTable(c->order(), tableId);
            };
        }
        return card;
    });
    column->addWidget(m_grid);
    // Takes up the spare height, so a few cards stay at the top of the page.
    column->addStretch(1);
    m_scroll->setWidget(page);
    m_stack->addWidget(m_scroll);
    // A list longer than the window scrolls under the finger: pulled down from its top, it
    // stretches past its start by as much as the finger travels (at the scroller's own drag
    // resistance, since the stretch moves the view under the finger), and the pull is read from
    // that stretch while the finger is down. A list that fits takes the pull from the mouse below.
    QScroller *scroller = QScroller::scroller(m_scroll->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(properties);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging) {
            // The scroller has the drag: the mouse's own pull sees no more of it.
            m_pullStart.reset();
            // Decided once, as the drag begins: a drag that starts further down the list and
            // reaches the top on its way does not become a pull.
            m_fingerPull = m_scroll->verticalScrollBar()->value() == 0;
            return;
        }
        if (!m_fingerPull)
            return;
        m_fingerPull = false;
        // Taken before endPull(), which sets m_pull back to zero. It is the latest stretch, not
        // the largest, so a finger that moves back up before letting go cancels the refresh: out
        // to 95 and back to 30 stays under the threshold of 80.
        const int distance = m_pull;
        endPull();
        if (distance >= pullThreshold)
            runRefresh();
    });
    // The filter sits on the viewport because scroll and mouse events are delivered there, not to
    // the scroll area.
    m_scroll->viewport()->installEventFilter(this);

    // A child of the list rather than of the page, so it stays in place while the cards scroll. No
    // layout holds it; placeRing() positions it.
    m_ringHolder = new AppOrdersPullDisc(this);
    m_ringHolder->setObjectName(QStringLiteral("pullIndicator"));
    m_ringHolder->setFixedSize(PosSize::busyDisc, PosSize::busyDisc);
    auto *ringLayout = new QVBoxLayout(m_ringHolder);
    ringLayout->setContentsMargins(PosPadding::none);
    m_ring = new PosProgressRing(22, posRoleColor(PosColorRole::accent), 2.5, m_ringHolder);
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_ringHolder->hide();

    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
}

// Defined here, where PosPollTimer is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
AppOrdersList::~AppOrdersList() = default;

void AppOrdersList::keepTimes()
{
    // One timer for the list, set for the first card whose age reads differently next.
    const std::optional<QDateTime> next = m_grid->refreshTimes();
    // No card's age will change, so the timer rests until setOrders() calls this again.
    if (!next) {
        m_timeTimer->stop();
        return;
    }
    // At least 1 ms: a moment that has already passed gives a zero or negative difference, and the
    // timer should then fire almost at once.
    m_timeTimer->start(std::chrono::milliseconds(std::max<qint64>(m_now().msecsTo(*next), 1)));
}

AppOrderCard *AppOrdersList::card(qint64 orderId) const
{
    return m_grid->card(orderId);
}

// Safe to call repeatedly with the same orders, as a poll does. The segment and orders are stored
// first because retranslate(), called at the end, reads both for the hint text and the count.
void AppOrdersList::setOrders(const QList<PosOrderSummaryEntity> &orders, int segment, const QString &mode)
{
    const bool segmentChanged = m_segment != segment;
    m_segment = segment;
    m_orders = orders;
    if (orders.isEmpty()) {
        if (segmentChanged || !m_empty) {
            if (m_empty)
                m_empty->deleteLater();
            m_empty = new AppOrdersEmpty(segment, true);
            m_emptyScroll->setWidget(m_empty);
        }
        m_stack->setCurrentWidget(m_emptyScroll);
        // The page being pulled is no longer shown, so a pull in progress is dropped; the ring
        // stays if a refresh is running.
        endPull();
    } else {
        m_stack->setCurrentWidget(m_scroll);
    }
    m_grid->setMode(mode);
    m_grid->setOrders(orders);
    // A poll hands unchanged orders back without building their cards again: their ages still
    // move on.
    keepTimes();
    // Only segments 0 and 1 have a hint; for a higher number the bar is hidden, though its text is
    // still set.
    PosKit::setShown(m_hint, segment < 2);
    m_hintIcon->setGlyph(segment == 0 ? PosIcons::touchApp : PosIcons::tableRestaurant);
    retranslate();
}

// Runs on a language change as well as after new orders, so it works from the stored segment and
// order count alone.
void AppOrdersList::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_hintText->setText(l10n.t(m_segment == 0 ? QStringLiteral("orders.pendingHint") : QStringLiteral("orders.activeHint")));
    m_hintCount->setText(PosBidi::isolateLtr(QString::number(m_orders.size())));
}

void AppOrdersList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRing();
}

// The disc's centre sits 8 units below the top plus half the pull, capped at the threshold. A pull
// of 50 puts it at 8 + 25 = 33; one of 200 counts as 80 and gives 48, which is also where it rests
// during a refresh. raise() keeps it above the pages.
void AppOrdersList::placeRing()
{
    const int travel = m_refreshing ? pullThreshold / 2 : std::min(m_pull, pullThreshold) / 2;
    m_ringHolder->move((width() - m_ringHolder->width()) / 2, 8 + travel - m_ringHolder->height() / 2);
    m_ringHolder->raise();
}

// A drag above its starting point counts as zero, which hides the ring unless a refresh is
// running.
void AppOrdersList::pullTo(int distance)
{
    m_pull = std::max(0, distance);
    m_ringHolder->setVisible(m_refreshing || m_pull > 0);
    placeRing();
}

// Forgets the pull without starting anything. Callers that still need the distance must take it
// beforehand.
void AppOrdersList::endPull()
{
    m_pullStart.reset();
    m_pull = 0;
    m_ringHolder->setVisible(m_refreshing);
    placeRing();
}

// Only watches: events are passed on to the base class rather than consumed here, so scrolling
// goes on as usual.
bool AppOrdersList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_scroll->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Scroll:
        // How far a finger has stretched a scrolling list past its top.
        if (m_fingerPull)
            pullTo(-qRound(static_cast<QScrollEvent *>(event)->overshootDistance().y()));
        break;
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        // Only a drag that starts at the top of the list pulls.
        if (press->button() == Qt::LeftButton && m_scroll->verticalScrollBar()->value() == 0)
            m_pullStart = press->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (m_pullStart && (move->buttons() & Qt::LeftButton))
            pullTo(move->position().toPoint().y() - m_pullStart->y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        if (m_pullStart) {
            // Measured from the release point before endPull() clears the start. The start is
            // already empty if the scroller took over the drag, so one gesture cannot refresh by
            // both routes.
            const int distance = release->position().toPoint().y() - m_pullStart->y();
            endPull();
            if (distance >= pullThreshold)
                runRefresh();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AppOrdersList::runRefresh()
{
    // One refresh at a time.
    if (m_refreshing || !m_actions.onRefresh)
        return;
    m_refreshing = true;
    ++m_refreshes;
    m_ringHolder->show();
    placeRing();
    QPointer<AppOrdersList> self(this);
    // A copy of its own, so the callable does not depend on the list living until the task ends.
    auto refresh = m_actions.onRefresh;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    posRunDetached([](QPointer<AppOrdersList> list, std::function<QCoro::Task<void>()> run) -> QCoro::Task<void> {
        try {
            co_await run();
        } catch (...) {
            // The owner reports its own failures.
        }
        // The list may have been destroyed while the refresh ran; its members must not be touched
        // then.
        if (!list)
            co_return;
        // Cleared before endPull(), which would otherwise keep the ring visible. The signal comes
        // last, after a failed refresh too, so its receivers already find isRefreshing() false.
        list->m_refreshing = false;
        list->endPull();
        emit list->refreshFinished();
    }(self, std::move(refresh)),
                   QStringLiteral("AppOrdersList: "));
}

#include "moc_app_orders_list.cpp"
