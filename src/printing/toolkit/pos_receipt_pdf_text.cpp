/*
 * Builds the text elements of a printed document from plain strings, styles and amounts. Outside
 * text mostly passes through laidText, which limits its length and keeps its runs whole, then gets
 * the receipt fonts from PosReceiptPdfFonts::apply and a direction from its characters. The
 * composite elements are rows of such texts with a fixed row direction, so the side each part
 * lands on does not depend on the language. No state is held here, but apply uses whatever the
 * font slots hold at the time of the call.
 */
#include "printing/toolkit/pos_receipt_pdf_text.h"

#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <cmath>

namespace {

// Text from outside (names, notes, labels) is cut to this many characters before it is laid out:
// no real one comes near it, and laying out megabytes would hold the print for seconds.
constexpr qsizetype kLongestText = 1000;

// The ellipsis counts towards the limit: of 1500 characters the first 999 are kept and U+2026
// makes 1000. A text of exactly 1000 is left uncut.
QString laidText(const QString &text)
{
    if (text.size() <= kLongestText)
        return PosReceiptFormat::keepRunsWhole(text);
    qsizetype cut = kLongestText - 1;
    // A cut here would part a surrogate pair and leave its high half alone at the end, so the
    // whole pair is dropped and 998 characters stay.
    if (text.at(cut).isLowSurrogate())
        --cut;
    return PosReceiptFormat::keepRunsWhole(text.left(cut) + QChar(0x2026));
}

} // namespace

