/*
 * Turns amounts, currency symbols, times, table labels and notes into the words that are printed,
 * keeping nothing between calls but patterns compiled once. An amount starts as the shortest
 * decimal text of the double, is cut and grouped, and gets its sign last. Currency symbols are
 * compared only after normalizeCurrencySymbol has brought the dinar's spellings to one.
 * keepRunsWhole works on finished text: a quick scan first, then two patterns that swap blanks for
 * no-break spaces, one character for one.
 */
#include "printing/toolkit/pos_receipt_format.h"

#include "core/pos_json_reader.h"
#include "l10n/pos_l10n.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// "1234567" → "1,234,567".
QString receiptGroupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: of seven digits,
        // before the second (6 left) and the fifth (3 left). The test for i > 0 keeps "123" from
        // becoming ",123".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Works on the absolute value throughout, so the grouping sees digits only and the sign cannot be
// counted as one of them.
QString receiptDecimalText(double value)
{
    // NaN and the infinities have no digits to cut or group, so they leave first.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // The shortest digits that read back as the value, so a large amount never shows the binary
    // value's own digits ("1e30" is not "…019,884,624,838,656"); cut to two decimals.
    QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype decimals = text.contains(QLatin1Char('.')) ? text.size() - text.indexOf(QLatin1Char('.')) - 1 : 0;
    // 1234.5 has one decimal and keeps its text; 0.30000000000000004 is written again as "0.30"
    // and trimmed to "0.3".
    if (decimals > 2) {
        text = QString::number(std::fabs(value), 'f', 2);
        // The text has a point here, so the loop stops at it and zeros of the whole part survive:
        // 100.001 goes "100.00", "100.", "100".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Only the part before the point is grouped; the decimals are put back untouched.
    QString grouped = receiptGroupThousands(point < 0 ? text : text.left(point));
    if (point >= 0)
        grouped += text.mid(point);
    // A small negative can be cut to nothing: -0.001 becomes "0", which must not print as "-0".
    const bool zero = grouped == QLatin1String("0");
    return value < 0 && !zero ? QLatin1Char('-') + grouped : grouped;
}

// Invisible marks that may stand around the blank of a run: isolates, embeddings, LRM/RLM, ALM.
const QString kRunMarks = QStringLiteral("[\\x{2066}-\\x{2069}\\x{202A}-\\x{202E}\\x{200E}\\x{200F}\\x{061C}]*");

// The morning and evening words of the times printed: each interface language's, and the Arabic
// forms reports and receipts use, as one alternation, longest first.
QString receiptMeridiemAlternation()
{
    // A set, because a translation may repeat a word already listed here.
    QSet<QString> words{QStringLiteral("ص"),     QStringLiteral("م"),      QStringLiteral("صباحاً"),
                        QStringLiteral("صباحا"), QStringLiteral("مساءً"),   QStringLiteral("مساءاً"),
                        QStringLiteral("مساءا"), QStringLiteral("مساء"),    QStringLiteral("AM"),
                        QStringLiteral("PM")};
    for (const PosLocale locale : PosLocales::all) {
        const PosL10n l10n(locale);
        words << l10n.t(QStringLiteral("time.am")) << l10n.t(QStringLiteral("time.pm"));
    }
    QStringList sorted(words.begin(), words.end());
    // A longer word is tried before a shorter one that begins it. Words of equal length are sorted
    // by text because a QSet has no fixed order.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    // Escaped so that a dot in a translated word matches only a dot.
    for (QString &w : sorted)
        w = QRegularExpression::escape(w);
    return sorted.join(QLatin1Char('|'));
}

// The blanks of the first group of every match of the pattern made no-break spaces.
QString receiptJoinBlanks(QString text, const QRegularExpression &pattern)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // One character replaces one character, so the positions of the later matches still hold.
        for (qsizetype i = m.capturedStart(1); i < m.capturedEnd(1); ++i)
            text[i] = QChar(QChar::Nbsp);
    }
    return text;
}

} // namespace

const QString PosReceiptFormat::iqdSymbol = QStringLiteral("د.ع");

QString PosReceiptFormat::formatAmount(double value)
{
    return receiptDecimalText(value);
}

