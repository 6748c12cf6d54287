// Whole documents read back with poppler: embedded fonts, what the text extracts as and where it
// stands, page sizes. A few documents are rendered to PNG for a person to look at.
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/pdf_probe.h"
#include "printing/print_test_support.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_logo.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_receipt_spacing.h"
#include "printing/toolkit/pos_report_blocks.h"
#include "standin/asset_files.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Builds PDFs from the printing toolkit's nodes, reads the finished bytes back through PdfProbe
// and checks fonts, word boxes, extracted text and page sizes. docStyle and docPageOf supply the
// text style and page, while sampleReceipt assembles a whole receipt from the same pieces. Text
// from the PDF is normalised before it is compared, so the expected strings can be written in
// plain letters. The fonts are loaded once in initTestCase, before the tests render anything. The
// tests share no other state, so each one makes its own document.
PosPdfTextStyle docStyle(double size = 12, bool bold = false)
{
    PosPdfTextStyle s;
    s.fontSize = size;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    return s;
}

// The same margin goes on all four sides, so a document of height h has h minus twice the margin
// for its content: A4 with 40 leaves 842 - 80 = 762 points.
PosPdfPageFormat docPageOf(const PosPageFormat &format, double margin = 8)
{
    return PosPdfPageFormat{format.widthPt, format.heightPt, QMarginsF(margin, margin, margin, margin)};
}

// The words whose text, after NFKC, is one of the given ones.
QList<PdfProbe::Word> wordsOf(const QList<PdfProbe::Word> &words, const QStringList &texts)
{
    // Whole words are compared, so "2,500" does not find "-2,500". Repeats are kept in the order
    // they came, which lets a size of 1 prove that a word stands exactly once.
    QList<PdfProbe::Word> out;
    for (const PdfProbe::Word &w : words)
        if (texts.contains(PdfProbe::normalized(w.text)))
            out << w;
    return out;
}

// One item row of the sample. An empty note adds no second line to the name cell, and hospitality
// is handed on to itemName together with the label for a free item.
struct SampleLine
{
    QString name;
    // A double, because the sample includes a quantity of 1.5.
    double qty;
    double amount;
    QString note;
    bool hospitality;
};

