/*
 * Draws the lines of a square grid, limited to the exposed strip and to the board, in the
 * painter's own coordinates.
 */
#include "screens/tables/floor_board_grid.h"

#include "theme/pos_color_role.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FloorBoardGrid {

bool shows(bool showGrid, int size)
{
    return showGrid && size >= 8;
}

void paint(QPainter &painter, const QRectF &exposed, const QSizeF &board, int size)
{
    const double g = size;
    painter.save();
    painter.setPen(QPen(posRoleColor(PosColorRole::idleLine), 1));
    const double right = std::min(exposed.right(), board.width());
    const double bottom = std::min(exposed.bottom(), board.height());
    // Rounds down to a multiple of the step, so lines stay put whichever part is repainted: with
    // size 20 and an exposed left of 50, drawing starts at 40.
    for (double x = std::floor(std::max(0.0, exposed.left()) / g) * g; x < right; x += g)
        painter.drawLine(QPointF(x, exposed.top()), QPointF(x, bottom));
    for (double y = std::floor(std::max(0.0, exposed.top()) / g) * g; y < bottom; y += g)
        painter.drawLine(QPointF(exposed.left(), y), QPointF(right, y));
    painter.restore();
}

} // namespace FloorBoardGrid
