#include "widgets/pos_decorated_box.h"

#include <QPainter>
#include <QPainterPath>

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

void PosDecoratedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = m_look.borderWidth;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), m_look.radius, m_look.radius);
    painter.fillPath(path, m_look.fill);
    if (w > 0) {
        painter.setPen(QPen(m_look.borderColor, w));
        painter.drawPath(path);
    }
}
