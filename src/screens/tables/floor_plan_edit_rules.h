#pragma once

#include "domain/view_models/pos_floor_view.h"

#include <QList>
#include <QPointF>
#include <QString>

// The editor's rules for new floors and tables and for the values it writes. The editor writes
// only these clamped values; a server value outside them stays until the user changes it.
class FloorPlanEditRules
{
public:
    static constexpr int minTableSize = 48;
    static constexpr int maxTableSize = 200;
    static constexpr int maxCornerRadius = 48;
    static constexpr int maxPosition = 5000;
    static constexpr int unsnappedNudge = 8;
    static constexpr int minBoardGrid = 4;
    static constexpr int maxBoardGrid = 400;

    // The grid the board draws, snaps, places and nudges by: a floor's grid (any value from a
    // server) held to 4..400, so that what is placed lands on the grid that is drawn.
    static int boardGrid(qint64 gridSize);

    // The prefix followed by the smallest positive number that no label of the floor (trimmed,
    // the prefix in either case, then digits only) already uses.
    static QString nextTableLabel(const QList<PosFloorTableView> &tables, const QString &prefix);
    // Rows of eight from the top-left corner, one board grid cell plus 8 apart.
    static QPointF newTablePosition(int existing, qint64 gridSize);
    static PosFloorTableView newTable(const QString &label, const QPointF &position);
    static PosFloorView newFloor(const QString &name, const QString &section);

    static int clampSize(int value);
    static int clampCornerRadius(int value);
    static int clampPosition(qint64 value);
    // A stored real cut to an integer, non-finite or huge values held to the board first.
    static qint64 truncated(double value);
    // The step of a nudge: the board grid when snapping, else 8.
    static int nudgeStep(const PosFloorView &floor);
    static PosFloorTableView nudged(const PosFloorTableView &table, int dx, int dy, int step);
};
