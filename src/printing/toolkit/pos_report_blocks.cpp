/*
 * Builds the parts that printed reports share: period lines, the block of print time and shift
 * counts, total and balance rows, and the currency and number texts. Report JSON is read in two
 * ways: labels and periods through a tolerant reader, counts and amounts through a strict one.
 * Period text takes the path from reportShiftPeriodLines to reportMetaBlock or, joined into one
 * string, through reportPeriodLabel to periodHeaderLines, which splits it again. Styles made here
 * carry only size and weight; PosReceiptPdfText adds the fonts and the ink.
 */
#include "printing/toolkit/pos_report_blocks.h"

#include "core/pos_json_reader.h"
#include "domain/mappers/pos_mapper_support.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_report_format.h"
#include "domain/services/shift_time_math.h"
#include "l10n/pos_bidi_isolate.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kReportAm = QStringLiteral("ص");
const QString kReportPm = QStringLiteral("م");

} // namespace

PosPdfTextStyle PosReportBlocks::textStyle(double size, bool bold)
{
    PosPdfTextStyle style;
    style.fontSize = size;
    style.weight = bold ? QFont::Bold : QFont::Normal;
    return style;
}

// The inner isolate keeps the digits and separators of the date in order; the outer one makes date
// and time move as one piece inside an Arabic line.
QString PosReportBlocks::dateTime12(const QDateTime &moment)
{
    const auto [date, time] = PosReceiptFormat::dateTimeParts12(moment);
    return PosBidi::isolate(PosBidi::isolateLtr(date) + QLatin1Char(' ') + time);
}

PosPdfNode PosReportBlocks::rollReportColumn(Elements elements)
{
    return PosPdf::column(std::move(elements), PosPdfCrossAlign::Stretch);
}

PosPdfNode PosReportBlocks::divider()
{
    return PosPdf::divider(0.8, 16, Qt::black);
}

// Blank lines are dropped before anything is built, so a text of blanks gives no element at all,
// not even the leading gap. "A", a blank line and "B" give three elements: the gap and two centred
// lines.
PosReportBlocks::Elements PosReportBlocks::periodHeaderLines(const QString &periodText, double fontSize,
                                                             const PosReceiptSpacing &spacing)
{
    QStringList lines;
    for (const QString &raw : periodText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return {};
    Elements out{spacing.v()};
    for (const QString &line : lines)
        out.push_back(PosReceiptPdfText::text(line, textStyle(fontSize), PosPdfAlign::Center));
    return out;
}

// Finds the start and end of the period, in that order, as reportMetaBlock expects. A summary
// object settles the matter: its shift times are tried first, then its period times, and
// period_label is not read even when both give nothing. Without a summary, period_label is read as
// several lines, as a shift range, or as one line.
QStringList PosReportBlocks::reportShiftPeriodLines(const Json &report)
{
    // Only the morning and evening marks of the labels reach these lines.
    const PosDateFormatLabels labels = PosDateFormatLabels().copyWith(kReportAm, kReportPm);
    const PosJsonReader r = PosJsonReader::tolerant(report);
    if (const Json *summary = r.object("summary")) {
        const PosJsonReader s = PosJsonReader::tolerant(*summary);
        const QStringList shift =
            PosDateFormatCore::formatShiftWindowLines(s.text("shift_start"), s.text("shift_end"), labels, false);
        if (!shift.isEmpty())
            return shift;
        return PosDateFormatCore::formatShiftWindowLines(s.text("period_start"), s.text("period_end"), labels, false);
    }

    const QString label = r.text("period_label", QString()).trimmed();
    // Each line loses its label and has its day-half word shortened; a line with nothing left is
    // dropped.
    if (label.contains(QLatin1Char('\n'))) {
        QStringList out;
        for (const QString &line : label.split(QLatin1Char('\n'))) {
            const QString cleaned = compactPeriodMeridiem(stripShiftLabelPrefix(line).trimmed());
            if (!cleaned.isEmpty())
                out << cleaned;
        }
        return out;
    }
    // The first group is lazy, so the text splits at the earliest em dash, en dash or hyphen that
    // has something on both sides: "وردية: 09:00 - 17:00" gives "09:00" and "17:00".
    static const QRegularExpression shiftPattern(QStringLiteral("^وردية:\\s*(.+?)\\s*[\\x{2014}\\x{2013}-]\\s*(.+)$"));
    const QRegularExpressionMatch m = shiftPattern.match(label);
    if (m.hasMatch())
        return {ShiftTimeMath::to12Arabic(m.captured(1).trimmed(), kReportAm, kReportPm),
                ShiftTimeMath::to12Arabic(m.captured(2).trimmed(), kReportAm, kReportPm)};
    // A label that is no shift range still makes one line, so the result is empty only when
    // nothing remains after cleaning.
    const QString single = compactPeriodMeridiem(stripShiftLabelPrefix(label).trimmed());
    return single.isEmpty() ? QStringList() : QStringList{single};
}

// The API label is formatted only when no period lines were found: the summary gave none, or the
// label was blank once cleaned. The language labels from l10n matter only on that path.
QString PosReportBlocks::reportPeriodLabel(const Json &report, const PosL10n *l10n)
{
    const QStringList lines = reportShiftPeriodLines(report);
    if (!lines.isEmpty())
        return lines.join(QLatin1Char('\n'));
    const QString label = PosJsonReader::tolerant(report).text("period_label", QString()).trimmed();
    return PosDateFormatCore::formatPeriodLabelFromApi(label, PosReportFormat::labels(l10n));
}

// Removes a leading "shift start" or "shift end" label in Arabic, Kurdish, English or Turkish. The
// colon is required and the match is tied to the start, so "Shift start: 09:00" becomes "09:00"
// while the same words further inside a line stay.
QString PosReportBlocks::stripShiftLabelPrefix(const QString &line)
{
    struct Prefix
    {
        const char *text;
        bool anyCase;
    };
    static const Prefix prefixes[] = {{"بداية الوردية", false},      {"نهاية الوردية", false},
                                      {"دەستپێکی شێفت", false},      {"کۆتایی شێفت", false},
                                      {"Shift start", true},          {"Shift end", true},
                                      {"Vardiya başlangıcı", true},   {"Vardiya bitişi", true}};
    // Compiled once, on the first call. The labels are escaped, so they match literally.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const Prefix &p : prefixes) {
            QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
            if (p.anyCase)
                options |= QRegularExpression::CaseInsensitiveOption;
            list.emplace_back(QStringLiteral("^") + QRegularExpression::escape(QString::fromUtf8(p.text))
                                  + QStringLiteral("\\s*:\\s*"),
                              options);
        }
        return list;
    }();
    QString out = line;
    for (const QRegularExpression &pattern : patterns)
        out.remove(pattern);
    return out;
}

