#pragma once

#include "printing/layout/pos_pdf_element.h"

#include <QMarginsF>
#include <QString>

#include <optional>

// Text elements of printed documents. Every element takes its direction from its content (right to
// left when it holds a character of the Arabic block) and its style through
// PosReceiptPdfFonts::apply. An amount with its sign, a date or a time is always an element of its
// own, so the bidi algorithm of a surrounding Arabic line cannot reorder it. Lines break only
// between words, and never inside a time with its mark or a figure with its currency sign
// (PosReceiptFormat::keepRunsWhole); a word longer than its room is set smaller.
class PosReceiptPdfText
{
public:
    // U+0600–06FF, U+0750–077F, U+08A0–08FF, U+FB50–FDFF, U+FE70–FEFF (Kurdish and Persian too).
    static bool containsArabic(const QString &text);
    static Qt::LayoutDirection directionFor(const QString &text);

    // Without an alignment: right when the text holds Arabic, else left.
    static PosPdfNode text(const QString &text, const PosPdfTextStyle &style,
                           std::optional<PosPdfAlign> textAlign = std::nullopt);
    // Always left to right.
    static PosPdfNode ltr(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align);
    // One line that is never broken, in smaller type where its room is short (a figure or a
    // heading in a narrow column); direction by content.
    static PosPdfNode fitted(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align);
    // The figure with its sign, 3 points, then the symbol in a run of its own (the dinar written as
    // its logical text "د.ع", right to left: ain at the left, dal at the right on paper). The
    // symbol is normalised first, unless `symbolAsGiven`: a receipt's symbol is already made fit for
    // its language, and "IQD" on an English receipt stays "IQD".
    static PosPdfNode money(double amount, const PosPdfTextStyle &style, const QString &currencySymbol,
                            bool symbolAsGiven = false);
    // The same for a figure already written (a number as the server sent it).
    static PosPdfNode amount(const QString &figure, const PosPdfTextStyle &style, const QString &currencySymbol,
                             bool symbolAsGiven = false);
    // Item notes and variant subtitles: normal weight, aligned right.
    static PosPdfNode note(const QString &text, double fontSize);
    // The name at the right and, on a hospitality line, the bold label to its left.
    static PosPdfNode itemName(const QString &name, const PosPdfTextStyle &style, bool isHospitality,
                               const QString &hospitalityLabel);
    // Label at the right, the (trimmed) value to its left, the pair placed at the alignment.
    static PosPdfNode rtlLabelValue(PosPdfAlign align, const QString &label, const PosPdfTextStyle &style,
                                    const QString &value);
    // The amount at the left, the label filling the rest aligned right, inside `padding`; where the
    // two do not fit side by side, the label above and the amount under it at the left.
    static PosPdfNode totalAmountRow(double amount, const QString &label, const PosPdfTextStyle &style,
                                     const QString &currencySymbol, QMarginsF padding = QMarginsF(0, 0, 0, 4),
                                     bool symbolAsGiven = false);
};
