/*
 * Works out where each table's card lies and what it shows, so that painting and hit testing share
 * one result. layoutFor picks a phone grid or an absolute board that follows the plan's positions,
 * while editorLayout keeps the plan's own coordinates for dragging. Both append one chip per table
 * in list order, so an index into the chips is also an index into the tables. cardFor then turns a
 * table and its chip's unscaled size into colours, badge and text.
 */
#include "screens/tables/floor_plan_board.h"

#include "theme/pos_layout.h"
#include "util/pos_money_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FloorPlanBoard {

namespace {

constexpr double boardMargin = 16;
constexpr double gridGap = 8;
constexpr double gridAspect = 0.92;

} // namespace

double clampFinite(double value, double low, double high, double fallback)
{
    // NaN would pass through std::clamp unchanged, because comparisons with it are false. An
    // infinity also takes the fallback, not the nearer bound.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

double chipExtent(double value)
{
    return clampFinite(value, 48, 200, 48);
}

QRectF bounds(const QList<PosFloorTableView> &tables)
{
    if (tables.isEmpty())
        return QRectF(QPointF(0, 0), QPointF(480, 320));
    // Positions are held far inside the int range: the board is scrolled, never this big.
    constexpr double reach = 1e6;
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    // These start at 0, not at minus infinity, so the rectangle reaches the origin even when the
    // tables lie left of it or above it: one table at x -300, 100 wide, gives left -300 and right
    // 0.
    double right = 0;
    double bottom = 0;
    for (const PosFloorTableView &t : tables) {
        const double x = clampFinite(t.posX(), -reach, reach, 0);
        const double y = clampFinite(t.posY(), -reach, reach, 0);
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + chipExtent(t.width()));
        bottom = std::max(bottom, y + chipExtent(t.height()));
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double tableCornerRadius(const PosFloorTableView &table, bool homeMode)
{
    if (!table.cornerRadius())
        return homeMode ? 2 : 8;
    return clampFinite(*table.cornerRadius(), 0, 48, 0);
}

int gridColumns(double boxWidth)
{
    return std::clamp(boxWidth < 360 ? 3 : 4, 2, 5);
}

int Layout::hitTest(const QPointF &areaPoint) const
{
    const QPointF p = toBoard(areaPoint);
    // Later cards are painted over earlier ones, so the search runs backwards and its first hit is
    // the topmost card.
    for (qsizetype i = chips.size() - 1; i >= 0; --i)
        if (chips[i].contains(p))
            return int(i);
    return -1;
}

Layout layoutFor(const QList<PosFloorTableView> &tables, const QSizeF &box)
{
    const double availW = std::isfinite(box.width()) ? std::max(0.0, box.width()) : 1100;
    const double availH = std::isfinite(box.height()) ? std::max(0.0, box.height()) : 760;
    const PosLayout metrics(availW, availH);
    Layout out;
    if (metrics.isPhone()) {
        out.kind = Kind::grid;
        out.columns = gridColumns(availW);
        // A phone box 320 wide has 3 columns: less 16 for the sides and 16 between the columns,
        // 288 remain, or 96 per cell. The floor of 1 keeps cells from turning negative in a box
        // narrower than its gaps.
        const double cellW = std::max(1.0, (availW - 2 * gridGap - gridGap * (out.columns - 1)) / out.columns);
        const double cellH = cellW / gridAspect;
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const int row = int(i / out.columns);
            const int column = int(i % out.columns);
            out.chips.append(
                QRectF(gridGap + column * (cellW + gridGap), gridGap + row * (cellH + gridGap), cellW, cellH));
        }
        // Rounds up: 7 tables in 3 columns take (7 + 2) / 3 = 3 rows.
        const qsizetype rows = (tables.size() + out.columns - 1) / out.columns;
        const double height = rows == 0 ? 2 * gridGap : 2 * gridGap + rows * cellH + (rows - 1) * gridGap;
        out.board = QSizeF(availW, height);
        out.area = QSizeF(availW, std::max(availH, height));
        return out;
    }
    out.kind = Kind::absolute;
    const QRectF b = bounds(tables);
    const double w = std::max(b.right() - b.left() + 2 * boardMargin, 480.0);
    const double h = std::max(b.bottom() - b.top() + 2 * boardMargin, 320.0);
    out.board = QSizeF(w, h);
    // A large screen keeps full size and scrolls. Elsewhere the board is shrunk to fit: 1000 × 500
    // in a box of 800 × 600 gets min(0.8, 1.2) = 0.8. A board 2000 wide would need 0.4, is held to
    // 0.55 and scrolls at 1100 wide.
    out.scale = metrics.isLarge() ? 1.0 : std::clamp(std::min(availW / w, availH / h), 0.55, 1.0);
    const QSizeF scaled = out.board * out.scale;
    out.area = QSizeF(std::max(availW, scaled.width()), std::max(availH, scaled.height()));
    out.origin = QPointF((out.area.width() - scaled.width()) / 2, (out.area.height() - scaled.height()) / 2);
    // The same limit as in bounds(), so the leftmost chip lands exactly on the margin and none
    // gets a negative coordinate.
    constexpr double reach = 1e6;
    for (const PosFloorTableView &t : tables)
        out.chips.append(QRectF(clampFinite(t.posX(), -reach, reach, 0) - b.left() + boardMargin,
                                clampFinite(t.posY(), -reach, reach, 0) - b.top() + boardMargin,
                                chipExtent(t.width()), chipExtent(t.height())));
    return out;
}

Layout editorLayout(const QList<PosFloorTableView> &tables, const QSizeF &box, int held, std::optional<double> heldX,
                    std::optional<double> heldY)
{
    Layout editor;
    editor.kind = Kind::absolute;
    // Measured from the stored positions, not the held one, so the board keeps its size while a
    // table is dragged.
    const QRectF extent = bounds(tables);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const PosFloorTableView &t = tables[i];
        const bool isHeld = held == int(i);
        const double x = isHeld && heldX ? *heldX : t.posX();
        const double y = isHeld && heldY ? *heldY : t.posY();
        editor.chips.append(QRectF(clampFinite(x, 0, 5000, 0), clampFinite(y, 0, 5000, 0), chipExtent(t.width()),
                                   chipExtent(t.height())));
    }
    editor.board = QSizeF(extent.right() + 120, extent.bottom() + 120);
    editor.area = QSizeF(std::max<double>(editor.board.width(), box.width()),
                         std::max<double>(editor.board.height(), box.height()));
    return editor;
}

