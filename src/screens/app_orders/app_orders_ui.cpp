/*
 * Builds text styles from the application font and puts a style on a label, size and weight
 * through its font and the colour through a role.
 */
#include "screens/app_orders/app_orders_ui.h"

#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"

#include <QApplication>
#include <QLabel>

void AppOrdersUi::TextStyle::applyTo(QLabel *label) const
{
    // Only size and weight are replaced, and lineHeight is not applied here. The style's font
    // needs a pixel size: one sized in points reports -1, which setPixelSize() refuses.
    QFont f = label->font();
    f.setPixelSize(font.pixelSize());
    f.setWeight(font.weight());
    label->setFont(f);
    PosKit::setRole(label, posTextRole(color));
}

AppOrdersUi::TextStyle AppOrdersUi::valueStyle(QFont::Weight weight, int pixelSize, std::optional<PosColorRole> color)
{
    TextStyle style;
    style.font = QApplication::font();
    style.font.setWeight(weight);
    style.font.setPixelSize(pixelSize);
    style.color = color.value_or(PosColorRole::text);
    style.lineHeight = 1.3;
    return style;
}

AppOrdersUi::TextStyle AppOrdersUi::labelStyle(std::optional<int> fontSize, std::optional<PosColorRole> textColor)
{
    TextStyle style;
    style.font = QApplication::font();
    style.font.setWeight(QFont::Bold);
    style.font.setPixelSize(fontSize.value_or(PosTextSize::caption));
    style.color = textColor.value_or(PosColorRole::mutedText);
    style.lineHeight = 1.35;
    return style;
}