// Longer spellings go before the shorter ones they begin with. Were "مساء" replaced first, "مساءً"
// would become the mark followed by a stray vowel sign.
QString PosReportBlocks::compactPeriodMeridiem(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("صباحاً"), kReportAm);
    out.replace(QStringLiteral("صباحا"), kReportAm);
    out.replace(QStringLiteral("مساءً"), kReportPm);
    out.replace(QStringLiteral("مساءاً"), kReportPm);
    out.replace(QStringLiteral("مساءا"), kReportPm);
    out.replace(QStringLiteral("مساء"), kReportPm);
    return out;
}

// Sets the period lines in pairs, then the shift counts, then the print time. Three period lines
// give one pair row and one line of its own at the given alignment.
PosReportBlocks::Elements PosReportBlocks::reportMetaBlock(const QString &printedAt, const QStringList &periodLines,
                                                           const Json &summary, PosPdfAlign align, double fs)
{
    Elements out;
    for (qsizetype i = 0; i < periodLines.size(); i += 2) {
        // The earlier line goes to the right and the later to the left, so a right-to-left reader
        // meets the start before the end.
        if (i + 1 < periodLines.size())
            out.push_back(reportMetaPairRow(periodLines.at(i + 1), periodLines.at(i), fs));
        else
            out.push_back(PosReceiptPdfText::text(periodLines.at(i), textStyle(fs - 3), align));
    }
    for (PosPdfNode &line : reportShiftStatsLines(summary, fs))
        out.push_back(std::move(line));
    out.push_back(PosReceiptPdfText::text(printedAt, textStyle(fs - 3), align));
    return out;
}

PosPdfNode PosReportBlocks::reportMetaPairRow(const QString &left, const QString &right, double fs)
{
    const PosPdfTextStyle style = textStyle(fs - 3);
    PosPdfRowOptions options;
    // Fixed left to right, so the parameters left and right mean the sides of the paper whatever
    // the language of the texts.
    options.direction = Qt::LeftToRight;
    options.cross = PosPdfVAlign::Center;
    options.fullWidth = true;
    return PosPdf::padding(QMarginsF(0, 0, 0, 2),
                           PosPdf::row({PosPdf::flexible(PosReceiptPdfText::text(left, style, PosPdfAlign::Center)),
                                        PosPdf::flexible(PosReceiptPdfText::text(right, style, PosPdfAlign::Center))},
                                       options));
}

