/*
 * Turns the pointer positions of one press into a held table position. press() records where the
 * card was grabbed, move() waits for the threshold and then adds up the deltas, and
 * dropHeldPosition() hands the position back to the plan between drags. The held values are not
 * rounded along the way; snapTo() is a separate step.
 */
#include "screens/tables/floor_plan_drag.h"

#include "screens/tables/floor_plan_board.h"

#include <cmath>

int FloorPlanDrag::snapTo(int v, bool snapToGrid, int gridSize)
{
    if (!snapToGrid || gridSize < 8)
        return v;
    // With a grid of 48, 70 goes to 48 (1.46 rounds to 1) and 72 goes to 96 (1.5 rounds to 2).
    return int(std::lround(double(v) / gridSize)) * gridSize;
}

QString FloorPlanDrag::keyOf(int index, const PosFloorTableView &table)
{
    return QStringLiteral("tbl-%1-%2-%3")
        .arg(index)
        .arg(table.id() ? QString::number(*table.id()) : QStringLiteral("null"), table.label());
}

void FloorPlanDrag::press(int pointer, int index, const PosFloorTableView &table, const QPointF &areaPos,
                          const QPointF &chipTopLeft)
{
    *this = FloorPlanDrag();
    m_index = index;
    m_key = keyOf(index, table);
    m_pointer = pointer;
    m_downPosition = areaPos - chipTopLeft;
    m_last = areaPos;
}

FloorPlanDrag::Move FloorPlanDrag::move(int pointer, const QPointF &areaPos, const QPointF &chipTopLeft,
                                        const PosFloorTableView &table)
{
    if (m_pointer != pointer || m_index < 0)
        return Move::none;
    const QPointF delta = areaPos - m_last;
    // Updated before the threshold test, so the first shift covers only the movement since the
    // starting event.
    m_last = areaPos;
    if (!m_moved) {
        if (!m_downPosition)
            return Move::none;
        const QPointF fromDown = areaPos - (chipTopLeft + *m_downPosition);
        if (std::hypot(fromDown.x(), fromDown.y()) < 6)
            return Move::none;
        // The movement before the threshold is not applied.
        m_moved = true;
        m_dragging = true;
        m_x = table.posX();
        m_y = table.posY();
        return Move::started;
    }
    m_x = FloorPlanBoard::clampFinite(*m_x, -1e6, 1e6, 0) + delta.x();
    m_y = FloorPlanBoard::clampFinite(*m_y, -1e6, 1e6, 0) + delta.y();
    return Move::shifted;
}

void FloorPlanDrag::dropHeldPosition()
{
    // move() dereferences both values once m_moved is set, so a redraw during a drag must leave
    // them.
    if (m_dragging || m_moved)
        return;
    m_x.reset();
    m_y.reset();
}