// A short receipt made of the toolkit's pieces, in Arabic (right to left) or English.
PosPdfNode sampleReceipt(bool arabic)
{
    const PosReceiptSpacing spacing(4);
    const double fs = 12;
    const QString symbol = PosReceiptFormat::currencySymbolForLang(QStringLiteral("IQD"), arabic ? "ar" : "en");
    // Day 5 and month 3 differ, so a swapped date would show, and 21:07 lies in the afternoon, so
    // the 12-hour conversion has something to do.
    const QDateTime when(QDate(2025, 3, 5), QTime(21, 7));
    const auto [date, time] = PosReceiptFormat::dateTimeParts12(when);
    std::vector<PosPdfNode> body;
    body.push_back(PosReceiptLogo::centered(QImage::fromData(standin::assets::logoPng()), 64));
    body.push_back(spacing.v());
    body.push_back(PosReceiptPdfText::text(arabic ? QStringLiteral("مطعم فيلمورا") : QStringLiteral("Velmora Grill"),
                                           docStyle(fs + 4, true), PosPdfAlign::Center));
    // The Arabic branch passes label and value as separate arguments, so the digits of a date are
    // not reordered by the Arabic beside them. The English branch needs no such care and puts two
    // plain texts in a row.
    const auto infoLine = [&](const QString &label, const QString &value) -> PosPdfNode {
        if (arabic)
            return PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, label, docStyle(fs - 1), value);
        PosPdfRowOptions o;
        return PosPdf::row({PosReceiptPdfText::text(label, docStyle(fs - 1)), PosReceiptPdfText::text(value, docStyle(fs - 1))}, o);
    };
    body.push_back(infoLine(arabic ? QStringLiteral("التاريخ: ") : QStringLiteral("Date: "), date));
    body.push_back(infoLine(arabic ? QStringLiteral("الوقت: ") : QStringLiteral("Time: "), time));
    body.push_back(infoLine(arabic ? QStringLiteral("طاولة: ") : QStringLiteral("Table: "),
                            PosReceiptFormat::tableDisplay(arabic ? QStringLiteral("طاولة 12") : QStringLiteral("Table 12"), QString())));
    body.push_back(PosReportBlocks::divider());

    // Both lists hold the same quantities and amounts and differ only in wording. Between them the
    // lines cover a long name, a note, a Latin name among Arabic ones, a fractional quantity and a
    // free item with amount 0.
    const QList<SampleLine> lines =
        arabic ? QList<SampleLine>{{QStringLiteral("شاورما دجاج عربي مع بطاطا مقلية وصلصة الثوم"), 2, 9000, QStringLiteral("بدون بصل"), false},
                                   {QStringLiteral("کەباب"), 1, 7500, QString(), false},
                                   {QStringLiteral("Pepsi 330ml"), 3, 3000, QString(), false},
                                   {QStringLiteral("شاي"), 1.5, 0, QString(), true}}
               : QList<SampleLine>{{QStringLiteral("Chicken shawarma plate with fries and garlic sauce"), 2, 9000, QStringLiteral("no onion"), false},
                                   {QStringLiteral("Kebab"), 1, 7500, QString(), false},
                                   {QStringLiteral("Pepsi 330ml"), 3, 3000, QString(), false},
                                   {QStringLiteral("Tea"), 1.5, 0, QString(), true}};
    std::vector<std::vector<PosPdfNode>> rows;
    rows.push_back({PosReceiptPdfText::text(arabic ? QStringLiteral("الصنف") : QStringLiteral("Item"), docStyle(fs - 2, true)),
                    PosReceiptPdfText::text(arabic ? QStringLiteral("العدد") : QStringLiteral("Qty"), docStyle(fs - 2, true)),
                    PosReceiptPdfText::text(arabic ? QStringLiteral("المبلغ") : QStringLiteral("Amount"), docStyle(fs - 2, true))});
    for (const SampleLine &line : lines) {
        PosPdfNode name = PosReceiptPdfText::itemName(line.name, docStyle(fs - 1), line.hospitality,
                                                      arabic ? QStringLiteral("ضيافة") : QStringLiteral("Free"));
        // The note goes under the name inside the same cell. As a row of its own it would break
        // the three cells per row that the column widths and alignments are written for.
        if (!line.note.isEmpty())
            name = PosPdf::column({name, PosReceiptPdfText::note(line.note, fs - 3)}, PosPdfCrossAlign::Stretch);
        // The quantity goes through ltr so that its digits and decimal point keep their order in a
        // right-to-left table. The amount gets an empty symbol; the currency is named in the
        // totals below.
        rows.push_back({name, PosReceiptPdfText::ltr(PosReportBlocks::fmtQtyPrint(line.qty), docStyle(fs - 1), PosPdfAlign::Center),
                        PosReceiptPdfText::money(line.amount, docStyle(fs - 1), QString())});
    }
    PosPdfTableOptions table;
    // Item names are aligned right on every receipt, so their column is too.
    table.columnWidths = {5, 1.9, 2.6};
    table.columnAlign = {PosPdfAlign::Right, PosPdfAlign::Center, PosPdfAlign::Center};
    table.cellPadding = QMarginsF(2, 2, 2, 2);
    table.borderWidth = 0.5;
    // The cells are pushed in the same order for both languages, name, quantity, amount, and only
    // this direction differs.
    table.direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
    body.push_back(PosPdf::table(rows, table));
    body.push_back(spacing.v());
    // The totals are literals and nothing here adds up the lines. They agree with them as 2 x 9000
    // + 1 x 7500 + 3 x 3000 + 1.5 x 0 = 34500, and 34500 - 2500 = 32000 below, so a changed line
    // needs these figures changed too.
    body.push_back(PosReportBlocks::totalLine(arabic ? QStringLiteral("المجموع") : QStringLiteral("Subtotal"), symbol, 34500, fs));
    // The discount is passed as a negative number, which is what puts the minus into the text that
    // the rendering test looks for as "-2,500".
    body.push_back(PosReportBlocks::totalLine(arabic ? QStringLiteral("الخصم") : QStringLiteral("Discount"), symbol, -2500, fs));
    body.push_back(PosReportBlocks::balanceLine(arabic ? QStringLiteral("الإجمالي") : QStringLiteral("Total"), symbol, spacing,
                                                32000, fs, true));
    // The dollar sign is given directly because symbol holds the dinar sign for the chosen
    // language. The 21.33 is a fixed figure, not a conversion made here.
    body.push_back(PosReportBlocks::totalLine(arabic ? QStringLiteral("بالدولار") : QStringLiteral("In dollars"), "$", 21.33, fs - 1));
    body.push_back(PosReportBlocks::divider());
    // The block comes back as several nodes, and each is moved into the body in turn so that they
    // become ordinary children of the receipt column. The period strings are the same in both
    // languages, so the English receipt holds Arabic letters as well.
    for (PosPdfNode &n : PosReportBlocks::reportMetaBlock(
             PosReceiptFormat::formatDateTime12(when),
             {QStringLiteral("05-03-2025 8:00 ص"), QStringLiteral("05-03-2025 4:00 م")},
             Json{{"tables_count", 14}, {"guests_count", 37}}, PosPdfAlign::Center, fs))
        body.push_back(std::move(n));
    body.push_back(spacing.v(2));
    body.push_back(PosReceiptPdfText::text(arabic ? QStringLiteral("شكراً لزيارتكم") : QStringLiteral("Thank you for your visit"),
                                           docStyle(fs), PosPdfAlign::Center));
    // The body is moved from here, so nothing may be added to it after this line.
    return PosReportBlocks::rollReportColumn(std::move(body));
}

} // namespace

