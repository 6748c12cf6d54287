/*
 * Paints one glyph in a square widget, on top of an optional filled badge. The setters store their
 * value and ask for a repaint; those that change an extent also fix the widget's size anew, so the
 * surrounding layout follows.
 */
#include "widgets/pos_icon_view.h"

#include "widgets/pos_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PosIconView::PosIconView(const QString &glyph, double glyphSize, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_glyphSize(glyphSize)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize();
}

// The role becomes a plain colour here, and only that colour is kept: a different one has to be
// set through setColor.
PosIconView::PosIconView(const QString &glyph, double glyphSize, PosColorRole color, QWidget *parent)
    : PosIconView(glyph, glyphSize, posRoleColor(color), parent)
{
}

void PosIconView::setBadge(double side, PosColorRole tint, double opacity, double radius)
{
    setBadge(side, posRoleColor(tint, opacity), radius);
}

void PosIconView::setBadge(double side, const QColor &fill, double radius)
{
    m_side = side;
    m_fill = fill;
    m_radius = radius;
    resize();
    update();
}

void PosIconView::setGlyph(const QString &glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void PosIconView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PosIconView::setGlyphSize(double glyphSize)
{
    m_glyphSize = glyphSize;
    resize();
    update();
}

void PosIconView::resize()
{
    // The larger extent wins and is rounded up so nothing is clipped: a glyph of 18.5 without a
    // badge gives 19, and one of 22 on a badge of 40 gives 40. sizeHint repeats this formula, so
    // the two must change together.
    const int side = int(std::ceil(std::max(m_side, m_glyphSize)));
    setFixedSize(side, side);
}

QSize PosIconView::sizeHint() const
{
    const int side = int(std::ceil(std::max(m_side, m_glyphSize)));
    return {side, side};
}

void PosIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_fill.alpha() > 0 && m_side > 0) {
        QPainterPath shape;
        const QRectF badge(box.center() - QPointF(m_side / 2, m_side / 2), QSizeF(m_side, m_side));
        // A negative radius asks for a circle, while 0 gives square corners.
        if (m_radius < 0)
            shape.addEllipse(badge);
        else
            shape.addRoundedRect(badge, m_radius, m_radius);
        painter.fillPath(shape, m_fill);
    }
    if (!m_glyph.isEmpty())
        PosIcons::paint(painter, box, m_glyph, m_color, m_glyphSize);
}

#include "moc_pos_icon_view.cpp"
