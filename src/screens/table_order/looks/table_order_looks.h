#pragma once

#include "theme/pos_typography.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"

#include <QColor>
#include <QString>

// The five flags of a toolbar button that decide its look.
struct TableOrderToolbarState
{
    bool enabled = true; // effectively enabled: `enabled` and a tap action
    bool primary = false;
    bool danger = false;
    bool kitchenAccent = false;
    bool active = false;
};

// The table-order screen's own looks: the cart's note field and line cards, the toolbar's
// segments. Every function depends only on its arguments.
class TableOrderLooks
{
public:
    TableOrderLooks() = delete;

    static PosFieldDecoration cartNoteDecoration(const QString &hint);
    static PosBoxLook cartLineCardDecoration(bool selected);

    static QColor toolbarSegmentColor(const TableOrderToolbarState &state);
    static PosTextStyle toolbarLabelStyle(const TableOrderToolbarState &state);
    // The icon colour that goes with the background.
    static QColor toolbarIconColor(const TableOrderToolbarState &state);
};