// Tests whether a count is there, not its size, so a count of 0 still gets its text. Two counts
// share a row with tables at the right; a single one is centred; with neither, nothing is added.
PosReportBlocks::Elements PosReportBlocks::reportShiftStatsLines(const Json &summary, double fs)
{
    const PosJsonReader r = PosJsonReader::strict(summary);
    const std::optional<qint64> tables = PosMapperSupport::reportCount(r, "tables_count");
    const std::optional<qint64> guests = PosMapperSupport::reportCount(r, "guests_count");
    if (!tables && !guests)
        return {};
    // Isolated so that the number keeps its own order and place after the Arabic label.
    const auto count = [](qint64 value) { return PosBidi::isolateLtr(QString::number(value)); };
    const QString tablesText = tables ? QStringLiteral("عدد الطاولات: ") + count(*tables) : QString();
    const QString guestsText = guests ? QStringLiteral("عدد الأشخاص: ") + count(*guests) : QString();
    if (tables && guests)
        return {reportMetaPairRow(guestsText, tablesText, fs)};
    return {PosReceiptPdfText::text(tables ? tablesText : guestsText, textStyle(fs - 3), PosPdfAlign::Center)};
}

PosPdfNode PosReportBlocks::totalLine(const QString &label, const QString &symbol, double amount, double fontSize,
                                      bool bold, const PosReceiptSpacing &spacing, bool symbolAsGiven)
{
    // The gap below is half the unit plus 2 points: unit 4 gives 4, and a negative unit still
    // leaves 2.
    return PosReceiptPdfText::totalAmountRow(amount, label, textStyle(fontSize, bold), symbol,
                                             QMarginsF(0, 0, 0, spacing.xs() + 2), symbolAsGiven);
}

PosPdfNode PosReportBlocks::balanceLine(const QString &label, const QString &symbol, const PosReceiptSpacing &spacing,
                                        double amount, double fontSize, bool bold)
{
    // A bold balance is also set one point larger than the size asked for.
    const PosPdfTextStyle style = bold ? textStyle(fontSize + 1, true) : textStyle(fontSize);
    // Here the gap below is the whole unit, held at 0 when that is negative.
    return PosReceiptPdfText::totalAmountRow(amount, label, style, symbol,
                                             QMarginsF(0, 0, 0, std::max(0.0, spacing.unit())));
}

QString PosReportBlocks::reportCurrencySymbol(const Json &report)
{
    const QString symbol = PosReceiptFormat::normalizeCurrencySymbol(
        PosJsonReader::tolerant(report).text("currency_symbol", PosReceiptFormat::iqdSymbol));
    // The default above serves a missing symbol; this one serves a symbol that is there but
    // normalises to nothing.
    return symbol.isEmpty() ? PosReceiptFormat::iqdSymbol : symbol;
}

QString PosReportBlocks::reportBaseCurrencyLabel(const Json &report)
{
    const PosJsonReader r = PosJsonReader::tolerant(report);
    // The second key is asked only when the first gives no text, and IQD stands in when neither
    // does.
    std::optional<QString> code = r.text("base_currency_code");
    if (!code)
        code = r.text("currency_code");
    const QString upper = code.value_or(QStringLiteral("IQD")).trimmed().toUpper();
    const QString name = r.text("base_currency_name", QString()).trimmed();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // The report's own name is used only for a code other than IQD and only when it holds no Latin
    // letter. Trimming and upper case come first, so " iqd " counts as IQD.
    if (upper == QLatin1String("IQD") || name.isEmpty() || name.contains(latin))
        return QStringLiteral("دينار");
    return name;
}

// Writes a JSON number as text, "0" when there is no amount. The amount is read first because that
// checks the range and shows that value may be dereferenced.
QString PosReportBlocks::plainNumber(const Json &map, std::string_view key)
{
    const PosJsonReader r = PosJsonReader::strict(map);
    const Json *value = r.value(key);
    // Within 10^15 (PosJsonReader::amount), or the report is refused.
    const std::optional<double> amount = r.amount(key);
    if (!amount)
        return QStringLiteral("0");
    // Whole numbers are written from their integer form instead of through a double. The unsigned
    // branch keeps an unsigned value from being read as a signed one.
    if (value->is_number_integer())
        return value->is_number_unsigned() ? QString::number(value->get<quint64>()) : PosJson::numberText(value->get<qint64>());
    return PosJson::numberText(*amount);
}

QString PosReportBlocks::fmtQtyPrint(double value)
{
    return ReportMapper::formatQty(value);
}
