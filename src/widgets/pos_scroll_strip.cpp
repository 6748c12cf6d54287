/*
 * Scrolls a row of controls sideways without a visible scroll bar and covers each end that hides
 * more with a chevron button. fit() decides whether the row overflows and reserves margins for the
 * signs; refreshSigns() then sizes and shows them. Scroll bar changes, resizes and the row's own
 * events lead back to these two. A click on a sign glides most of a viewport along, while a drag
 * on it moves the row directly and ends by bringing a cut control fully into view.
 */
#include "widgets/pos_scroll_strip.h"

#include "theme/pos_color_role.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Start and end follow the reading direction: on a right-to-left page the start sign is on the
// right.
PosScrollStrip::Sign::Sign(bool atStart, QWidget *parent)
    : QAbstractButton(parent)
    , m_atStart(atStart)
{
    setObjectName(atStart ? QStringLiteral("moreAtStart") : QStringLiteral("moreAtEnd"));
    setCursor(Qt::PointingHandCursor);
    // A tap scrolls the strip and leaves the focus where it was (a scanner types into a field).
    setFocusPolicy(Qt::NoFocus);
}

void PosScrollStrip::Sign::mousePressEvent(QMouseEvent *event)
{
    m_dragged = false;
    // Measured on the screen, because refreshSigns() may resize or move the sign while the row
    // scrolls under the finger, and local positions would jump with it.
    m_pressX = event->globalPosition().x();
    auto *strip = qobject_cast<PosScrollStrip *>(parentWidget());
    // Each move is computed from this value, so rounding does not add up over a drag.
    m_pressValue = strip ? strip->horizontalScrollBar()->value() : 0;
    QAbstractButton::mousePressEvent(event);
}

void PosScrollStrip::Sign::mouseMoveEvent(QMouseEvent *event)
{
    auto *strip = qobject_cast<PosScrollStrip *>(parentWidget());
    const double moved = event->globalPosition().x() - m_pressX;
    // Once the drag distance has been passed, m_dragged keeps the drag going even if the finger
    // returns close to where it was pressed.
    if (strip && (event->buttons() & Qt::LeftButton)
        && (m_dragged || std::abs(moved) >= QApplication::startDragDistance())) {
        // The row follows the finger: on a right-to-left page the bar's value grows leftward.
        m_dragged = true;
        setDown(false);
        const int along = int(std::lround(moved));
        // On a left-to-right page, 30 pixels to the left give -30 and raise the value by 30.
        strip->horizontalScrollBar()->setValue(m_pressValue + (isRightToLeft() ? along : -along));
        event->accept();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void PosScrollStrip::Sign::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class does not see the release after a drag, so no click is emitted and the strip
    // does not page as well.
    if (m_dragged) {
        m_dragged = false;
        setDown(false);
        event->accept();
        // The value counts from the start of the row in both directions, so a lower one than at
        // the press means the row was moved toward its start.
        if (auto *strip = qobject_cast<PosScrollStrip *>(parentWidget()))
            strip->wholeToward(strip->horizontalScrollBar()->value() < m_pressValue);
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

QSize PosScrollStrip::Sign::sizeHint() const
{
    return {signWidth, 24};
}

void PosScrollStrip::Sign::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::surface));
    // The line between the chevron and the row, on the row's side.
    const bool rowOnRight = m_atStart != isRightToLeft();
    // The row lies to the right of the start sign on a left-to-right page and of the end sign on a
    // right-to-left one.
    painter.fillRect(QRect(rowOnRight ? width() - 1 : 0, 0, 1, height()), posRoleColor(PosColorRole::line));
    // The chevron points the way the hidden controls lie: outward, at the outer edge of a sign
    // widened over a cut control.
    const bool pointsLeft = rowOnRight;
    const QRectF outer(pointsLeft ? 0 : width() - signWidth, 0, signWidth, height());
    PosIcons::paint(painter, outer, pointsLeft ? PosIcons::chevronLeft : PosIcons::chevronRight,
                    isDown() ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::text), 22);
}

PosScrollStrip::PosScrollStrip(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The bar is hidden but still holds the position and range that the rest of the class works
    // with.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    posEnableFingerScroll(this);
    // The signs are children of the strip, not of the scrolled row, so they stay in place and can
    // lie over the viewport.
    m_start = new Sign(true, this);
    m_end = new Sign(false, this);
    m_glide = new QVariantAnimation(this);
    m_glide->setDuration(200);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });
    connect(m_start, &QAbstractButton::clicked, this, [this] { page(-1); });
    connect(m_end, &QAbstractButton::clicked, this, [this] { page(1); });
    QScrollBar *bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { refreshSigns(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { refreshSigns(); });
    fit();
}

// The scroll area takes ownership of the row and deletes the one before it. The row must not be
// null.
void PosScrollStrip::setRow(QWidget *row)
{
    setWidget(row);
    // Must follow setWidget(), which turns the background fill on.
    row->setAutoFillBackground(false);
    row->installEventFilter(this);
    fit();
}

bool PosScrollStrip::moreAtStart() const
{
    return m_overflows && horizontalScrollBar()->value() > horizontalScrollBar()->minimum();
}

bool PosScrollStrip::moreAtEnd() const
{
    return m_overflows && horizontalScrollBar()->value() < horizontalScrollBar()->maximum();
}