bool PosReceiptPdfText::containsArabic(const QString &text)
{
    // One character in these ranges decides, so a mostly Latin name with a single Arabic letter is
    // set right to left. Testing single UTF-16 units is enough, as the ranges all lie below
    // U+FFFF.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF)
            || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

Qt::LayoutDirection PosReceiptPdfText::directionFor(const QString &text)
{
    return containsArabic(text) ? Qt::RightToLeft : Qt::LeftToRight;
}

PosPdfNode PosReceiptPdfText::text(const QString &text, const PosPdfTextStyle &style,
                                   std::optional<PosPdfAlign> textAlign)
{
    // Taken from the full text, before laidText shortens it.
    const Qt::LayoutDirection direction = directionFor(text);
    const PosPdfAlign align = textAlign.value_or(direction == Qt::RightToLeft ? PosPdfAlign::Right : PosPdfAlign::Left);
    return PosPdf::text(laidText(text), PosReceiptPdfFonts::apply(style), align, direction);
}

PosPdfNode PosReceiptPdfText::ltr(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align)
{
    return PosPdf::text(laidText(text), PosReceiptPdfFonts::apply(style), align, Qt::LeftToRight);
}

PosPdfNode PosReceiptPdfText::fitted(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align)
{
    return PosPdf::fittedText(laidText(text), PosReceiptPdfFonts::apply(style), align,
                              directionFor(text));
}

PosPdfNode PosReceiptPdfText::money(double amount, const PosPdfTextStyle &style, const QString &currencySymbol,
                                    bool symbolAsGiven)
{
    // The figure is formatted without its sign and the minus put in front afterwards, so the sign
    // is the first character of a left-to-right run and stays at the left of the digits.
    QString figure = PosReceiptFormat::formatAmount(std::abs(amount));
    if (amount < 0)
        figure.prepend(QLatin1Char('-'));
    return PosReceiptPdfText::amount(figure, style, currencySymbol, symbolAsGiven);
}

PosPdfNode PosReceiptPdfText::amount(const QString &figure, const PosPdfTextStyle &style, const QString &currencySymbol,
                                     bool symbolAsGiven)
{
    const QString symbol =
        symbolAsGiven ? currencySymbol.trimmed() : PosReceiptFormat::normalizeCurrencySymbol(currencySymbol);
    // Nothing to set beside the figure, so neither the gap nor the row is built.
    if (symbol.isEmpty())
        return ltr(figure, style, PosPdfAlign::Left);

    const PosPdfTextStyle applied = PosReceiptPdfFonts::apply(style);
    PosPdfRowOptions options;
    options.direction = Qt::LeftToRight;
    options.cross = PosPdfVAlign::Center;
    // Short of room, figure and sign get smaller as one.
    options.shrinkTogether = true;
    // Figure and symbol are separate texts in a left-to-right row: an Arabic symbol runs right to
    // left within itself but cannot move the figure from its left.
    return PosPdf::row({PosPdf::text(figure, applied, PosPdfAlign::Left, Qt::LeftToRight), PosPdf::gap(3, 0),
                        PosPdf::text(symbol, applied, PosPdfAlign::Left, directionFor(symbol))},
                       options);
}

PosPdfNode PosReceiptPdfText::note(const QString &text, double fontSize)
{
    PosPdfTextStyle style;
    style.fontSize = fontSize;
    return PosReceiptPdfText::text(text, style, PosPdfAlign::Right);
}

PosPdfNode PosReceiptPdfText::itemName(const QString &name, const PosPdfTextStyle &style, bool isHospitality,
                                       const QString &hospitalityLabel)
{
    const QString n = name.trimmed();
    const QString label = hospitalityLabel.trimmed();
    const PosPdfTextStyle applied = PosReceiptPdfFonts::apply(style);
    // A hospitality line without a label is set like an ordinary one.
    if (!isHospitality || label.isEmpty())
        return text(n, applied, PosPdfAlign::Right);

    // apply picks the font slot by weight, so it has to run again once the weight is bold;
    // otherwise the label would keep the family chosen for the name's weight.
    const PosPdfTextStyle boldStyle = PosReceiptPdfFonts::apply(applied.withWeight(QFont::Bold));
    const PosPdfNode labelNode = PosPdf::text(label, boldStyle, PosPdfAlign::Right, Qt::RightToLeft);
    // With an empty name the label stands alone, without the gap that would push it from the edge.
    PosPdfNode content = labelNode;
    if (!n.isEmpty()) {
        PosPdfRowOptions options;
        options.direction = Qt::RightToLeft;
        options.cross = PosPdfVAlign::Center;
        content = PosPdf::row({PosPdf::text(laidText(n), applied, PosPdfAlign::Right, directionFor(n)),
                               PosPdf::gap(4, 0), labelNode},
                              options);
    }
    // The box takes the full width so that the alignment has room to push the content to the right
    // edge.
    PosPdfBoxOptions place;
    place.fullWidth = true;
    place.align = PosPdfAlign::Right;
    place.valign = PosPdfVAlign::Center;
    return PosPdf::box(content, place);
}

PosPdfNode PosReceiptPdfText::rtlLabelValue(PosPdfAlign align, const QString &label, const PosPdfTextStyle &style,
                                            const QString &value)
{
    const PosPdfTextStyle applied = PosReceiptPdfFonts::apply(style);
    const QString v = value.trimmed();
    std::vector<PosPdfNode> parts{
        PosPdf::text(laidText(label), applied, PosPdfAlign::Right, directionFor(label))};
    // A blank value adds no second text, and the label alone is placed at the alignment.
    if (!v.isEmpty())
        parts.push_back(PosPdf::text(laidText(v), applied, PosPdfAlign::Right, directionFor(v)));
    PosPdfRowOptions options;
    options.direction = Qt::RightToLeft;
    options.cross = PosPdfVAlign::Center;
    return PosPdf::align(PosPdf::row(std::move(parts), options), align);
}

PosPdfNode PosReceiptPdfText::totalAmountRow(double amount, const QString &label, const PosPdfTextStyle &style,
                                             const QString &currencySymbol, QMarginsF padding, bool symbolAsGiven)
{
    PosPdfRowOptions options;
    options.direction = Qt::LeftToRight;
    options.main = PosPdfMainAlign::SpaceBetween;
    options.cross = PosPdfVAlign::Center;
    options.fullWidth = true;
    // On paper too narrow for both, the label above its amount rather than both set tiny.
    options.stackWhenShort = true;
    // The row runs left to right, so the amount, given first, is at the left. The label is the
    // flexible part and gets the width the amount leaves.
    return PosPdf::padding(padding,
                           PosPdf::row({money(amount, style, currencySymbol, symbolAsGiven),
                                        PosPdf::flexible(text(label, style, PosPdfAlign::Right))},
                                       options));
}
