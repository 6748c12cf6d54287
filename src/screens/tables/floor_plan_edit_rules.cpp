/*
 * Works out labels, positions and sizes for the floor plan editor as pure functions: they keep no
 * state, and results come back as new values. Positions pass through clampPosition() and grid
 * sizes through boardGrid(), so placing and nudging share the same limits and the same cell size.
 */
#include "screens/tables/floor_plan_edit_rules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

QString FloorPlanEditRules::nextTableLabel(const QList<PosFloorTableView> &tables, const QString &prefix)
{
    // The prefix is escaped so that a character such as a dot or a bracket in it matches only
    // itself.
    const QRegularExpression pattern(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(prefix)),
                                     QRegularExpression::CaseInsensitiveOption);
    QSet<qint64> used;
    for (const PosFloorTableView &table : tables) {
        const QRegularExpressionMatch match = pattern.match(table.label().trimmed());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 number = match.captured(1).toLongLong(&ok);
        // A number too large for an integer is no number of ours.
        if (ok && number >= 1 && number <= std::numeric_limits<int>::max())
            used.insert(number);
    }
    // Gaps are filled first: A1, a2 and A4 give A3. A label such as A03 counts as 3.
    qint64 next = 1;
    while (used.contains(next))
        ++next;
    return prefix + QString::number(next);
}

int FloorPlanEditRules::boardGrid(qint64 gridSize)
{
    return int(std::clamp<qint64>(gridSize, minBoardGrid, maxBoardGrid));
}

QPointF FloorPlanEditRules::newTablePosition(int existing, qint64 gridSize)
{
    // The grid the board draws, and the count held to the board before any arithmetic; the board
    // ends at maxPosition anyway.
    const qint64 cell = boardGrid(gridSize) + 8;
    // With 9 tables and a grid of 48 the cell is 56, so column 1 and row 1 give the position 72,
    // 72.
    const qint64 n = std::clamp(existing, 0, maxPosition);
    return {double(clampPosition((n % 8) * cell + 16)), double(clampPosition((n / 8) * cell + 16))};
}

PosFloorTableView FloorPlanEditRules::newTable(const QString &label, const QPointF &position)
{
    PosFloorTableView::Fields fields;
    fields.label = label;
    fields.posX = position.x();
    fields.posY = position.y();
    fields.width = 100;
    fields.height = 100;
    fields.cornerRadius = 2;
    return PosFloorTableView(std::move(fields));
}

PosFloorView FloorPlanEditRules::newFloor(const QString &name, const QString &section)
{
    PosFloorView::Fields fields;
    fields.name = name;
    fields.section = section;
    fields.showGrid = true;
    fields.snapToGrid = true;
    fields.gridSize = 48;
    fields.planColor = QStringLiteral("white");
    return PosFloorView(std::move(fields));
}

int FloorPlanEditRules::clampSize(int value)
{
    return std::clamp(value, minTableSize, maxTableSize);
}

int FloorPlanEditRules::clampCornerRadius(int value)
{
    return std::clamp(value, 0, maxCornerRadius);
}

int FloorPlanEditRules::clampPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, maxPosition));
}

qint64 FloorPlanEditRules::truncated(double value)
{
    // NaN would pass through std::clamp unchanged and make the cast undefined, so it is caught
    // first. Infinity becomes 0 as well, not the nearer limit.
    if (!std::isfinite(value))
        return 0;
    // Far beyond the board either way; keeps the cast defined.
    return qint64(std::clamp(value, -1.0e9, 1.0e9));
}

int FloorPlanEditRules::nudgeStep(const PosFloorView &floor)
{
    if (!floor.snapToGrid())
        return unsnappedNudge;
    return boardGrid(floor.gridSize());
}

PosFloorTableView FloorPlanEditRules::nudged(const PosFloorTableView &table, int dx, int dy, int step)
{
    // The product is widened to 64 bits before it is clamped. The fraction of the stored position
    // is dropped and the step added to the rest, so 100.7 nudged by 48 becomes 148, not a grid
    // line. The axis that does not move is truncated and clamped too.
    const qint64 x = truncated(table.posX()) + qint64(dx) * step;
    const qint64 y = truncated(table.posY()) + qint64(dy) * step;
    return table.copyWith({.posX = double(clampPosition(x)), .posY = double(clampPosition(y))});
}
