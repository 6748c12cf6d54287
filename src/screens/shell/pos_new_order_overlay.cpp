/*
 * Draws a small card that slides and fades in, and leaves in one of two ways. A single progress
 * value from 0 to 1 drives position and opacity; one animation plays it forwards to arrive and
 * backwards to leave. The hide timer and the close button go through hideToast(), whose dismiss
 * action runs when the backward slide ends, while a tap goes through open(), which runs the
 * actions itself. The flags m_opened and m_leaving make these ways exclude each other.
 */
#include "screens/shell/pos_new_order_overlay.h"

#include "background/pos_poll_timer.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/app_order_format.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Room around the card for its soft shadow.
constexpr int kToastShadow = 8;

} // namespace

PosNewOrderOverlay::PosNewOrderOverlay(PosOrderSummaryEntity order, qint64 pendingCount, std::function<void()> onView,
                                       std::function<void()> onDismiss, QWidget *parent, Options options)
    : QWidget(parent)
    , m_order(std::move(order))
    , m_pendingCount(pendingCount)
    , m_onView(std::move(onView))
    , m_onDismiss(std::move(onDismiss))
    , m_hideTimer(options.makeTimer ? options.makeTimer() : std::make_unique<PosPollTimer>())
    , m_animation(new QVariantAnimation(this))
    , m_fade(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("newOrderToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setGraphicsEffect(m_fade);

    auto *row = new QHBoxLayout(this);
    // The layout margins include the shadow's room, so the contents keep their padding from the
    // painted card and not from the widget's edge.
    row->setContentsMargins(PosPadding::toast + kToastShadow);
    row->setSpacing(PosSpace::regular);
    auto *bell = new PosIconView(PosIcons::notificationsActive, 22, posRoleColor(PosColorRole::accent), this);
    bell->setBadge(40, posRoleColor(PosColorRole::accent, 0.12), PosRadius::tile);
    row->addWidget(bell, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    m_title = new PosElidedLabel(QString(), 1, this);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(PosTextSize::emphasis);
    m_title->setFont(titleFont);
    m_detail = new PosElidedLabel(QString(), 1, this);
    QFont detailFont = font();
    detailFont.setPixelSize(PosTextSize::body);
    m_detail->setFont(detailFont);
    setPosRole(m_detail, PosRoles::mutedText);
    m_count = new PosElidedLabel(QString(), 1, this);
    QFont countFont = detailFont;
    countFont.setBold(true);
    m_count->setFont(countFont);
    setPosRole(m_count, PosRoles::accentText);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addWidget(m_count);
    row->addLayout(texts, 1);

    m_close = PosKit::iconButton(PosIcons::close, posRoleColor(PosColorRole::mutedText), 20, QString(), this);
    m_close->setObjectName(QStringLiteral("newOrderToastClose"));
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, [this] { hideToast(); });

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // At least 1 ms: with a duration of 0 the current time would be 0 even after arrival, and
    // hideToast() would take the toast for one already out of sight.
    m_animation->setDuration(std::max(1, options.slideMs));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        // The end of the forward run is only the arrival. An opened toast has its dismiss action
        // run by open(), so it must not run here a second time.
        if (m_animation->direction() != QAbstractAnimation::Backward || m_opened)
            return;
        // Out of sight: the alert is over.
        if (isVisible() && m_onDismiss)
            m_onDismiss();
    });

    connect(m_hideTimer.get(), &PosPollTimer::timeout, this, [this] {
        if (isVisible())
            hideToast();
    });

    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    // Puts the toast at its starting point, fully transparent, before the animation's first step.
    applyProgress(0.0);
    m_animation->start();
    // The time counts from construction, so it includes the slide: by default 420 of the 14,000 ms
    // pass while the toast is still coming in.
    m_hideTimer->start(std::chrono::milliseconds(options.hideAfterMs));
}

// The animation is a child object, deleted by the base class only after this class's own members
// are gone, so it is stopped while they still exist.
PosNewOrderOverlay::~PosNewOrderOverlay()
{
    m_hideTimer->stop();
    m_animation->stop();
}

void PosNewOrderOverlay::setOrder(PosOrderSummaryEntity order, qint64 pendingCount)
{
    m_order = std::move(order);
    m_pendingCount = pendingCount;
    retranslate();
}

