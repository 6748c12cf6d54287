#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// A text style: only the attributes that are set take effect. Sizes are logical pixels before the
// interface text scale; height is a line-height factor for painters that lay text out themselves.
struct PosTextStyle
{
    std::optional<QColor> color = std::nullopt;
    std::optional<double> fontSize = std::nullopt;
    std::optional<QFont::Style> fontStyle = std::nullopt;
    std::optional<int> fontWeight = std::nullopt; // 100 … 900
    std::optional<double> height = std::nullopt;
    std::optional<double> letterSpacing = std::nullopt;
    QString fontFamily = {};

    // The base font with the set attributes applied; the size is multiplied by the text scale.
    QFont toFont(const QFont &base = QFont(), double textScale = 1.0) const;
    // The same as style-sheet declarations ("color: …; font-size: …px; …").
    QString toStyleSheet(double textScale = 1.0) const;
};

// A colour as style sheets write it.
QString posCssColor(const QColor &color);

// The interface font (Noto Kufi Arabic).
class PosTypography
{
public:
    static QString family();
    // The given attributes in the interface font.
    static PosTextStyle arabic(PosTextStyle attributes = {});
    // The given font with its family changed to the interface font.
    static QFont textTheme(const QFont &base);
};
