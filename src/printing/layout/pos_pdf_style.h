#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

// Horizontal placement on paper. Always visual: Left is the left edge whatever the text direction.
enum class PosPdfAlign { Left, Center, Right };
enum class PosPdfVAlign { Top, Center, Bottom };

// How much of the spare room goes before the content: 0, a half, or all of it.
constexpr double posPdfAlignFraction(PosPdfAlign align)
{
    return align == PosPdfAlign::Left ? 0.0 : align == PosPdfAlign::Center ? 0.5 : 1.0;
}
constexpr double posPdfAlignFraction(PosPdfVAlign align)
{
    return align == PosPdfVAlign::Top ? 0.0 : align == PosPdfVAlign::Center ? 0.5 : 1.0;
}

// How one piece of printed text looks. Sizes are points (the documents are laid out at 72 dpi).
struct PosPdfTextStyle
{
    double fontSize = 12;
    QFont::Weight weight = QFont::Normal;
    // The first family; empty leaves the choice to the font database.
    QString family;
    // Families asked for characters the first one lacks, in order.
    QStringList fallback;
    QColor color = Qt::black;

    bool isBold() const { return weight >= QFont::Bold; }
    QStringList families() const;
    // The font to lay out with: the family list (never NoFontMerging: characters missing from the
    // list would otherwise come from whatever the system has), unhinted.
    QFont font() const;

    PosPdfTextStyle withSize(double size) const;
    PosPdfTextStyle withWeight(QFont::Weight w) const;

    bool operator==(const PosPdfTextStyle &) const = default;
};