QColor stateColor(const PosFloorTableView &table)
{
    // Waiting is tested first, so a table that is both waiting and open gets the waiting colour.
    if (table.awaitingAccept())
        return waitingColor;
    return table.isOpen() ? openColor : freeColor;
}

Card cardFor(const PosFloorTableView &table, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    Card card;
    card.compact = w < 110;
    card.color = stateColor(table);
    const bool busy = table.awaitingAccept() || table.isOpen();
    card.radius = std::max(tableCornerRadius(table, true), double(card.compact ? PosRadius::control : PosRadius::tile));
    card.elevation = busy ? 3 : 2;
    if (table.awaitingAccept()) {
        card.badge = Badge::qr;
    } else if (table.unprintedCount() > 0) {
        card.badge = Badge::unprinted;
        card.badgeText = QString::number(table.unprintedCount());
    }
    card.label = table.label();
    card.labelSize = card.compact ? std::min(0.26 * w, double(PosTextSize::regular))
                                  : std::min(0.32 * w, double(PosTextSize::titleLarge));
    // A free table shows no amount. A busy one needs a height of 54, or 44 when the card is
    // narrower than 110.
    card.showAmount = busy && h >= (card.compact ? 44 : 54);
    card.amount = PosMoneyText::grouped(table.total());
    card.amountSize = card.compact ? std::min(0.12 * w, double(PosTextSize::mini))
                                   : std::min(0.14 * w, double(PosTextSize::body));
    card.occupant = table.occupiedBy();
    card.showOccupant = !card.occupant.isEmpty() && h >= (card.compact ? 52 : 64);
    return card;
}

} // namespace FloorPlanBoard
