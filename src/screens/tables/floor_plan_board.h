#pragma once

#include "domain/view_models/pos_floor_table_view.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// What the home-mode boards of the floor plan draw, worked out without painting: which board a box
// gets, where each table's card lies and at what scale, and what each card shows. The canvas
// paints from this, and tests read it.
namespace FloorPlanBoard {

enum class Kind { grid, absolute };

// Server numbers become pixels here: anything not finite, or beyond these bounds, is held to them
// before it turns into an integer.
double clampFinite(double value, double low, double high, double fallback);

// A table's drawn width or height on the absolute board: 48 … 200.
double chipExtent(double value);

// The tables' bounding rectangle with each size held to 48 … 200; 0, 0, 480, 320 when empty.
QRectF bounds(const QList<PosFloorTableView> &tables);

// The radius to draw: 2 in home mode and 8 in the editor when the table has none, else its own
// held to 0 … 48.
double tableCornerRadius(const PosFloorTableView &table, bool homeMode);

struct Layout
{
    Kind kind = Kind::absolute;
    // The phone grid's column count (0 on the absolute board).
    int columns = 0;
    // The absolute board's scale about its top-left corner (1 on the grid).
    double scale = 1.0;
    // The board before scaling (W × H; the grid's content size).
    QSizeF board;
    // The scrolling area: at least the box, at least the scaled board.
    QSizeF area;
    // Where the scaled board's top-left corner lies in the area (it is centred there).
    QPointF origin;
    // Each table's card, in board coordinates before scaling, in list order.
    QList<QRectF> chips;

    // A point of the area mapped onto the board, and back.
    QPointF toBoard(const QPointF &areaPoint) const { return (areaPoint - origin) / scale; }
    QRectF toArea(const QRectF &boardRect) const
    {
        return QRectF(origin + boardRect.topLeft() * scale, boardRect.size() * scale);
    }
    // The index of the topmost card under an area point, or -1.
    int hitTest(const QPointF &areaPoint) const;
};

// The board for the box the canvas has (an unbounded side counts as 1100 × 760).
Layout layoutFor(const QList<PosFloorTableView> &tables, const QSizeF &box);
// The editor's board: the plan's own coordinates at scale 1, each table within 0 … 5000, the one at
// `held` (if any) drawn where a drag holds it; the area covers the board plus a margin and the box.
Layout editorLayout(const QList<PosFloorTableView> &tables, const QSizeF &box, int held = -1,
                    std::optional<double> heldX = {}, std::optional<double> heldY = {});
// The phone grid's column count for a box width: 4, or 3 below 360, held to 2 … 5.
int gridColumns(double boxWidth);

enum class Badge { none, qr, unprinted };

// The home-mode card of one table at a size.
struct Card
{
    QColor color;
    bool compact = false;
    double radius = PosRadius::tile;
    int elevation = 2;
    Badge badge = Badge::none;
    QString badgeText;
    QString label;
    double labelSize = PosTextSize::titleLarge;
    bool showAmount = false;
    QString amount;
    double amountSize = PosTextSize::body;
    bool showOccupant = false;
    QString occupant;

    bool operator==(const Card &) const = default;
};

inline const QColor waitingColor{0x25, 0x63, 0xEB};
inline const QColor openColor = posRoleColor(PosColorRole::accent);
inline const QColor freeColor{0x22, 0xA5, 0x5B};

QColor stateColor(const PosFloorTableView &table);
Card cardFor(const PosFloorTableView &table, const QSizeF &size);

} // namespace FloorPlanBoard
