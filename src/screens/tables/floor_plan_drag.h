#pragma once

#include "domain/view_models/pos_floor_table_view.h"

#include <QPointF>
#include <QString>

#include <optional>

// The drag of one table on the editor's board, followed for one pointer (the mouse is -1): a press
// on a table holds it, a move of 6 px from the press starts the drag (that first movement is not
// applied), later moves shift the table, and the release snaps it to the grid.
class FloorPlanDrag
{
public:
    // What a pointer's move did.
    enum class Move { none, started, shifted };

    // The nearest grid line (halves away from zero) when snapping with a grid of 8 or more, else v
    // unchanged.
    static int snapTo(int v, bool snapToGrid, int gridSize);
    // The drag's key of a table: a redraw with the same index, id and label keeps the drag.
    static QString keyOf(int index, const PosFloorTableView &table);

    // A pointer went down on the table at the index, whose card's corner is at chipTopLeft.
    void press(int pointer, int index, const PosFloorTableView &table, const QPointF &areaPos, const QPointF &chipTopLeft);
    // The followed pointer moved; `table` is the held table as the plan has it.
    Move move(int pointer, const QPointF &areaPos, const QPointF &chipTopLeft, const PosFloorTableView &table);

    bool follows(int pointer) const { return m_pointer == pointer; }
    bool mousePressed() const { return m_pointer == -1; }
    // The held table, or -1.
    int index() const { return m_index; }
    const QString &key() const { return m_key; }
    // Past the threshold.
    bool moved() const { return m_moved; }
    bool dragging() const { return m_dragging; }
    // Where the held table is drawn while the drag lasts; none where the plan's own value holds.
    std::optional<double> heldX() const { return m_x; }
    std::optional<double> heldY() const { return m_y; }
    bool holdsPosition() const { return m_index >= 0 && (m_x || m_y); }
    // The plan's own position again (a redraw while no drag is under way).
    void dropHeldPosition();

private:
    int m_index = -1;
    QString m_key;
    std::optional<double> m_x;
    std::optional<double> m_y;
    bool m_dragging = false;
    bool m_moved = false;
    std::optional<int> m_pointer;
    std::optional<QPointF> m_downPosition;
    QPointF m_last;
};
