/*
 * Turns a set of optional text attributes into a QFont or into style-sheet declarations. Both ways
 * leave unset attributes out and compute the size with the same helper, so a given size and scale
 * come to the same pixels in either form.
 */
#include "theme/pos_typography.h"

#include "theme/pos_font_assets.h"

#include <QStringList>

#include <cmath>

namespace {

int scaledPixels(double size, double scale)
{
    // Rounded to the nearest pixel, so 13 at scale 1.15 (14.95) becomes 15. The floor of 1 matters
    // because QFont refuses a pixel size of zero or less.
    return std::max(1, int(std::lround(size * scale)));
}

} // namespace

QFont PosTextStyle::toFont(const QFont &base, double textScale) const
{
    QFont font = base;
    if (!fontFamily.isEmpty())
        font.setFamilies({fontFamily});
    if (fontSize)
        font.setPixelSize(scaledPixels(*fontSize, textScale));
    if (fontStyle)
        font.setStyle(*fontStyle);
    if (fontWeight)
        font.setWeight(QFont::Weight(*fontWeight));
    // The spacing is in pixels and, unlike the size, is not multiplied by the text scale.
    if (letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return font;
}

// The colour appears only in this form, and the letter spacing only in toFont.
QString PosTextStyle::toStyleSheet(double textScale) const
{
    QStringList parts;
    if (color)
        parts << QStringLiteral("color: %1;").arg(posCssColor(*color));
    if (!fontFamily.isEmpty())
        parts << QStringLiteral("font-family: \"%1\";").arg(fontFamily);
    if (fontSize)
        parts << QStringLiteral("font-size: %1px;").arg(scaledPixels(*fontSize, textScale));
    if (fontStyle)
        parts << QStringLiteral("font-style: %1;")
                     .arg(*fontStyle == QFont::StyleItalic    ? QStringLiteral("italic")
                          : *fontStyle == QFont::StyleOblique ? QStringLiteral("oblique")
                                                              : QStringLiteral("normal"));
    if (fontWeight)
        parts << QStringLiteral("font-weight: %1;").arg(*fontWeight);
    return parts.join(QLatin1Char(' '));
}

QString posCssColor(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // Alpha is written from 0 to 255 like the other channels.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString PosTypography::family()
{
    return PosFontAssets::kufiFamily;
}

PosTextStyle PosTypography::arabic(PosTextStyle attributes)
{
    attributes.fontFamily = family();
    return attributes;
}

QFont PosTypography::textTheme(const QFont &base)
{
    QFont font = base;
    font.setFamilies({family()});
    return font;
}
