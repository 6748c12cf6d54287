// The report style and the blocks the reports share: period lines, meta block, statistics,
// total and balance lines, currency texts, quantity text.
#include "core/pos_json_type_error.h"
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_report_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "printing/pdf_probe.h"
#include "printing/print_test_support.h"
#include "printing/toolkit/pos_report_blocks.h"
#include "printing/toolkit/pos_report_print_style.h"
#include "support/test_registry.h"

#include <QtTest>

#include <limits>

namespace {

// Lays the elements out in one stretched column and returns their texts in tree order, passed
// through PdfProbe::normalized. Comparing the whole list also catches texts that should not be
// there.
QStringList laidTexts(const PosReportBlocks::Elements &elements)
{
    const PrintLaid l = layOutPrint(PosPdf::column(elements, PosPdfCrossAlign::Stretch));
    QStringList out;
    for (const QString &t : l.root->texts())
        out << PdfProbe::normalized(t);
    return out;
}

// A shift's date and time as the date rules write them: the date in its own left-to-right
// isolate, the whole in an isolate, so neither is reordered inside an Arabic line.
QString shiftDateTime(const char *date, const char *time)
{
    // fromUtf8 is needed because the time ends in an Arabic letter of more than one byte. The
    // isolates are invisible characters, so an expected text built without them would not compare
    // equal.
    return PosBidi::isolate(PosBidi::isolateLtr(QString::fromUtf8(date)) + QLatin1Char(' ') + QString::fromUtf8(time));
}

} // namespace

