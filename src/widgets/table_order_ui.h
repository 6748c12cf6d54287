#pragma once

#include "theme/pos_layout.h"
#include "theme/pos_typography.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_styled_button.h"

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

// The five flags of a toolbar button that decide its look.
struct TableOrderToolbarState
{
    bool enabled = true; // effectively enabled: `enabled` and a tap action
    bool primary = false;
    bool danger = false;
    bool kitchenAccent = false;
    bool active = false;
};

// The sizes, colours and looks that the table-order screen and its dialogs share. Every function
// depends only on its arguments.
class TableOrderUi
{
public:
    TableOrderUi() = delete;

    static double dialogTitleFontSize(const PosLayout &layout);
    static double dialogQtyFontSize(const PosLayout &layout);
    static double dialogStepButtonSize(const PosLayout &layout);

    static PosButtonLook cartFilledBtn(const QColor &background);
    static PosButtonLook cartOutlinedBtn(const QColor &foreground, std::optional<QColor> border = std::nullopt);
    static PosFieldDecoration dialogFieldDecoration(const QString &label, std::optional<QColor> fillColor = std::nullopt,
                                                    const QString &helperText = QString());
    static PosFieldDecoration cartNoteDecoration(const QString &hint);
    static PosBoxLook cartLineCardDecoration(bool selected);

    static QColor toolbarSegmentColor(const TableOrderToolbarState &state);
    static PosTextStyle toolbarLabelStyle(const TableOrderToolbarState &state);
    // The icon colour that goes with the background.
    static QColor toolbarIconColor(const TableOrderToolbarState &state);

    // Phone, compact or desktop (medium and large alike): 0, 1 or 2.
    static int sizeIndex(const PosLayout &layout);
};