// Qt Test runs the private slots as tests, apart from its reserved names and those ending in
// _data, which supply rows to the slot of the same name. A helper added as a private slot would
// therefore run as a test.
class TestPrintDocuments : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase keeps the whole class from running, so a machine without the PDF
    // tools reports a skip and not a row of failures. QSKIP also returns at once, so the fonts are
    // then not loaded.
    void initTestCase()
    {
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        loadPrintFonts();
    }

    void aMultilingualSampleEmbedsOnlyTheNotoFonts()
    {
        // The samples reach past the basic Arabic and Latin letters: Kurdish and Persian bring پ
        // and Kurdish ۆ, Turkish brings ğ, ş, ı and İ, and the last has the euro sign. A letter
        // the loaded fonts lacked could pull in a fallback font, which the name check below would
        // report.
        const QStringList samples{QStringLiteral("المجموع الكلي ٢٥"), QStringLiteral("کۆی گشتی پارە"), QStringLiteral("جمع کل پرداختی"),
                                  QStringLiteral("Toplam tutar ğüşıöç İ"), QStringLiteral("Total amount 25,000 €")};
        std::vector<PosPdfNode> lines;
        for (const QString &s : samples) {
            // Each sample is set in both weights, so the bold and the regular faces both have to
            // be embedded.
            lines.push_back(PosReceiptPdfText::text(s, docStyle()));
            lines.push_back(PosReceiptPdfText::text(s, docStyle(12, true)));
        }
        const QByteArray pdf = PosPdfDocument::render(PosPdf::column(lines, PosPdfCrossAlign::Stretch), docPageOf(PosPageFormat::roll80()));
        const QList<PdfProbe::Font> fonts = PdfProbe::fonts(pdf);
        // One script alone could pass with a single font, and on an empty list the loop below
        // would check nothing.
        QVERIFY(fonts.size() >= 2);
        QStringList names;
        for (const PdfProbe::Font &f : fonts) {
            names << f.name;
            // The name is searched, not compared whole, because a subset font in a PDF carries a
            // tag before its name, and the weight follows it.
            QVERIFY2(f.name.contains(QLatin1String("NotoSans")), qPrintable(f.name));
            QVERIFY2(f.embedded, qPrintable(f.name));
        }
        QVERIFY2(names.join(' ').contains(QLatin1String("NotoSansArabic-Bold")), qPrintable(names.join(' ')));
        QVERIFY2(names.join(' ').contains(QLatin1String("NotoSans-Regular")), qPrintable(names.join(' ')));
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        QVERIFY2(text.contains(QStringLiteral("Toplam tutar ğüşıöç İ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("25,000")), qPrintable(text));
    }

    void theDinarExtractsInOrderAndStandsThreePointsRightOfItsFigure()
    {
        const PosPdfNode money = PosPdf::align(PosReceiptPdfText::money(25000, docStyle(), QStringLiteral("IQD")), PosPdfAlign::Left);
        const QByteArray pdf = PosPdfDocument::render(PosPdf::column({money}), docPageOf(PosPageFormat::roll80()));
        const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
        const QList<PdfProbe::Word> figure = wordsOf(words, {QStringLiteral("25,000")});
        // QCOMPARE leaves the test when it fails, so the [0] accesses below are reached only when
        // each list holds exactly one word.
        QCOMPARE(figure.size(), 1);
        // The letters of the symbol are looked up as separate words, which gives each its own box
        // to measure.
        const QList<PdfProbe::Word> ain = wordsOf(words, {QStringLiteral("ع")});
        const QList<PdfProbe::Word> dal = wordsOf(words, {QStringLiteral("د")});
        QCOMPARE(ain.size(), 1);
        QCOMPARE(dal.size(), 1);
        // On paper: ain at the left, dal at the right, the symbol 3 points right of the figure.
        QVERIFY(ain[0].box.left() < dal[0].box.left());
        // The gap runs from the right edge of the figure to the left edge of the ain, the symbol's
        // leftmost letter. With a figure ending at 50, the ain has to start between 52.5 and 53.5.
        QVERIFY2(qAbs(ain[0].box.left() - figure[0].box.right() - 3) <= 0.5,
                 qPrintable(QString::number(ain[0].box.left() - figure[0].box.right())));
        // In reading order: dal, full stop, ain.
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        QVERIFY2(text.contains(QStringLiteral("د.ع")), qPrintable(text));
    }

    void anArabicLabelValueLineKeepsTheMinusAndTheDateWhole()
    {
        const QByteArray pdf = PosPdfDocument::render(
            PosPdf::column({PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, QStringLiteral("المبلغ: "), docStyle(), QStringLiteral("-2,500")),
                            PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, QStringLiteral("التاريخ: "), docStyle(), QStringLiteral("05-03-2025"))},
                           PosPdfCrossAlign::Stretch),
            docPageOf(PosPageFormat::roll80()));
        const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
        // The minus has to be part of the same word as the figure. If it had drifted to the other
        // side or stood apart, no word would equal "-2,500".
        QCOMPARE(wordsOf(words, {QStringLiteral("-2,500")}).size(), 1);
        QCOMPARE(wordsOf(words, {QStringLiteral("05-03-2025")}).size(), 1);
        // Rules out both ways of going wrong in one search: a date with its groups reversed, and a
        // figure that has lost its minus.
        QVERIFY(wordsOf(words, {QStringLiteral("2025-03-05"), QStringLiteral("2,500")}).isEmpty());

        // The probe sees the fault the separate runs prevent: one Arabic string reorders both.
        const QByteArray joined = PosPdfDocument::render(
            PosReceiptPdfText::text(QStringLiteral("المبلغ: -2,500 التاريخ: 05-03-2025"), docStyle()), docPageOf(PosPageFormat::roll80()));
        // Under the Unicode bidi rules digits after Arabic letters count as Arabic numbers and the
        // hyphens between them run right to left, so 05-03-2025 is laid out as 2025-03-05. If this
        // stopped holding, the checks above would no longer prove anything.
        QCOMPARE(wordsOf(PdfProbe::words(joined), {QStringLiteral("2025-03-05")}).size(), 1);
    }

    void pagesMeasureTheirPaper_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The widths are millimetres turned into points: 80 / 25.4 x 72 = 226.8 and 58 / 25.4 x 72
        // = 164.4, both within the half point allowed. A height of -1 marks a roll, which has no
        // fixed height to expect.
        QTest::newRow("80 mm") << 80 << 227.0 << -1.0;
        QTest::newRow("58 mm") << 58 << 164.0 << -1.0;
        QTest::newRow("A4") << 210 << 595.0 << 842.0;
    }

    void pagesMeasureTheirPaper()
    {
        QFETCH(int, paper);
        QFETCH(double, width);
        QFETCH(double, height);
        // Only the paper is changed and the rest of the layout keeps its defaults, so the format
        // and the margins both follow from the paper width.
        PosReceiptLayout::Changes changes;
        changes.paperMm = paper;
        const PosReceiptLayout layout = PosReceiptLayout().copyWith(changes);
        const PosPageFormat format = layout.pageFormat();
        // A document object is used here in place of the static render, because its pageSize is
        // needed after the layout to check the height of a roll.
        PosPdfDocument doc(PosPdfPageFormat{format.widthPt, format.heightPt, layout.pageMargins()});
        doc.layout(PosReportBlocks::rollReportColumn({PosReceiptPdfText::text(QStringLiteral("فاتورة"), docStyle())}));
        const QList<QSizeF> sizes = PdfProbe::pageSizes(doc.toPdf());
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(qAbs(sizes[0].width() - width) <= 0.5, qPrintable(QString::number(sizes[0].width())));
        // A4 is held to its fixed height. A roll is as tall as its content, so the page in the PDF
        // is compared with the height the document itself arrived at.
        if (height > 0)
            QVERIFY2(qAbs(sizes[0].height() - height) <= 0.5, qPrintable(QString::number(sizes[0].height())));
        else
            QVERIFY(qAbs(sizes[0].height() - doc.pageSize().height()) <= 0.5);
    }

    void aRollGrowsWithItsContent()
    {
        // Renders the given number of one-line texts on an 80 mm roll and returns the size of
        // every page, so the callers can also see that the roll stayed one page.
        const auto rollOf = [](int lines) {
            std::vector<PosPdfNode> nodes;
            for (int i = 0; i < lines; ++i)
                nodes.push_back(PosReceiptPdfText::text(QStringLiteral("سطر %1").arg(i), docStyle()));
            return PdfProbe::pageSizes(PosPdfDocument::render(PosReportBlocks::rollReportColumn(nodes), docPageOf(PosPageFormat::roll80())));
        };
        const QList<QSizeF> five = rollOf(5);
        const QList<QSizeF> forty = rollOf(40);
        QCOMPARE(five.size(), 1);
        QCOMPARE(forty.size(), 1);
        // Eight times the lines do not give eight times the height, because the 16 points of top
        // and bottom margin count once in each. With lines of 16 points it would be 656 against
        // 96, a factor of about 6.8.
        QVERIFY(forty[0].height() > five[0].height() * 6);
        QVERIFY(qAbs(forty[0].width() - five[0].width()) < 0.01);
    }

    void aLongA4DocumentGoesOnToFurtherPages()
    {
        std::vector<std::vector<PosPdfNode>> rows;
        // A page has 762 points between its margins, so two pages hold 1524. Ninety rows pass that
        // once they average about 17 points each, counting 4 points of cell padding, and so reach
        // a third page.
        for (int i = 1; i <= 90; ++i)
            rows.push_back({PosReceiptPdfText::text(QStringLiteral("صنف رقم %1").arg(i), docStyle(11)),
                            PosReceiptPdfText::money(i * 250, docStyle(11), QStringLiteral("IQD"))});
        PosPdfTableOptions o;
        o.columnWidths = {3, 2};
        o.borderWidth = 0.8;
        o.cellPadding = QMarginsF(4, 2, 4, 2);
        o.direction = Qt::RightToLeft;
        o.columnAlign = {PosPdfAlign::Right, PosPdfAlign::Left};
        const QByteArray pdf = PosPdfDocument::render(
            PosReportBlocks::rollReportColumn({PosReceiptPdfText::text(QStringLiteral("تقرير المبيعات"), docStyle(18, true), PosPdfAlign::Center),
                                               PosReportBlocks::divider(), PosPdf::table(rows, o)}),
            docPageOf(PosPageFormat::a4(), 40));
        const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
        QVERIFY(sizes.size() >= 3);
        for (const QSizeF &s : sizes)
            QVERIFY(qAbs(s.width() - 595) <= 0.5 && qAbs(s.height() - 842) <= 0.5);
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        // Takes the first, middle and last rows, with amounts 250, 11250 and 22500, so that rows
        // dropped on a later page are noticed. formatAmount writes the figure searched for, so its
        // grouping is not spelled out here.
        for (int i : {1, 45, 90})
            QVERIFY2(text.contains(PosReceiptFormat::formatAmount(i * 250)), qPrintable(QString::number(i)));
        PdfProbe::renderPng(pdf, QStringLiteral("report-a4-ar"), 60);
    }

    void sampleReceiptsAreRenderedForALook_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("paper");
        // The row names double as the names of the PNG files, so they have to be unique and usable
        // as file names.
        QTest::newRow("sample-receipt-80mm-ar") << true << 80;
        QTest::newRow("sample-receipt-80mm-en") << false << 80;
        QTest::newRow("sample-receipt-58mm-ar") << true << 58;
    }

    void sampleReceiptsAreRenderedForALook()
    {
        QFETCH(bool, arabic);
        QFETCH(int, paper);
        // Any paper other than 58 is rendered as the 80 mm roll, so a new width in the data needs
        // a branch here.
        const PosPageFormat format = paper == 58 ? PosPageFormat::roll58() : PosPageFormat::roll80();
        const QByteArray pdf = PosPdfDocument::render(sampleReceipt(arabic), docPageOf(format, format.marginPt));
        const QStringList files = PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200);
        // A receipt on a roll has to give a single image. The check also guards the files.first()
        // below.
        QCOMPARE(files.size(), 1);
        qInfo().noquote() << "rendered" << files.first();
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        QVERIFY2(text.contains(QStringLiteral("05-03-2025")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("-2,500")), qPrintable(text));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included at the end; without
// it the class would lack its meta-object code and fail to link.
POS_TEST(TestPrintDocuments)

#include "test_print_documents.moc"
