#pragma once

#include "theme/pos_color_role.h"

#include <QFont>

#include <optional>

class QLabel;

// The two text styles of the online-order views, in the interface font.
namespace AppOrdersUi {

struct TextStyle
{
    QFont font;
    PosColorRole color = PosColorRole::text;
    // Line height as a multiple of the font size.
    double lineHeight = 1.0;

    // Font and the text role of the colour on a label (the label's own font family stays).
    void applyTo(QLabel *label) const;
};

// Values: the weight and pixel size given, dark grey unless a colour is given; line height 1.3.
TextStyle valueStyle(QFont::Weight weight, int pixelSize, std::optional<PosColorRole> color = std::nullopt);
// Captions: bold, 12 px and grey unless told otherwise; line height 1.35.
TextStyle labelStyle(std::optional<int> fontSize = std::nullopt, std::optional<PosColorRole> textColor = std::nullopt);

} // namespace AppOrdersUi