void PosNewOrderOverlay::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_title->setText(l10n.t(QStringLiteral("orders.orderTitle"),
                            {{QStringLiteral("id"), PosBidi::isolateLtr(QString::number(m_order.id().value_or(0)))}}));
    // An order with a figure no reader takes still comes in: the toast says so instead of its
    // phone and amount.
    const std::optional<PosAppOrderDetailView> view = AppOrderFormat::readableView(m_order);
    // The sentence wraps rather than lose its end.
    m_detail->setMaxLines(view ? 1 : 2);
    if (view)
        m_detail->setText(PosBidi::isolateLtr(view->phone) + QStringLiteral(" · ")
                          + AppOrderFormat::amountLabel(view->total, view->currency, layoutDirection()));
    else
        m_detail->setText(AppOrderFormat::unreadableText(l10n));
    m_count->setText(l10n.t(QStringLiteral("orders.newCountBanner"),
                            {{QStringLiteral("n"), PosBidi::isolateLtr(QString::number(m_pendingCount))}}));
    // The count includes the order named above, so for a single one the line would add nothing.
    PosKit::setShown(m_count, m_pendingCount > 1);
    m_close->setToolTip(l10n.t(QStringLiteral("orders.alertDismiss")));
    // New text can change the height, so the size is settled first. Placing it again keeps the
    // corner fixed, and since the progress is kept, a slide under way carries on.
    adjustSize();
    placeAt(m_topEnd);
}

QSize PosNewOrderOverlay::sizeHint() const
{
    // The width is fixed whatever the text: 300 for the card and 8 on either side for the shadow,
    // 316 in all.
    const int width = maxWidth + 2 * kToastShadow;
    // At its own width, so that a line that wraps there is counted.
    const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : QWidget::sizeHint().height();
    return QSize(width, height);
}

void PosNewOrderOverlay::placeAt(const QPoint &topEnd)
{
    // Remembered because animation steps and text changes place the toast again without being
    // given the point.
    m_topEnd = topEnd;
    applyProgress(m_progress);
}

void PosNewOrderOverlay::applyProgress(double progress)
{
    m_progress = progress;
    const double slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    const double fade = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress);
    const int w = width();
    // The end edge: right on a left-to-right page, left on a right-to-left one.
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const int restX = rtl ? m_topEnd.x() - kToastShadow : m_topEnd.x() - w + kToastShadow;
    // Always from the right, whatever the direction.
    const int x = restX + int(std::lround((1.0 - slide) * 1.15 * w));
    move(x, m_topEnd.y() - kToastShadow);
    m_fade->setOpacity(fade);
}

void PosNewOrderOverlay::hideToast()
{
    if (m_opened)
        return;
    // Standing still at time 0 means it has not started or has already slid out.
    if (m_animation->state() != QAbstractAnimation::Running && m_animation->currentTime() == 0)
        return;
    if (m_animation->state() == QAbstractAnimation::Running && m_animation->direction() == QAbstractAnimation::Backward)
        return;
    m_leaving = true;
    m_hideTimer->stop();
    // Turning a running animation round continues from its current time: closed 200 ms into the
    // entry, it takes 200 ms to go back. One that has already arrived is stopped and has to be
    // started again, which plays it from the end.
    m_animation->setDirection(QAbstractAnimation::Backward);
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

void PosNewOrderOverlay::open()
{
    if (m_opened || m_leaving)
        return;
    // Set before the actions run, so a second tap or a hide request during them does nothing.
    m_opened = true;
    m_hideTimer->stop();
    m_animation->stop();
    // The view action may delete the toast. The dismiss action is therefore copied to a local
    // beforehand, and the guarded pointer tells whether there is still a widget to hide.
    QPointer<PosNewOrderOverlay> self(this);
    const std::function<void()> onDismiss = m_onDismiss;
    if (m_onView)
        m_onView();
    if (onDismiss)
        onDismiss();
    // It leaves at once, without the slide.
    if (self)
        hide();
}

void PosNewOrderOverlay::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepted whatever the button, so a press on the toast does not reach the widget beneath it.
    event->accept();
}

void PosNewOrderOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs the left button both pressed and released on the toast; dragging off it before
    // letting go cancels.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The state and the event are finished with first, because open() may end with the toast
    // deleted.
    m_pressed = false;
    event->accept();
    if (tap)
        open();
}

void PosNewOrderOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kToastShadow, kToastShadow, -kToastShadow, -kToastShadow);
    // A soft shadow: a few widening, fading outlines below the card.
    painter.setPen(Qt::NoPen);
    // Alpha rises from 2 on the widest outline to 9 on the narrowest, and the +2 moves the shadow
    // down.
    for (int i = kToastShadow; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, int(10 - i)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), PosRadius::panel + i, PosRadius::panel + i);
    }
    // Painted last, so the card covers the inner part of the shadow outlines.
    painter.setBrush(posRoleColor(PosColorRole::surface));
    painter.setPen(QPen(posRoleColor(PosColorRole::accent, 0.55), 1.2));
    painter.drawRoundedRect(card, PosRadius::panel, PosRadius::panel);
}

#include "moc_pos_new_order_overlay.cpp"