void PosScrollStrip::page(int pages)
{
    QScrollBar *bar = horizontalScrollBar();
    // A fifth of the view stays visible for orientation: a viewport of 400 moves by 320. The
    // minimum of 1 keeps a very narrow strip moving.
    const int step = std::max(1, int(viewport()->width() * 0.8));
    const int target = std::clamp(bar->value() + pages * step, bar->minimum(), bar->maximum());
    // A tap during a glide starts a new one from the position reached so far.
    m_glide->stop();
    m_glide->setStartValue(bar->value());
    m_glide->setEndValue(target);
    m_glide->start();
}

// Looks for the control cut by the edge on the given side and moves the row just far enough to
// show it whole. If none is cut, the shift stays 0 and the row rests where it is.
void PosScrollStrip::wholeToward(bool towardStart)
{
    if (!m_overflows || !widget())
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The start is the left edge on a left-to-right page and the right edge otherwise.
    const bool atLeft = towardStart != rtl;
    const QRect shown = viewport()->geometry();
    // How far the row moves rightward (negative: leftward) to show the control at that edge whole.
    int shift = 0;
    for (const QWidget *control : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden() || control->width() <= 0)
            continue;
        const QRect box(control->mapTo(this, QPoint()), control->size());
        // With the viewport starting at 40, a control from 10 to 89 gives a shift of 30, so the
        // value drops by 30 on a left-to-right page.
        if (atLeft && box.left() < shown.left() && box.right() >= shown.left())
            shift = shown.left() - box.left();
        else if (!atLeft && box.right() > shown.right() && box.left() <= shown.right())
            shift = shown.right() - box.right();
    }
    // On a right-to-left page the row moves rightward as the bar's value grows.
    QScrollBar *bar = horizontalScrollBar();
    // A running glide would overwrite the new value at its next step.
    m_glide->stop();
    bar->setValue(std::clamp(bar->value() + (rtl ? shift : -shift), bar->minimum(), bar->maximum()));
}

bool PosScrollStrip::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        fit();
    return QScrollArea::event(event);
}

bool PosScrollStrip::eventFilter(QObject *watched, QEvent *event)
{
    // The row gained or lost controls, or their captions changed width.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fit();
    // The row moved under the viewport (it scrolled) or took its new size: other controls are cut.
    else if (watched == widget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        refreshSigns();
    return QScrollArea::eventFilter(watched, event);
}

void PosScrollStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

void PosScrollStrip::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    // With nothing to scroll, the event is left to the parent, so a page around the strip can
    // scroll.
    if (bar->maximum() <= bar->minimum()) {
        event->ignore();
        return;
    }
    // Either way of the wheel moves the row along: down and right toward the end.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas are used as they are when the device sends them. Otherwise the angle is scaled:
    // a usual notch of 120 moves the row 80 pixels. The axis with the larger movement counts.
    const int along = !pixels.isNull() ? (std::abs(pixels.y()) >= std::abs(pixels.x()) ? pixels.y() : pixels.x())
                                       : (std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : angle.x()) * 2 / 3;
    m_glide->stop();
    bar->setValue(bar->value() - along);
    event->accept();
}

void PosScrollStrip::fit()
{
    const QWidget *row = widget();
    // Compared with the strip's full width, not the viewport's: the margins narrow the viewport,
    // so a row that just fits could otherwise count as overflowing once the signs were shown and
    // never lose them.
    const bool overflows = row && row->minimumSizeHint().width() > width();
    if (overflows != m_overflows) {
        // Set before the margins, since changing those resizes the viewport and can lead back into
        // this method, which must then find the state settled.
        m_overflows = overflows;
        const int side = overflows ? signWidth : 0;
        setViewportMargins(side, 0, side, 0);
    }
    refreshSigns();
}

// Widens each sign over the control cut at its edge, so that no half control shows beside it.
void PosScrollStrip::refreshSigns()
{
    // How far a control cut by the viewport's left or right edge reaches into it.
    const QRect shown = viewport()->geometry();
    int overLeft = 0;
    int overRight = 0;
    if (m_overflows && widget()) {
        for (const QWidget *control : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control->isHidden() || control->width() <= 0)
                continue;
            const QRect box(control->mapTo(this, QPoint()), control->size());
            // right() is the last pixel inside, hence the + 1: a viewport from 40 and a control
            // from 20 to 69 give 69 + 1 - 40 = 30.
            if (box.left() < shown.left() && box.right() >= shown.left())
                overLeft = std::max(overLeft, box.right() + 1 - shown.left());
            if (box.right() > shown.right() && box.left() <= shown.right())
                overRight = std::max(overRight, shown.right() + 1 - box.left());
        }
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The reaches were measured by left and right, while the signs are placed by start and end.
    const int overStart = rtl ? overRight : overLeft;
    const int overEnd = rtl ? overLeft : overRight;
    // The rectangles are written for left-to-right; visualRect() mirrors them on a right-to-left
    // page.
    m_start->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, signWidth + overStart, height())));
    m_end->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                          QRect(width() - signWidth - overEnd, 0, signWidth + overEnd, height())));
    m_start->setVisible(moreAtStart());
    m_end->setVisible(moreAtEnd());
    // A widened sign overlaps the viewport, its sibling, and must be above it to be seen and
    // tapped.
    m_start->raise();
    m_end->raise();
}

#include "moc_pos_scroll_strip.cpp"