// The comparison is exact after trimming: a symbol that is not one of the four spellings comes
// back as it is, an empty one included.
QString PosReceiptFormat::normalizeCurrencySymbol(const QString &symbol)
{
    const QString s = symbol.trimmed();
    if (s == QStringLiteral("ع.د") || s == iqdSymbol || s == QLatin1String("IQD") || s == QLatin1String("iqd"))
        return iqdSymbol;
    return s;
}

bool PosReceiptFormat::isIqdSymbol(const QString &symbol)
{
    return normalizeCurrencySymbol(symbol) == iqdSymbol;
}

// The language must be exactly "en" or "tr" once trimmed and in lower case. With "en" the dinar
// and an empty symbol give "IQD" while "$" stays "$"; with another language an empty symbol stays
// empty.
QString PosReceiptFormat::currencySymbolForLang(const QString &symbol, const QString &langCode)
{
    const QString s = normalizeCurrencySymbol(symbol);
    const QString lang = langCode.trimmed().toLower();
    if ((lang == QLatin1String("en") || lang == QLatin1String("tr")) && (s.isEmpty() || s == iqdSymbol))
        return QStringLiteral("IQD");
    return s;
}

QString PosReceiptFormat::keepRunsWhole(const QString &text)
{
    // Every run ends in a digit with a blank after it (the marks of kRunMarks between them): most
    // texts have none, and are spared both patterns.
    const auto isRunMark = [](QChar c) {
        // These must be the same characters as in kRunMarks: one missing here would end the scan
        // early and leave a run the patterns could join.
        const char16_t u = c.unicode();
        return (u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F || u == 0x061C;
    };
    bool digitBeforeBlank = false;
    for (qsizetype i = 0; i < text.size() && !digitBeforeBlank; ++i) {
        if (!text.at(i).isDigit())
            continue;
        qsizetype j = i + 1;
        while (j < text.size() && isRunMark(text.at(j)))
            ++j;
        digitBeforeBlank = j < text.size() && (text.at(j) == QLatin1Char(' ') || text.at(j) == QLatin1Char('\t'));
    }
    if (!digitBeforeBlank)
        return text;
    // With Unicode properties \d takes Arabic-Indic digits too, as isDigit does in the scan above.
    const auto options = QRegularExpression::UseUnicodePropertiesOption;
    // Group 1 is the blank between the two halves of the run.
    static const QRegularExpression timeRun(QStringLiteral("(?<![\\d:])\\d{1,2}:\\d{2}(?::\\d{2})?") + kRunMarks
                                                + QStringLiteral("([ \\t]+)") + kRunMarks + QStringLiteral("(?:")
                                                + receiptMeridiemAlternation() + QStringLiteral(")(?![\\p{L}\\p{M}])"),
                                            options | QRegularExpression::CaseInsensitiveOption);
    // Case counts here, unlike in timeRun, so "2 tea" is not taken for a currency code. The
    // lookahead refuses a code that goes on as a word ("2 TEAS"), and the lookbehind a digit that
    // belongs to a word ("A5 USD").
    static const QRegularExpression figureRun(QStringLiteral("(?<![\\p{L}\\d])[-+]?\\d(?:[\\d,.]*\\d)?") + kRunMarks
                                                  + QStringLiteral("([ \\t]+)") + kRunMarks
                                                  + QStringLiteral("(?:د\\.ع|ع\\.د|[A-Z]{3}|[$€£₺])(?![\\p{L}\\p{M}])"),
                                              options);
    // Blanks joined by the first pattern are no longer spaces or tabs, so the second cannot match
    // them again.
    return receiptJoinBlanks(receiptJoinBlanks(text, timeRun), figureRun);
}

QString PosReceiptFormat::keepNameWhole(const QString &name)
{
    // simplified() trims the ends and turns each stretch of blanks, tabs or line breaks into one
    // space, so replacing the space is enough.
    return name.simplified().replace(QLatin1Char(' '), QChar(0x00A0));
}

QPair<QString, QString> PosReceiptFormat::dateTimeParts12(const QDateTime &moment)
{
    // Converted before the date is taken, as the local day may differ: 21:30 UTC is 00:30 of the
    // next day at UTC+3.
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.year());
    // Hours 0 and 12 both print as 12, and 13 prints as 1.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QString time = QStringLiteral("%1:%2 %3")
                             .arg(h12)
                             .arg(t.minute(), 2, 10, QLatin1Char('0'))
                             .arg(t.hour() < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
    return {date, time};
}

// Both blanks are ordinary ones. keepRunsWhole joins the one inside the time and leaves the one
// after the date as a place to break.
QString PosReceiptFormat::formatDateTime12(const QDateTime &moment)
{
    const auto [date, time] = dateTimeParts12(moment);
    return date + QLatin1Char(' ') + time;
}

QString PosReceiptFormat::tableDisplay(const QString &label, const QString &prefix)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QStringList candidates;
    // The caller's prefix is tried before the built-in words, and the first that matches is the
    // only one taken off.
    for (const QString &c : {prefix.trimmed(), QStringLiteral("طاولة"), QStringLiteral("سفري"), QStringLiteral("دلفري"),
                             QStringLiteral("Table"), QStringLiteral("مێز"), QStringLiteral("Masa")}) {
        if (!candidates.contains(c))
            candidates << c;
    }
    const QString lower = trimmed.toLower();
    for (const QString &c : candidates) {
        // An empty prefix would match every label and end the search with nothing removed. Case is
        // ignored ("TABLE 12" gives "12"), and a label that is only the word gives an empty
        // string.
        if (!c.isEmpty() && lower.startsWith(c.toLower()))
            return trimmed.mid(c.size()).trimmed();
    }
    return trimmed;
}

