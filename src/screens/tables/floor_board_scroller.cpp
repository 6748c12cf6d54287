/*
 * Turns mouse and finger movement into scroll bar values, which are the one record of how far the
 * board is scrolled. The mouse path runs press, move, release and measures from the position at
 * the press; the finger path measures from the last position it was given. Setting a bar's value
 * clamps it to the range that setBoardSize gave, so that must run again whenever the board or the
 * viewport changes size.
 */
#include "screens/tables/floor_board_scroller.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <utility>

FloorBoardScroller::FloorBoardScroller(QAbstractScrollArea *area)
    : m_area(area)
{
}

QPointF FloorBoardScroller::offset() const
{
    return QPointF(m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value());
}

void FloorBoardScroller::setBoardSize(const QSizeF &board)
{
    const QSize view = m_area->viewport()->size();
    QScrollBar *h = m_area->horizontalScrollBar();
    QScrollBar *v = m_area->verticalScrollBar();
    // Rounded up so that a fractional last pixel can be reached: a board 1000.4 wide in an 800 px
    // view scrolls from 0 to 201. A board smaller than the view gets the range 0 to 0.
    h->setRange(0, std::max(0, int(std::ceil(board.width())) - view.width()));
    v->setRange(0, std::max(0, int(std::ceil(board.height())) - view.height()));
    h->setPageStep(view.width());
    v->setPageStep(view.height());
}

void FloorBoardScroller::ensureVisible(const QRectF &r)
{
    const QSize view = m_area->viewport()->size();
    QScrollBar *h = m_area->horizontalScrollBar();
    QScrollBar *v = m_area->verticalScrollBar();
    // With a view 800 wide at 0, a rectangle from 900 to 1000 scrolls to 950 - 400 = 550. One
    // wider than the view is centred on every call.
    if (r.left() < h->value() || r.right() > h->value() + view.width())
        h->setValue(int(std::lround(r.center().x() - view.width() / 2.0)));
    if (r.top() < v->value() || r.bottom() > v->value() + view.height())
        v->setValue(int(std::lround(r.center().y() - view.height() / 2.0)));
}

void FloorBoardScroller::press(const QPoint &pos)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPos = pos;
    m_pressScroll = QPoint(m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value());
}

void FloorBoardScroller::move(const QPoint &pos)
{
    if (!m_pressed)
        return;
    const QPoint delta = pos - m_pressPos;
    if (!m_dragging && delta.manhattanLength() >= QApplication::styleHints()->startDragDistance())
        m_dragging = true;
    if (m_dragging) {
        // Taken from the scroll at the press, not the current one, so repeated moves do not add
        // up.
        m_area->horizontalScrollBar()->setValue(m_pressScroll.x() - delta.x());
        m_area->verticalScrollBar()->setValue(m_pressScroll.y() - delta.y());
    }
}

bool FloorBoardScroller::release()
{
    m_pressed = false;
    return std::exchange(m_dragging, false);
}

void FloorBoardScroller::takeFinger(int finger, const QPointF &pos)
{
    m_finger = finger;
    m_fingerLast = pos;
}

void FloorBoardScroller::moveFinger(const QPointF &pos)
{
    const QPointF delta = pos - m_fingerLast;
    m_fingerLast = pos;
    QScrollBar *h = m_area->horizontalScrollBar();
    QScrollBar *v = m_area->verticalScrollBar();
    h->setValue(h->value() - int(std::lround(delta.x())));
    v->setValue(v->value() - int(std::lround(delta.y())));
}
