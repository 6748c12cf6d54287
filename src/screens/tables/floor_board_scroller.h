#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QAbstractScrollArea;

// Scrolls a board inside its area: the ranges from the board's size, a rectangle brought into
// view, and dragging the board about with the mouse past the drag distance, or with one finger
// that went down off the tables. A press that never passed the distance stays a tap.
class FloorBoardScroller
{
public:
    explicit FloorBoardScroller(QAbstractScrollArea *area);

    // How far the board is scrolled: board coordinates of the viewport's corner.
    QPointF offset() const;
    void setBoardSize(const QSizeF &board);
    // Centres a rectangle of the board on an axis where it is not wholly in view.
    void ensureVisible(const QRectF &rect);

    // The mouse.
    void press(const QPoint &pos);
    bool pressed() const { return m_pressed; }
    void move(const QPoint &pos);
    // Ends the press; true when it scrolled (and so is no tap).
    bool release();

    // The finger that scrolls, by its touch id.
    bool hasFinger() const { return m_finger.has_value(); }
    bool follows(int finger) const { return m_finger == finger; }
    void takeFinger(int finger, const QPointF &pos);
    void moveFinger(const QPointF &pos);
    void dropFinger() { m_finger.reset(); }

private:
    QAbstractScrollArea *m_area;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressScroll;
    std::optional<int> m_finger;
    QPointF m_fingerLast;
};
