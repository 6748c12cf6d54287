/*
 * Paints a rounded, outlined box from a PosBoxLook, with a short cut for repaints that touch only
 * the inside.
 */
#include "widgets/pos_decorated_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

PosDecoratedBox::PosDecoratedBox(const PosBoxLook &look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
{
}

void PosDecoratedBox::setLook(const PosBoxLook &look)
{
    if (look == m_look)
        return;
    m_look = look;
    update();
}

void PosDecoratedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double w = m_look.borderWidth;
    // A child repainting away from the corners and the outline needs only the fill under it.
    const int inset = int(std::ceil(std::max(m_look.radius, w)));
    if (rect().adjusted(inset, inset, -inset, -inset).contains(event->rect())) {
        painter.fillRect(event->rect(), m_look.fill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The path runs along the middle of the pen, so an outline 2 wide is moved in by 1 and stays
    // whole inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), m_look.radius, m_look.radius);
    painter.fillPath(path, m_look.fill);
    // A pen of width 0 would still draw a one-pixel line.
    if (w > 0) {
        painter.setPen(QPen(m_look.borderColor, w));
        painter.drawPath(path);
    }
}

#include "moc_pos_decorated_box.cpp"
