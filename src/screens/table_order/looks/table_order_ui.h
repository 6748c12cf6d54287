#pragma once

#include "theme/pos_layout.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_styled_button.h"

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

// The sizes and looks the overlay dialogs share: title and quantity type, step buttons, the
// dialog field and the action buttons, by window size. Every function depends only on its
// arguments.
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

    // Phone, compact or desktop (medium and large alike): 0, 1 or 2.
    static int sizeIndex(const PosLayout &layout);
};
