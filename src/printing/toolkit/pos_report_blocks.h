#pragma once

#include "core/json.h"
#include "printing/layout/pos_pdf_element.h"
#include "printing/toolkit/pos_receipt_spacing.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string_view>

#include <vector>

class PosL10n;

// What the report documents share: the roll column, the period and meta blocks, total and balance
// lines, the currency texts, the quantity text and the divider. Titles and row labels on paper are
// fixed Arabic texts whatever the interface language. Numbers are read strictly: text where a
// number belongs, an amount beyond 10^15, a quantity beyond 2^53 or a count that is not whole
// raises PosJsonTypeError, and the report is not printed.
class PosReportBlocks
{
public:
    using Elements = std::vector<PosPdfNode>;

    // The style of report text: the size, normal or bold weight.
    static PosPdfTextStyle textStyle(double size, bool bold = false);

    // PosReceiptFormat::formatDateTime12 kept whole inside a line of either direction: the date in
    // its own left-to-right isolate, date and time in one isolate.
    static QString dateTime12(const QDateTime &moment);

    // One column that stretches every element over the full width, from the top.
    static PosPdfNode rollReportColumn(Elements elements);
    // A black rule 0.8 points thick across the width, centred in a band 16 points high.
    static PosPdfNode divider();

    // A gap of one unit, then one centred line per non-blank line of the text; nothing for a
    // blank text.
    static Elements periodHeaderLines(const QString &periodText, double fontSize = 9,
                                      const PosReceiptSpacing &spacing = PosReceiptSpacing());
    // The shift window of the summary (else its period), each "DD-MM-YYYY h:mm ص|م"; without a
    // summary, the lines of the server's "period_label".
    static QStringList reportShiftPeriodLines(const Json &report);
    // The shift period lines joined, else the server's label made readable in the interface
    // language (`l10n`, else the process-wide one).
    static QString reportPeriodLabel(const Json &report, const PosL10n *l10n = nullptr);
    static QString stripShiftLabelPrefix(const QString &line);
    static QString compactPeriodMeridiem(const QString &text);

    // Period lines in pairs (start at the right, end at the left), the shift statistics, then the
    // printed-at line.
    static Elements reportMetaBlock(const QString &printedAt, const QStringList &periodLines, const Json &summary,
                                    PosPdfAlign align, double fs);
    static PosPdfNode reportMetaPairRow(const QString &left, const QString &right, double fs);
    static Elements reportShiftStatsLines(const Json &summary, double fs);

    // `symbolAsGiven`: see PosReceiptPdfText::money.
    static PosPdfNode totalLine(const QString &label, const QString &symbol, double amount, double fontSize,
                                bool bold = false, const PosReceiptSpacing &spacing = PosReceiptSpacing(),
                                bool symbolAsGiven = false);
    static PosPdfNode balanceLine(const QString &label, const QString &symbol, const PosReceiptSpacing &spacing,
                                  double amount, double fontSize, bool bold = false);

    static QString reportCurrencySymbol(const Json &report);
    static QString reportBaseCurrencyLabel(const Json &report);
    // An amount as the server wrote it, without grouping: an integer as its digits, a real in its
    // shortest form with at least one decimal (1500, 1500.0, 1250.5); "0" when missing. Beyond
    // 10^15 it raises PosJsonTypeError.
    static QString plainNumber(const Json &map, std::string_view key);
    // A whole number when within 0.001 of one, else up to two decimals; no grouping.
    static QString fmtQtyPrint(double value);
};
