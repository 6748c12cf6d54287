#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;

// The editor board's grid: a line every `size` pixels, in board coordinates.
namespace FloorBoardGrid {

// Below 8 px, where snapping stops too, no grid is drawn.
bool shows(bool showGrid, int size);
// Only the lines over the exposed part of the board.
void paint(QPainter &painter, const QRectF &exposed, const QSizeF &board, int size);

} // namespace FloorBoardGrid
