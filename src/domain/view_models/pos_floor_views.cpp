/*
 * Derives changed table and floor views. Both copyWith methods copy the fields and overwrite the
 * ones set in the changes, so the source stays as it was, while withTable empties an expiring
 * floor into the result.
 */
#include "domain/view_models/pos_floor_table_view.h"
#include "domain/view_models/pos_floor_view.h"

PosFloorTableView PosFloorTableView::copyWith(const Changes &c) const
{
    Fields f = m_f;
    f.awaitingAccept = c.awaitingAccept.value_or(f.awaitingAccept);
    // The field is itself optional, so value_or would need a plain number to fall back on; this
    // test lets a table without a radius stay without one.
    if (c.cornerRadius)
        f.cornerRadius = c.cornerRadius;
    f.height = c.height.value_or(f.height);
    f.isOpen = c.isOpen.value_or(f.isOpen);
    f.itemsCount = c.itemsCount.value_or(f.itemsCount);
    f.label = c.label.value_or(f.label);
    f.posX = c.posX.value_or(f.posX);
    f.posY = c.posY.value_or(f.posY);
    f.total = c.total.value_or(f.total);
    f.unprintedCount = c.unprintedCount.value_or(f.unprintedCount);
    f.width = c.width.value_or(f.width);
    return PosFloorTableView(std::move(f));
}

PosFloorView PosFloorView::copyWith(const Changes &c) const
{
    Fields f = m_f;
    f.gridSize = c.gridSize.value_or(f.gridSize);
    f.name = c.name.value_or(f.name);
    f.showGrid = c.showGrid.value_or(f.showGrid);
    f.snapToGrid = c.snapToGrid.value_or(f.snapToGrid);
    if (c.tables)
        f.tables = *c.tables;
    return PosFloorView(std::move(f));
}

PosFloorView PosFloorView::withTable(qsizetype index, PosFloorTableView table) &&
{
    // Moving adds no second owner of the list, so the indexed write below need not detach it.
    Fields f = std::move(m_f);
    if (index >= 0 && index < f.tables.size())
        f.tables[index] = std::move(table);
    return PosFloorView(std::move(f));
}