QString PosReceiptFormat::tablePrefixForService(const QString &serviceType, const Json *labels,
                                                const QString &fallbackTable, const QString &fallbackTakeaway)
{
    // Every service type but "delivery", an empty one included, takes the table word.
    const bool delivery = serviceType.trimmed().toLower() == QLatin1String("delivery");
    const char *key = delivery ? "service_takeaway" : "table_prefix";
    if (labels) {
        const QString v = PosJsonReader::tolerant(*labels).text(key, QString()).trimmed();
        // A label that is blank after trimming counts as absent and gives way to the fallback.
        if (!v.isEmpty())
            return v;
    }
    return delivery ? fallbackTakeaway : fallbackTable;
}

QList<Json> PosReceiptFormat::foreignAmountLines(const Json &lines)
{
    QList<Json> out;
    if (!lines.is_array())
        return out;
    for (const Json &line : lines) {
        // The object test comes first, so the reader behind isRedundantIqdAmountLine gets objects
        // only.
        if (line.is_object() && !isRedundantIqdAmountLine(line))
            out.append(line);
    }
    return out;
}

// Either sign is enough: a dinar symbol, or a label naming the dinar when the symbol does not. The
// label must match whole, so "Kuwaiti dinar" is kept.
bool PosReceiptFormat::isRedundantIqdAmountLine(const Json &line)
{
    const PosJsonReader r = PosJsonReader::tolerant(line);
    if (isIqdSymbol(r.text("symbol", QString())))
        return true;
    const QString label = r.text("label", QString()).trimmed().toLower();
    // The first two spellings look alike but differ in their second letter, the Arabic and the
    // Farsi yeh.
    return label == QStringLiteral("دينار") || label == QStringLiteral("دینار") || label == QLatin1String("dinar")
        || label == QLatin1String("iqd");
}

bool PosReceiptFormat::showTableNoteOnReceipt(bool isDraft, bool showOrderNotes, const QString &note)
{
    if (note.trimmed().isEmpty())
        return false;
    return isDraft ? showOrderNotes : true;
}

QString PosReceiptFormat::cashierTableNotes(const std::optional<QString> &notes)
{
    if (!notes)
        return QString();
    // Anchored at the start: a line that opens with a stamp is dropped with all the text after it,
    // while a stamp further along leaves its line in.
    static const QRegularExpression stamp(QStringLiteral("^\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\\]"));
    QStringList kept;
    for (const QString &raw : notes->split(QLatin1Char('\n'))) {
        // Trimmed before the test, so an indented stamp is still found and a carriage return at
        // the line's end goes.
        const QString line = raw.trimmed();
        if (line.isEmpty() || stamp.match(line).hasMatch())
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}
