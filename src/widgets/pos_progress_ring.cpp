/*
 * Draws a turning arc whose position comes from the elapsed time, not from a frame count, so late
 * repaints do not slow it. Showing the widget restarts the clock and the repaint timer; hiding it
 * stops the timer.
 */
#include "widgets/pos_progress_ring.h"

#include <QPainter>

#include <cmath>

PosProgressRing::PosProgressRing(double diameter, const QColor &color, double strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(color)
    , m_stroke(strokeWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Rounded up so that a fractional diameter still fits: 16.5 gives 17 pixels.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

PosProgressRing::PosProgressRing(double diameter, PosColorRole color, double strokeWidth, QWidget *parent)
    : PosProgressRing(diameter, posRoleColor(color), strokeWidth, parent)
{
}

void PosProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize PosProgressRing::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void PosProgressRing::showEvent(QShowEvent *event)
{
    m_clock.start();
    m_timer.start();
    QWidget::showEvent(event);
}

void PosProgressRing::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void PosProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on the path, so half the stroke lies outside it; the extra half pixel
    // leaves room for smoothed edges. A stroke of 2.5 gives 1.75.
    const double inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double t = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
    // One turn every 1.2 s; the arc breathes between a quarter and three quarters of the circle.
    const double start = std::fmod(t * 300.0, 360.0);
    const double span = 90.0 + 180.0 * (0.5 + 0.5 * std::sin(t * 3.0));
    // Angles are in sixteenths of a degree and positive ones run counter-clockwise, so the minus
    // signs turn the ring clockwise.
    painter.drawArc(box, int(-start * 16), int(-span * 16));
}

#include "moc_pos_progress_ring.cpp"