// Some of the functions tested return plain text and are compared as strings. Others return
// elements, which are read from their spec when a style or alignment counts, and laid out when
// sizes or positions count. Wrong figures are expected to throw PosJsonTypeError.
class TestReportBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadPrintFonts(); }

    // A layout that is missing or of the wrong type gives the defaults: 80 mm, 13 points, centred,
    // 4 points of spacing. Nothing here throws, unlike the counts further down.
    void styleFromPayload_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("fs");
        QTest::addColumn<int>("ta");
        QTest::addColumn<double>("unit");
        QTest::newRow("missing layout") << Json::object() << 80 << 13.0 << int(PosPdfAlign::Center) << 4.0;
        QTest::newRow("not a map") << Json{{"layout", "x"}} << 80 << 13.0 << int(PosPdfAlign::Center) << 4.0;
        // The width is not read from text: "58" gives 80 and not 58.
        QTest::newRow("paper as text") << Json{{"layout", {{"paper_mm", "58"}}}} << 80 << 13.0 << int(PosPdfAlign::Center) << 4.0;
        QTest::newRow("payload not a map") << Json::array() << 80 << 13.0 << int(PosPdfAlign::Center) << 4.0;
        // Compact density scales the font size, here 20 * 0.92 = 18.4, while the spacing of 6 is
        // taken as given.
        QTest::newRow("compact start a4")
            << Json{{"layout", {{"paper_mm", 210}, {"font_size_pt", 20}, {"density", "compact"}, {"align", "start"}, {"line_spacing", 6}}}}
            << 210 << 20 * 0.92 << int(PosPdfAlign::Left) << 6.0;
        // 40 points are cut to 28; the narrow paper is kept and the other values stay at their
        // defaults.
        QTest::newRow("size held to 28") << Json{{"layout", {{"paper_mm", 58}, {"font_size_pt", 40}}}} << 58 << 28.0
                                         << int(PosPdfAlign::Center) << 4.0;
    }

    void styleFromPayload()
    {
        QFETCH(Json, payload);
        QFETCH(int, paper);
        QFETCH(double, fs);
        QFETCH(int, ta);
        QFETCH(double, unit);
        const PosReportPrintStyle style = PosReportPrintStyle::fromPayload(payload);
        QCOMPARE(style.layout().paperMm(), paper);
        // The scaled size is a product of doubles, so it is compared within a tolerance.
        QVERIFY(qAbs(style.fs() - fs) < 1e-9);
        QCOMPARE(int(style.ta()), ta);
        QCOMPARE(style.spacing().unit(), unit);
    }

    // Lines are split at newlines and trimmed, and blank ones are dropped. When none is left the
    // result is empty, without even the leading gap.
    void periodHeaderLines()
    {
        QVERIFY(PosReportBlocks::periodHeaderLines(QStringLiteral(" \n  \n\n ")).empty());
        QVERIFY(PosReportBlocks::periodHeaderLines(QString()).empty());
        const auto elements = PosReportBlocks::periodHeaderLines(QStringLiteral("  السطر الأول \n\n second  \n"), 9,
                                                                 PosReceiptSpacing(6));
        // One gap and two lines: the blank line between them and the newline at the end add
        // nothing.
        QCOMPARE(elements.size(), std::size_t(3));
        // The gap above the lines is as high as the spacing unit, here 6.
        QCOMPARE(std::get<PosPdfGapSpec>(elements[0]->spec()).size.height(), 6.0);
        const auto &first = std::get<PosPdfTextSpec>(elements[1]->spec());
        QCOMPARE(first.text, QStringLiteral("السطر الأول"));
        QCOMPARE(first.align, PosPdfAlign::Center);
        QCOMPARE(first.direction, Qt::RightToLeft);
        QCOMPARE(first.style.fontSize, 9.0);
        QCOMPARE(first.style.weight, QFont::Normal);
        // Direction is settled line by line, so a Latin line after an Arabic one still runs left
        // to right.
        QCOMPARE(std::get<PosPdfTextSpec>(elements[2]->spec()).direction, Qt::LeftToRight);
    }

    // The sources are tried in order: the shift window of the summary, then its period fields. The
    // label is split into lines only when there is no summary.
    void shiftPeriodLines_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("shift window")
            << Json{{"summary", {{"shift_start", "2025-03-05T08:00:00+03:00"}, {"shift_end", "2025-03-05T16:30:00+03:00"}}}}
            << QStringList{shiftDateTime("05-03-2025", "8:00 ص"), shiftDateTime("05-03-2025", "4:30 م")};
        // One bound that does not parse rejects the pair. The readable shift_end is not joined
        // with period_start; both lines come from the period fields, and midnight is written as
        // 12:00 in the morning.
        QTest::newRow("unparsable shift, period fields")
            << Json{{"summary",
                     {{"shift_start", "soon"}, {"shift_end", "2025-03-05T16:30:00+03:00"},
                      {"period_start", "2025-03-01T00:00:00+03:00"}, {"period_end", "2025-03-05T23:59:00+03:00"}}}}
            << QStringList{shiftDateTime("01-03-2025", "12:00 ص"), shiftDateTime("05-03-2025", "11:59 م")};
        // A summary without any window gives no lines even though a label is there. The caller
        // then decides about the label, as reportPeriodLabel does.
        QTest::newRow("summary without a window") << Json{{"summary", Json::object()}, {"period_label", "x"}} << QStringList();
        // The prefix is recognised in any case and with a space before the colon.
        QTest::newRow("english prefixes on two lines")
            << Json{{"period_label", "Shift start: 8:00 AM\nshift END : 4:00 PM"}} << QStringList{"8:00 AM", "4:00 PM"};
        // Here the prefix goes and the long day-half words become single letters; the blank line
        // between the two is dropped.
        QTest::newRow("arabic prefixes and words")
            << Json{{"period_label", QStringLiteral("بداية الوردية: 05-03-2025 8:00 صباحاً\n\nنهاية الوردية : 05-03-2025 4:00 مساءً").toStdString()}}
            << QStringList{QStringLiteral("05-03-2025 8:00 ص"), QStringLiteral("05-03-2025 4:00 م")};
        // A single line with two times becomes two lines, turned from 24 hours to 12: 16:30 is
        // 4:30 in the evening.
        QTest::newRow("arabic shift pattern")
            << Json{{"period_label", QStringLiteral("وردية: 08:00 — 16:30").toStdString()}}
            << QStringList{QStringLiteral("8:00 ص"), QStringLiteral("4:30 م")};
        // The two edges of the 12-hour clock: 00:15 is 12:15 in the morning and 12:00 is noon, so
        // it takes the evening letter.
        QTest::newRow("arabic shift pattern, hyphen, no spaces")
            << Json{{"period_label", QStringLiteral("وردية:00:15-12:00").toStdString()}}
            << QStringList{QStringLiteral("12:15 ص"), QStringLiteral("12:00 م")};
        // A label of one line gives one line, trimmed, without its Turkish prefix and with the
        // evening word shortened.
        QTest::newRow("one other line")
            << Json{{"period_label", QStringLiteral("  Vardiya başlangıcı: 5 مساءا ").toStdString()}} << QStringList{QStringLiteral("5 م")};
        QTest::newRow("blank label") << Json{{"period_label", "  "}} << QStringList();
        QTest::newRow("nothing") << Json::object() << QStringList();
    }

    void shiftPeriodLines()
    {
        QFETCH(Json, report);
        QFETCH(QStringList, lines);
        QCOMPARE(PosReportBlocks::reportShiftPeriodLines(report), lines);
    }

    void stripShiftLabelPrefix_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arabic start") << QStringLiteral("بداية الوردية:8:00") << "8:00";
        QTest::newRow("kurdish end") << QStringLiteral("کۆتایی شێفت : 9:00") << "9:00";
        // These capitals hold a letter outside ASCII, so a comparison that ignores case for ASCII
        // alone would not match.
        QTest::newRow("turkish any case") << QStringLiteral("VARDIYA BITIŞI: 1") << "1";
        QTest::newRow("turkish as written") << QStringLiteral("vardiya bitişi: 1") << "1";
        // Stripping goes on after the first match, so both prefixes are gone and only the 7 is
        // left.
        QTest::newRow("two labels one after the other") << QStringLiteral("بداية الوردية: Shift end: 7") << "7";
        // A prefix counts only at the start of the line; elsewhere it is part of the text.
        QTest::newRow("not at the start") << QStringLiteral("x Shift start: 7") << QStringLiteral("x Shift start: 7");
        // Without the colon the words are not taken for a label and the line stays whole.
        QTest::newRow("without a colon") << QStringLiteral("Shift start 7") << QStringLiteral("Shift start 7");
    }

    void stripShiftLabelPrefix()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(PosReportBlocks::stripShiftLabelPrefix(line), expected);
    }

    // Several spellings of morning and evening shrink to one letter each; the rest of the text
    // keeps its place.
    void compactPeriodMeridiem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("morning with tanween") << QStringLiteral("8:00 صباحاً") << QStringLiteral("8:00 ص");
        QTest::newRow("morning") << QStringLiteral("8:00 صباحا") << QStringLiteral("8:00 ص");
        // The bare word is the beginning of the longer spellings. Replaced first, it would leave
        // their last letters standing behind the short one.
        QTest::newRow("evening forms")
            << QStringLiteral("1 مساءً 2 مساءاً 3 مساءا 4 مساء") << QStringLiteral("1 م 2 م 3 م 4 م");
        QTest::newRow("english stays") << "8:00 AM" << "8:00 AM";
    }

    void compactPeriodMeridiem()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PosReportBlocks::compactPeriodMeridiem(text), expected);
    }

    // The period lines are joined by a newline, start before end.
    void periodLabelFallsBackToTheServersLabel()
    {
        const Json shift{{"summary", {{"shift_start", "2025-03-05T08:00:00+03:00"}, {"shift_end", "2025-03-05T16:00:00+03:00"}}}};
        QCOMPARE(PosReportBlocks::reportPeriodLabel(shift),
                 shiftDateTime("05-03-2025", "8:00 ص") + QLatin1Char('\n') + shiftDateTime("05-03-2025", "4:00 م"));

        const PosL10n arabic(PosLocale::ar);
        // Only a summary without a window leaves no period lines; the server's label is then shown.
        const Json range{{"summary", Json::object()}, {"period_label", " 2025-03-01 — 2025-03-05 "}};
        const QString label = PosReportBlocks::reportPeriodLabel(range, &arabic);
        // The expected text is built from the label without its outer spaces, so the label must be
        // trimmed before it is formatted.
        QCOMPARE(label,
                 PosDateFormatCore::formatPeriodLabelFromApi(QStringLiteral("2025-03-01 — 2025-03-05"), PosReportFormat::labels(&arabic)));
        // Each date is isolated, so the Arabic words around it cannot reorder it.
        QVERIFY(label.contains(PosBidi::isolateLtr(QStringLiteral("01-03-2025"))));
        QVERIFY(label.contains(PosBidi::isolateLtr(QStringLiteral("05-03-2025"))));
        // A label that holds no dates comes back as it is.
        QCOMPARE(PosReportBlocks::reportPeriodLabel(Json{{"summary", Json::object()}, {"period_label", "free text"}}, &arabic),
                 QStringLiteral("free text"));
        // Without a summary the label itself is the one period line.
        QCOMPARE(PosReportBlocks::reportPeriodLabel(Json{{"period_label", " Shift start: 8:00 صباحاً "}}, &arabic),
                 QStringLiteral("8:00 ص"));
        // With neither a summary nor a label the result is an empty string.
        QCOMPARE(PosReportBlocks::reportPeriodLabel(Json::object(), &arabic), QString());
    }

    // The first two lines share one row and the third gets a row of its own, followed by the print
    // time: three elements in all.
    void metaBlockPairsThePeriodLines()
    {
        const QStringList lines{QStringLiteral("البداية"), QStringLiteral("النهاية"), QStringLiteral("الثالث")};
        const auto elements = PosReportBlocks::reportMetaBlock(QStringLiteral("printed"), lines, Json::object(), PosPdfAlign::Left, 13);
        QCOMPARE(elements.size(), std::size_t(3));
        const PrintLaid l = layOutPrint(PosPdf::column(elements, PosPdfCrossAlign::Stretch));
        const PosPdfLaidOut *start = l.root->findText(lines[0]);
        const PosPdfLaidOut *end = l.root->findText(lines[1]);
        const PosPdfLaidOut *single = l.root->findText(lines[2]);
        const PosPdfLaidOut *printed = l.root->findText(QStringLiteral("printed"));
        // The first line of the pair in the right half, the second in the left half.
        QVERIFY(qAbs(start->rect.left() - kPrintContent / 2) < 0.001);
        // Both halves meet at the middle of the content width, so the second line's box ends where
        // the first one's begins.
        QVERIFY(qAbs(end->rect.right() - kPrintContent / 2) < 0.001);
        QCOMPARE(start->align, PosPdfAlign::Center);
        // At a base size of 13 the period lines and the print time come out at 10 points.
        QCOMPARE(start->style.fontSize, 10.0);
        // The single line takes the alignment passed in, while the paired lines are centred in
        // their halves.
        QCOMPARE(single->align, PosPdfAlign::Left);
        QCOMPARE(single->direction, Qt::RightToLeft);
        QCOMPARE(printed->style.fontSize, 10.0);
        QVERIFY(printed->rect.top() > single->rect.top());
        // Two points of space under a pair row.
        const PosPdfLaidOut &pair = l.root->children[0].children[0];
        QCOMPARE(pair.kind, PosPdfKind::Padding);
        QCOMPARE(pair.rect.height() - pair.children[0].rect.height(), 2.0);
    }

    // Guests come before tables in the expected texts because the list runs in tree order.
    void shiftStats_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QStringList>("texts");
        // 12.0 is a real in the JSON but a whole number, so it is accepted and prints as 12.
        QTest::newRow("both") << Json{{"tables_count", 12.0}, {"guests_count", 30}}
                              << QStringList{QStringLiteral("عدد الأشخاص: 30"), QStringLiteral("عدد الطاولات: 12")};
        QTest::newRow("tables only") << Json{{"tables_count", 4}} << QStringList{QStringLiteral("عدد الطاولات: 4")};
        // A count of 0 is a figure and gets its line; only a missing or null count is left out.
        QTest::newRow("guests only") << Json{{"guests_count", 0}} << QStringList{QStringLiteral("عدد الأشخاص: 0")};
        QTest::newRow("neither") << Json{{"other", 1}} << QStringList();
        QTest::newRow("null is missing") << Json{{"tables_count", nullptr}} << QStringList();
    }

    void shiftStats()
    {
        QFETCH(Json, summary);
        QFETCH(QStringList, texts);
        const auto elements = PosReportBlocks::reportShiftStatsLines(summary, 13);
        QCOMPARE(laidTexts(elements), texts);
        // With one count the element is a single centred text whose spec can be read directly.
        // With both, only the texts are compared.
        if (texts.size() == 1) {
            const auto &spec = std::get<PosPdfTextSpec>(elements[0]->spec());
            QCOMPARE(spec.align, PosPdfAlign::Center);
            QCOMPARE(spec.style.fontSize, 10.0);
        }
    }

    // Text is not converted, even when it holds a clean number.
    void aCountGivenAsTextIsATypeError()
    {
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosReportBlocks::reportShiftStatsLines(Json{{"tables_count", "12"}}, 13));
    }

    // A count is whole and within a till's reach: 12.9 tables or 2^63 guests refuse the report,
    // never print 12 or a cut figure.
    void aCountThatIsNotWholeIsATypeError_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::newRow("12.9 tables") << Json{{"tables_count", 12.9}};
        // The sign is checked too: a negative whole number is refused.
        QTest::newRow("-3 guests") << Json{{"guests_count", -3}};
        // This value fits a signed 64-bit integer, so only a limit on the size of a count can
        // refuse it.
        QTest::newRow("2^63 - 1 guests") << Json{{"guests_count", std::numeric_limits<qint64>::max()}};
        // As a double 1e300 has no fraction, so a check for wholeness alone would let it pass.
        QTest::newRow("1e300 tables") << Json{{"tables_count", 1e300}};
    }

    void aCountThatIsNotWholeIsATypeError()
    {
        QFETCH(Json, summary);
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosReportBlocks::reportShiftStatsLines(summary, 13));
    }

    // The space under a line is the height of its padding less that of the child, and it follows
    // the spacing unit. Negative units differ: the total line keeps 2 points, the balance line
    // none.
    void totalAndBalanceLines()
    {
        const QString label = QStringLiteral("الإجمالي");
        const PrintLaid total = layOutPrint(PosReportBlocks::totalLine(label, "IQD", 1500, 12));
        const PosPdfLaidOut &pad = total.root->children[0];
        // No spacing is passed here, so this is the default of 4.
        QCOMPARE(pad.rect.height() - pad.children[0].rect.height(), 4.0);
        QVERIFY(!total.root->findText(label)->style.isBold());
        QVERIFY(total.root->findText(QStringLiteral("1,500")));

        const PrintLaid boldTotal = layOutPrint(PosReportBlocks::totalLine(label, "$", 2, 12, true, PosReceiptSpacing(-4)));
        QVERIFY(boldTotal.root->findText(label)->style.isBold());
        // With a unit of -4 the space stops at 2 points instead of shrinking to nothing.
        QCOMPARE(boldTotal.root->children[0].rect.height() - boldTotal.root->children[0].children[0].rect.height(), 2.0);

        const PrintLaid balance = layOutPrint(PosReportBlocks::balanceLine(label, "IQD", PosReceiptSpacing(6), -250, 12, true));
        // The emphasised balance line is one point larger than the size passed in, 13 for 12, and
        // bold; the plain one below stays at 12.
        QCOMPARE(balance.root->findText(label)->style.fontSize, 13.0);
        QVERIFY(balance.root->findText(label)->style.isBold());
        QVERIFY(balance.root->findText(QStringLiteral("-250")));
        QCOMPARE(balance.root->children[0].rect.height() - balance.root->children[0].children[0].rect.height(), 6.0);

        const PrintLaid plain = layOutPrint(PosReportBlocks::balanceLine(label, "IQD", PosReceiptSpacing(-6), 1, 12));
        QCOMPARE(plain.root->findText(label)->style.fontSize, 12.0);
        // With a unit of -6 padding and child are equally high, so the space is 0 and never
        // negative.
        QCOMPARE(plain.root->children[0].rect.height(), plain.root->children[0].children[0].rect.height());
    }

    // A missing or blank symbol and the code IQD all give the Arabic dinar symbol; another symbol
    // is kept.
    void currencySymbol_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << Json::object() << QStringLiteral("د.ع");
        QTest::newRow("iqd") << Json{{"currency_symbol", "IQD"}} << QStringLiteral("د.ع");
        QTest::newRow("blank") << Json{{"currency_symbol", " "}} << QStringLiteral("د.ع");
        QTest::newRow("dollar") << Json{{"currency_symbol", "$"}} << "$";
    }

    void currencySymbol()
    {
        QFETCH(Json, report);
        QFETCH(QString, expected);
        QCOMPARE(PosReportBlocks::reportCurrencySymbol(report), expected);
    }

    // The name from the report is used only when it is written in Arabic. In the other rows the
    // label falls back to the plain word for dinar.
    void baseCurrencyLabel_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << Json::object() << QStringLiteral("دينار");
        QTest::newRow("usd with a latin name") << Json{{"base_currency_code", "USD"}, {"base_currency_name", "US Dollar"}}
                                               << QStringLiteral("دينار");
        // Code and name are both read with their outer spaces removed, and the code in lower case
        // makes no difference.
        QTest::newRow("usd with an arabic name")
            << Json{{"base_currency_code", " usd "}, {"base_currency_name", QStringLiteral(" دولار ").toStdString()}}
            << QStringLiteral("دولار");
        // currency_code stands in for the missing base code. For iqd the plain word is used, so
        // the longer name in the report is passed over.
        QTest::newRow("currency code used when base missing")
            << Json{{"currency_code", "iqd"}, {"base_currency_name", QStringLiteral("دينار عراقي").toStdString()}}
            << QStringLiteral("دينار");
        QTest::newRow("empty name") << Json{{"base_currency_code", "EUR"}} << QStringLiteral("دينار");
        // One Latin part is enough to reject the name, although it also holds Arabic letters.
        QTest::newRow("mixed name") << Json{{"base_currency_code", "EUR"}, {"base_currency_name", QStringLiteral("يورو EU").toStdString()}}
                                    << QStringLiteral("دينار");
    }

    void baseCurrencyLabel()
    {
        QFETCH(Json, report);
        QFETCH(QString, expected);
        QCOMPARE(PosReportBlocks::reportBaseCurrencyLabel(report), expected);
    }

    // Quantities lose trailing zeros and tiny remainders: 3.10 prints as 3.1, and 1.999 and 2.0004
    // both as 2. Unlike money, they have no thousands separator.
    void quantityText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.999") << 1.999 << "2";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("-1.25") << -1.25 << "-1.25";
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("2.0004") << 2.0004 << "2";
        QTest::newRow("3.10") << 3.10 << "3.1";
        QTest::newRow("no grouping") << 12345.0 << "12345";
    }

    void quantityText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosReportBlocks::fmtQtyPrint(value), expected);
    }

    // The column stretches its children, so the gap of 10 points becomes as wide as the content.
    void dividerAndRollColumn()
    {
        const PrintLaid l = layOutPrint(PosReportBlocks::rollReportColumn({PosPdf::gap(10, 5), PosReportBlocks::divider()}));
        // The first column found is an outer one; the second holds the gap and the divider.
        const PosPdfLaidOut *column = l.root->findAll(PosPdfKind::Column)[1];
        QCOMPARE(column->children[0].rect.width(), kPrintContent);
        // The divider takes 16 points of height, though its line is only 0.8 thick.
        QCOMPARE(column->children[1].rect.size(), QSizeF(kPrintContent, 16));
        QCOMPARE(column->children[1].paint->lineWidth, 0.8);
        QCOMPARE(column->children[1].paint->color, QColor(Qt::black));
    }
};

POS_TEST(TestReportBlocks)

#include "test_report_blocks.moc"
