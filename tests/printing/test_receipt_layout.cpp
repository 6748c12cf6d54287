// Receipts on rolls and on A4, read from the laid-out tree: sizes, the lines table, the totals,
// the meta block, the brand block and the order of the captions.
#include "domain/mappers/receipt_layout_mapper.h"
#include "l10n/pos_l10n.h"
#include "printing/pdf_probe.h"
#include "printing/print_run_check.h"
#include "printing/print_test_support.h"
#include "printing/receipt/pos_receipt_a4_layout.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/receipt/pos_receipt_header.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/receipt/pos_receipt_thermal_layout.h"
#include "printing/receipt_test_payloads.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

namespace RT = ReceiptTestPayloads;

namespace {

// Turns a missing text into an exception that names it, so callers can read rect and style at once
// without a null check. The reference points at a node of the tree passed in, so the document that
// holds the tree must be kept in a variable for as long as the node is used.
const PosPdfLaidOut &receiptText(const PosPdfLaidOut &root, const QString &text)
{
    const PosPdfLaidOut *node = root.findText(text);
    if (!node)
        throw std::runtime_error(("no text " + text).toStdString());
    return *node;
}

// The union of the rectangles of every text of the subtree.
QRectF receiptTextBounds(const PosPdfLaidOut &node)
{
    // Starts as a null rectangle, which is also the result for a subtree without texts. The first
    // text replaces it and each later one widens it. Callers also pass a Text node directly, so
    // this relies on findAll counting the node it is called on.
    QRectF bounds;
    for (const PosPdfLaidOut *t : node.findAll(PosPdfKind::Text))
        bounds = bounds.isNull() ? t->rect : bounds.united(t->rect);
    return bounds;
}

// The laid-out "caption: value" line of the caption.
const PosPdfLaidOut *receiptMetaEntry(const PosPdfLaidOut &root, const QString &caption)
{
    // Matches on the start of the text, so the value can follow the caption in the same node.
    // Callers usually pass the colon too, which keeps a caption from matching a longer one that
    // begins with the same word.
    const auto found = root.findAll([&caption](const PosPdfLaidOut &n) {
        return n.kind == PosPdfKind::Text && n.text.startsWith(caption);
    });
    // Null means no such line was printed. Tests use that to assert that an entry is absent, so
    // this helper does not throw as receiptText does.
    return found.empty() ? nullptr : found.front();
}

// Whether a text of the tree shows the value (values sit in directional isolates, and a time
// keeps its mark with a no-break space).
bool receiptShows(const PosPdfLaidOut &root, const QString &value)
{
    // The replacement works on a copy, so the tree is left as it was. The value looked for must be
    // written with ordinary spaces, as "9:07 م" is, or it would not match the converted text.
    for (const QString &t : root.texts())
        if (QString(t).replace(QChar(QChar::Nbsp), QLatin1Char(' ')).contains(value))
            return true;
    return false;
}

// Flattens everything printed after the lines table into one string per row, such as "caption =
// amount", in printed order. Comparing the whole list catches a missing row, an extra row and a
// wrong order alike, but it also means that blocks such as the thanks must be switched off first.
QStringList receiptTotalRows(const PosPdfLaidOut &root)
{
    QStringList out;
    for (const QStringList &row : RT::rowsAfterTable(root))
        out << RT::totalRowText(row);
    return out;
}

} // namespace

// Qt Test class whose slots mostly come in pairs: the slot ending in _data fills a table, and its
// partner runs once per row and reads the row with QFETCH. A test builds a JSON payload from the
// shared fixtures, changes the few fields it is about, lays the receipt out and then reads
// positions, sizes and texts from the resulting tree. No test depends on the outcome of another.
class TestReceiptLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test. Every width and line break checked below
    // depends on the metrics of the fonts loaded here.
    void initTestCase() { loadPrintFonts(); }

    // The expected sizes follow from the base size. On a roll the name is base + 4 with a bold
    // header and base + 2 with a regular one, the item note base - 2, the table note base - 1, the
    // free-order caption base + 1 and the thanks the base itself. On A4 the name is base + 6, the
    // table the base, both notes base - 1, the free-order caption the base and the thanks base +
    // 1.
    void sizesFollowTheBaseSize_data()
    {
        QTest::addColumn<Json>("layout"); // null: the payload has no layout
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("name");
        QTest::addColumn<bool>("nameBold");
        QTest::addColumn<double>("table");
        QTest::addColumn<double>("itemNote");
        QTest::addColumn<double>("tableNote");
        QTest::addColumn<double>("freeOrder");
        QTest::addColumn<double>("thanks");

        // Page widths are in points, millimetres × 72 / 25.4: 80 mm gives 226.77, 58 mm gives
        // 164.41 and 210 mm gives 595.28.
        const double roll80 = 226.77;
        QTest::newRow("no layout: 80 mm, 13, bold header") << Json() << roll80 << 17.0 << true << 12.0 << 11.0 << 12.0 << 14.0 << 13.0;
        QTest::newRow("80 mm, 13, regular header") << Json{{"bold_header", false}} << roll80 << 15.0 << false << 12.0 << 11.0
                                                   << 12.0 << 14.0 << 13.0;
        // The table is normally one point under the base, 13 giving 12 and 11 giving 10, but at a
        // base of 10 it stays at 10 instead of dropping to 9. The notes have no such stop: the
        // item note goes down to 8.
        QTest::newRow("80 mm, 10: the table keeps the base size")
            << Json{{"font_size_pt", 10}} << roll80 << 14.0 << true << 10.0 << 8.0 << 9.0 << 11.0 << 10.0;
        QTest::newRow("58 mm, 11") << Json{{"paper_mm", 58}, {"font_size_pt", 11}} << 164.41 << 15.0 << true << 10.0 << 9.0
                                   << 10.0 << 12.0 << 11.0;
        QTest::newRow("paper 100 is the 80 mm roll") << Json{{"paper_mm", 100}} << roll80 << 17.0 << true << 12.0 << 11.0
                                                     << 12.0 << 14.0 << 13.0;
        // The expected sizes are those of A4 at a base of 23, so compact density takes two points
        // off the 25 asked for: name 23 + 6 = 29, table 23, notes 22, thanks 24.
        QTest::newRow("compact density") << Json{{"density", "compact"}, {"font_size_pt", 25}, {"paper_mm", 210}} << 595.28
                                         << 29.0 << true << 23.0 << 22.0 << 22.0 << 23.0 << 24.0;
        QTest::newRow("A4, 13") << Json{{"paper_mm", 210}} << 595.28 << 19.0 << true << 13.0 << 12.0 << 12.0 << 13.0 << 14.0;
    }

    void sizesFollowTheBaseSize()
    {
        QFETCH(Json, layout);
        QFETCH(double, pageWidth);
        QFETCH(double, name);
        QFETCH(bool, nameBold);
        QFETCH(double, table);
        QFETCH(double, itemNote);
        QFETCH(double, tableNote);
        QFETCH(double, freeOrder);
        QFETCH(double, thanks);

        // The hospitality flag and label are set so that the free-order caption is printed; its
        // size is one of those checked below.
        Json payload = RT::with(RT::whole(true), "receipt", {{"is_hospitality", true}, {"hospitality_label", "ضيافة الطاولة"}});
        // A null row removes the layout object altogether, which tests the defaults. Any other row
        // is laid over the fixture's layout key by key, so the fields it does not name keep the
        // fixture's values.
        if (layout.is_null())
            payload.erase("layout");
        else
            for (const auto &[key, value] : layout.items())
                payload = RT::withLayout(payload, {{key.c_str(), value}});
        const auto doc = RT::layOut(payload);
        const PosPdfLaidOut &root = doc->laidOut();

        // The expected widths are rounded to two decimals, hence the tolerance; the font sizes
        // below are compared as they are.
        QVERIFY(qAbs(doc->pageSize().width() - pageWidth) < 0.01);
        const PosPdfLaidOut &title = receiptText(root, QStringLiteral("مطعم فيلمورا"));
        QCOMPARE(title.style.fontSize, name);
        QCOMPARE(title.style.isBold(), nameBold);
        QCOMPARE(receiptText(root, QStringLiteral("4,500")).style.fontSize, table);
        // A caption is set smaller only when its column has no room for it.
        QVERIFY(receiptText(root, QStringLiteral("السعر")).style.fontSize <= table);
        QVERIFY(receiptText(root, QStringLiteral("السعر")).style.isBold());
        QCOMPARE(receiptText(root, QStringLiteral("بدون بصل")).style.fontSize, itemNote);
        QCOMPARE(receiptText(root, QStringLiteral("أحمر · كبير")).style.fontSize, itemNote);
        QCOMPARE(receiptMetaEntry(root, QStringLiteral("ملاحظة الطاولة: "))->style.fontSize, tableNote);
        QVERIFY(receiptMetaEntry(root, QStringLiteral("ملاحظة الطاولة: "))->text.contains(QStringLiteral("قرب النافذة")));
        QCOMPARE(receiptText(root, QStringLiteral("ضيافة الطاولة")).style.fontSize, freeOrder);
        QVERIFY(receiptText(root, QStringLiteral("ضيافة الطاولة")).style.isBold());
        QCOMPARE(receiptText(root, QStringLiteral("شكراً لزيارتكم")).style.fontSize, thanks);
    }

    // A receipt whose content fits a sheet prints on one, in every language, at the layout's type
    // sizes: only the line height, which the layout leaves open, is closer.
    void aShortA4ReceiptIsOneSheet_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char *lang : {"ar", "ku", "fa", "en", "tr"})
            QTest::newRow(lang) << QString::fromLatin1(lang);
    }

    void aShortA4ReceiptIsOneSheet()
    {
        QFETCH(QString, lang);
        const Json payload = RT::withLayout(RT::wholeIn(lang), {{"paper_mm", 210}});
        const auto doc = RT::layOut(payload);
        // QCOMPARE needs both sides to be of the same type, so the 1 is cast to the type that
        // size() returns.
        QCOMPARE(doc->pages().size(), std::size_t(1));
        const PosPdfLaidOut &root = doc->laidOut();
        const QString thanks = QString::fromStdString(payload["receipt"]["labels"]["thanks"].get<std::string>());
        // 14 for the thanks and 19 for the name are the sizes of the "A4, 13" row of
        // sizesFollowTheBaseSize, so a receipt squeezed onto one sheet by shrinking its type would
        // fail here.
        QCOMPARE(receiptText(root, thanks).style.fontSize, 14.0);
        QCOMPARE(receiptText(root, QString::fromStdString(payload["restaurant"]["name"].get<std::string>())).style.fontSize, 19.0);
        // Nothing set smaller than the layout's sizes: 13 for the table and totals, 12 for notes.
        for (const PosPdfLaidOut *text : root.findAll(PosPdfKind::Text))
            QVERIFY2(text->style.fontSize >= 12, qPrintable(text->text + QLatin1Char(' ') + QString::number(text->style.fontSize)));
        // The loop above would accept a table figure at 12, the size of the notes. This pins a
        // body cell of the table to its full 13.
        QVERIFY(receiptText(root, QStringLiteral("9,000")).style.fontSize == 13.0);
    }

    // Longer receipts flow over sheets between the rows of the lines table, and the totals, the
    // other currencies, the note and the thanks go to a sheet together, wherever the break falls.
    void aLongA4ReceiptBreaksBetweenRows_data()
    {
        // The language matters because captions and names differ in width, and so in how they wrap
        // and how tall the receipt gets.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("sheets"); // at least
        for (const char *lang : {"ar", "ku", "en"}) {
            QTest::addRow("%s, 60 lines", lang) << QString::fromLatin1(lang) << 60 << 2;
            // These lengths move the end of the table to different heights on the sheet, so that
            // the closing block meets the page break in different ways. Their minimum of 1 leaves
            // the number of sheets open; only the 60 lines above must need a second one.
            for (const int lines : {6, 26, 45})
                QTest::addRow("%s, %d lines", lang, lines) << QString::fromLatin1(lang) << lines << 1;
        }
    }

    void aLongA4ReceiptBreaksBetweenRows()
    {
        QFETCH(QString, lang);
        QFETCH(int, lines);
        QFETCH(int, sheets);
        const Json payload = RT::withLines(RT::withLayout(RT::wholeIn(lang), {{"paper_mm", 210}}), lines);
        const auto doc = RT::layOut(payload);
        // The tree is laid out as one tall strip, and each page is a window from top to bottom on
        // it. Rectangles of nodes and page windows therefore share the same vertical coordinate.
        const std::vector<PosPdfPageWindow> &pages = doc->pages();
        QVERIFY2(int(pages.size()) >= sheets, qPrintable(QString::number(pages.size())));
        // Returns the index of the page whose window holds the rectangle completely, or -1 when a
        // break cuts through it. With a window ending at 800, for example, a row from 790 to 810
        // lies in no window and gives -1. The 0.01 absorbs rounding where a row touches the edge.
        const auto pageOf = [&pages](const QRectF &rect) {
            for (std::size_t i = 0; i < pages.size(); ++i)
                if (rect.top() >= pages[i].top - 0.01 && rect.bottom() <= pages[i].bottom + 0.01)
                    return int(i);
            return -1;
        };
        const PosPdfLaidOut &root = doc->laidOut();
        const PosPdfLaidOut *table = root.findAll(PosPdfKind::Table).front();
        // One row more than the order has lines: the caption row is the table's first child.
        QCOMPARE(int(table->children.size()), lines + 1);
        // A row that a page break cuts gets -1 from pageOf, and the failure message then prints
        // the texts of that row.
        for (const PosPdfLaidOut &row : table->children)
            QVERIFY2(pageOf(row.rect) >= 0, qPrintable(row.texts().join(QLatin1Char(' '))));
        const QString thanks = QString::fromStdString(payload["receipt"]["labels"]["thanks"].get<std::string>());
        const int thanksPage = pageOf(receiptText(root, thanks).rect);
        QVERIFY(thanksPage >= 0);
        // The caption is read through PosReceiptData and not written out, because it depends on
        // the language of the row. It is used to find the final total in the tree.
        const QString finalTotal = PosReceiptData::fromPayload(payload, RT::fixedNow()).caption("final_total");
        // The final total stands near the start of the closing block and the thanks at its end.
        // When both are on one page, what is printed between them is on that page too.
        QCOMPARE(pageOf(receiptText(root, finalTotal).rect), thanksPage);
        // The sheets are used: none but the last is left less than half full.
        for (std::size_t i = 0; i + 1 < pages.size(); ++i)
            QVERIFY2(pages[i].bottom - pages[i].top > 400, qPrintable(QString::number(pages[i].bottom - pages[i].top)));
    }

    // On every paper and in every language, no date, no time with its mark and no figure with its
    // currency sign is broken over two lines; the time stands whole beside or under its caption.
    void noTimeFigureOrDateIsBroken_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("paper");
        // Three papers by five languages give fifteen rows. The narrow roll is the hardest case,
        // since its columns leave the least room for a date or an amount with its sign.
        for (const int paper : {58, 80, 210})
            for (const char *lang : {"ar", "ku", "fa", "en", "tr"})
                QTest::addRow("%d, %s", paper, lang) << QString::fromLatin1(lang) << paper;
    }

    void noTimeFigureOrDateIsBroken()
    {
        QFETCH(QString, lang);
        QFETCH(int, paper);
        const Json payload = RT::withLayout(RT::wholeIn(lang), {{"paper_mm", paper}});
        const auto doc = RT::layOut(payload);
        const PosPdfLaidOut &root = doc->laidOut();
        // Collects every broken run instead of stopping at the first, so one failure lists all the
        // places that were split.
        const QStringList broken = PrintRunCheck::brokenRuns(root);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));

        const QString caption = QString::fromStdString(payload["receipt"]["labels"]["time_prefix"].get<std::string>());
        // The caption comes from the payload's own labels, so the search follows the language. The
        // colon is added because it is part of the printed line.
        const PosPdfLaidOut *time = receiptMetaEntry(root, caption + QLatin1Char(':'));
        QVERIFY(time);
        // The value may share a line with its caption or wrap under it. In both cases the end of
        // the entry is the last line, so that is the one to examine.
        const QString last = PdfProbe::normalized(time->lines().constLast());
        // Arabic paper writes the short mark; every other language its own word ("9:07 PM").
        const QString evening = lang == QLatin1String("ar")
                                    ? QStringLiteral("م")
                                    : PosL10n(PosLocales::fromCode(lang)).t(QStringLiteral("time.pm"));
        const QString clock = QStringLiteral("9:07 ") + evening;
        // Two shapes pass: the clock alone on the last line, or caption and clock together on it.
        // If the line broke between "9:07" and its mark, the last line would hold only the mark
        // and match neither.
        QVERIFY2(last == clock || last == caption + QStringLiteral(": ") + clock, qPrintable(time->lines().join(QStringLiteral(" | "))));
    }

    void withoutLinesTheTablePrintsItsHeaderAndOneRowOfDashes_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<QStringList>("header");
        // The captions are listed as they stand on paper from left to right: unit price, quantity,
        // item, total. Without prices both money columns go, and quantity and item remain.
        QTest::newRow("80 mm") << 80 << true << QStringList{"السعر", "العدد", "اسم المادة", "الإجمالي"};
        QTest::newRow("80 mm without prices") << 80 << false << QStringList{"العدد", "اسم المادة"};
        QTest::newRow("A4") << 210 << true << QStringList{"السعر", "العدد", "اسم المادة", "الإجمالي"};
        QTest::newRow("A4 without prices") << 210 << false << QStringList{"العدد", "اسم المادة"};
    }

    void withoutLinesTheTablePrintsItsHeaderAndOneRowOfDashes()
    {
        QFETCH(int, paper);
        QFETCH(bool, prices);
        QFETCH(QStringList, header);
        Json payload = RT::withLayout(RT::minimal(), {{"paper_mm", paper}, {"show_item_prices", prices}});
        // The items are replaced by an empty array, not removed, so the case under test is an
        // order that has a list with nothing in it.
        payload["order"]["items"] = Json::array();
        const auto doc = RT::layOut(payload);
        const QList<QStringList> rows = RT::tableRows(doc->laidOut());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], header);
        // The expected row is built from the header's length, so it has four dashes with prices
        // and two without.
        QCOMPARE(rows[1], QStringList(QList<QString>(header.size(), QStringLiteral("—"))));

        // Columns stand left to right in that order; the item's dash at the right of its cell.
        const PosPdfLaidOut *table = doc->laidOut().findAll(PosPdfKind::Table).front();
        const PosPdfLaidOut &dashes = table->children[1];
        // Starts at 1 because each cell is compared with the one before it. Rising left edges
        // prove that the order of the children is also the order on paper, which the comparison of
        // texts alone does not show.
        for (std::size_t c = 1; c < dashes.children.size(); ++c)
            QVERIFY(dashes.children[c].rect.left() > dashes.children[c - 1].rect.left());
        // The item column is looked up by its caption because its index changes: 2 with prices, 1
        // without.
        const int item = header.indexOf(QStringLiteral("اسم المادة"));
        const PosPdfLaidOut &cell = dashes.children[item];
        const QRectF dash = receiptTextBounds(cell);
        // The gap between the dash and the right edge of the cell is the cell's padding, 4 points
        // on A4 and 3 on a roll. A dash that is centred or set to the left would leave a far
        // larger gap.
        QVERIFY2(qAbs(cell.rect.right() - dash.right() - (paper == 210 ? 4 : 3)) < 0.5,
                 qPrintable(QString::number(cell.rect.right() - dash.right())));
    }

    void lineCells_data()
    {
        QTest::addColumn<Json>("line");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QStringList>("cells");
        // RT::line takes the name, the quantity, the unit price and the line total. The unit price
        // is erased rather than left at 0, so that the fallback runs: 4500 / 3 = 1,500.
        Json noPrice = RT::line(QStringLiteral("كباب"), 3, 0, 4500);
        noPrice.erase("unit_price");
        QTest::newRow("the unit price defaults to total / qty") << noPrice << true << QStringList{"1,500", "3", "كباب", "4,500"};
        // With a quantity of 0 there is nothing to divide by, so the line total of 500 is shown as
        // the unit price as well.
        Json zero = RT::line(QStringLiteral("كباب"), 0, 0, 500);
        zero.erase("unit_price");
        QTest::newRow("quantity 0: the unit price is the total") << zero << true << QStringList{"500", "0", "كباب", "500"};
        // The payload still carries a total of 2000 for the free line. The printed total is 0,
        // while the unit price stays at 1,000 and the hospitality caption follows the name.
        Json free = RT::line(QStringLiteral("شاي"), 2, 1000, 2000);
        free["is_hospitality"] = true;
        QTest::newRow("a free line prints 0 and its caption") << free << true << QStringList{"1,000", "2", "شاي ضيافة", "0"};
        QTest::newRow("a fraction") << RT::line(QStringLiteral("لحم"), 1.25, 2000, 2500) << true
                                    << QStringList{"2,000", "1.25", "لحم", "2,500"};
        // 2.0004 is 0.0004 away from 2, inside the 0.001 limit, so the quantity prints as 2.
        // Amounts are not rounded this way: the total keeps its fraction as 2,000.4.
        QTest::newRow("within 0.001 of a whole number") << RT::line(QStringLiteral("لحم"), 2.0004, 1000, 2000.4) << true
                                                        << QStringList{"1,000", "2", "لحم", "2,000.4"};
        // Only the unit price loses its sign. The total stays at -1,500, so the line can still be
        // recognised as a refund.
        QTest::newRow("a refund prints the price without its sign")
            << RT::line(QStringLiteral("مرتجع"), 1, -1500, -1500) << true << QStringList{"1,500", "1", "مرتجع", "-1,500"};
        // The blanks around the note are there to show that it is trimmed. Colour and size are
        // joined with " · " and come before the note.
        Json noted = RT::line(QStringLiteral("برغر"), 1, 6000, 6000);
        noted["notes"] = "  بدون بصل  ";
        noted["color"] = "أحمر";
        noted["size"] = "كبير";
        QTest::newRow("variant and note under the name") << noted << true << QStringList{"6,000", "1", "برغر أحمر · كبير بدون بصل", "6,000"};
        // Switching notes off removes the note alone; colour and size belong to the item and still
        // print.
        QTest::newRow("notes switched off") << noted << false << QStringList{"6,000", "1", "برغر أحمر · كبير", "6,000"};
    }

    void lineCells()
    {
        QFETCH(Json, line);
        QFETCH(bool, notes);
        QFETCH(QStringList, cells);
        Json payload = RT::withLayout(RT::minimal(), {{"show_item_notes", notes}});
        payload["order"]["items"] = Json::array({line});
        // The laid-out document is a temporary that lives until the end of this statement. That is
        // enough here because the rows are copied out as strings; a test that keeps nodes must
        // hold the document in a variable.
        const QList<QStringList> rows = RT::tableRows(RT::layOut(payload)->laidOut());
        // One caption row and one line. QCOMPARE leaves the test when the count is wrong, so
        // rows[1] is only read when it exists.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1], cells);
    }

    // No amount and no caption of the lines table is broken over two lines, however narrow the
    // roll and large the type; the item names wrap instead.
    void noAmountOrCaptionIsBroken_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("font");
        QTest::addColumn<bool>("english");
        QTest::newRow("58 mm, 9") << 58 << 9.0 << false;
        QTest::newRow("58 mm, 10") << 58 << 10.0 << false;
        QTest::newRow("58 mm, 13") << 58 << 13.0 << false;
        QTest::newRow("58 mm, 13, English") << 58 << 13.0 << true;
        QTest::newRow("80 mm, 13") << 80 << 13.0 << false;
        QTest::newRow("80 mm, 16") << 80 << 16.0 << false;
        QTest::newRow("A4, 28") << 210 << 28.0 << false;
    }

    void noAmountOrCaptionIsBroken()
    {
        QFETCH(int, paper);
        QFETCH(double, font);
        QFETCH(bool, english);
        Json payload = RT::withLayout(RT::whole(!english), {{"paper_mm", paper}, {"font_size_pt", font}});
        // Six figures fit a 58 mm roll, seven an 80 mm one.
        const double unit = paper == 58 ? 12500 : 125000;
        // The line is added to the fixture's own items, so the column widths have to suit ordinary
        // amounts and this wide one together. Its name has two words and may wrap.
        payload["order"]["items"].push_back(RT::line(QStringLiteral("Mixed grill"), 12, unit, unit * 12));
        const auto doc = RT::layOut(payload);
        const PosPdfLaidOut *table = doc->laidOut().findAll(PosPdfKind::Table).front();
        // The size the table has on a roll for this base, for example 12 for 13. On A4 the table
        // uses the base size itself, which is why the comparison below chooses between the two.
        const double size = PosReceiptThermalLayout::tableSize(font);
        bool fullSizeCaption = false;
        for (const PosPdfLaidOut &row : table->children)
            for (std::size_t c = 0; c < row.children.size(); ++c) {
                // Index 2 is the item column while prices are shown, after price and quantity. It
                // is skipped because names are allowed to wrap.
                if (c == 2) // the item column
                    continue;
                for (const PosPdfLaidOut *text : row.children[c].findAll(PosPdfKind::Text)) {
                    QVERIFY2(text->lineCount == 1, qPrintable(text->text));
                    // The caption row is recognised by its address, which works because row is a
                    // reference into table->children; a copied row would never match. One caption
                    // at the full table size is enough, as others may be set smaller to fit their
                    // column.
                    if (&row == &table->children.front() && text->style.fontSize == (paper == 210 ? font : size))
                        fullSizeCaption = true;
                }
            }
        // Finding the formatted total as a text shows that the wide amount was printed in full and
        // not shortened to fit.
        QVERIFY(doc->laidOut().findText(PosReceiptFormat::formatAmount(unit * 12)));
        // On the 58 mm roll every caption may have to shrink, so only the wider papers must keep
        // at least one at full size.
        if (paper != 58)
            QVERIFY(fullSizeCaption);
    }

    void totals_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<Json>("receipt");
        QTest::addColumn<Json>("order");
        QTest::addColumn<Json>("layout");
        QTest::addColumn<QStringList>("rows");

        const Json labels{{"discount", "الخصم"}, {"payable", "المستحق"}};
        // The figures agree with each other: 20,000 - 2,000 + 1,000 + 500 = 19,500, and 20,000
        // received leaves 500 change. The tax labels come from the receipt itself, while the
        // discount caption comes from the labels object.
        const Json breakdown{{"labels", labels},         {"subtotal", 20000},       {"discount_amount", 2000},
                             {"tax_state_amount", 1000}, {"tax_service_amount", 500}, {"total", 19500},
                             {"tax_state_label", "ضريبة الدولة"}, {"tax_service_label", "ضريبة الخدمة"},
                             {"received_iqd", 20000},    {"change_iqd", 500}};
        // The discount is given as a positive 2000 and printed with a minus sign. The order is
        // fixed: subtotal, discount, state tax, service tax, final total, paid, change.
        const QStringList breakdownRows{"اجمالي الفاتورة = 20,000 د.ع", "الخصم = -2,000 د.ع", "ضريبة الدولة = 1,000 د.ع",
                                        "ضريبة الخدمة = 500 د.ع",      "المجموع النهائي = 19,500 د.ع",
                                        "المدفوع = 20,000 د.ع",         "الباقي = 500 د.ع"};
        QTest::newRow("breakdown, discount and taxes") << 80 << breakdown << Json::object() << Json::object() << breakdownRows;
        QTest::newRow("A4: the same in the box") << 210 << breakdown << Json::object() << Json::object() << breakdownRows;

        // Amounts of 0 drop their rows completely instead of printing 0. With no received or paid
        // amount in the payload, the paid line takes the total, and the change prints as 0.
        const Json zeros{{"subtotal", 5000}, {"discount_amount", 0}, {"tax_state_amount", 0}, {"tax_service_amount", 0}, {"total", 5000}};
        QTest::newRow("discount and taxes at 0; paid is the total") << 80 << zeros << Json::object() << Json::object()
                                                                   << QStringList{"اجمالي الفاتورة = 5,000 د.ع", "المجموع النهائي = 5,000 د.ع",
                                                                                  "المدفوع = 5,000 د.ع", "الباقي = 0 د.ع"};
        QTest::newRow("without a subtotal only the final line")
            << 80 << Json{{"total", 5000}, {"received_iqd", 10000}, {"change_iqd", 5000}} << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 5,000 د.ع", "المدفوع = 10,000 د.ع", "الباقي = 5,000 د.ع"};
        // The received amount of 10000 is there on purpose: a draft must ignore it and print
        // neither paid nor change.
        QTest::newRow("a draft has no paid lines")
            << 80 << Json{{"subtotal", 5000}, {"total", 5000}, {"is_draft", true}, {"received_iqd", 10000}} << Json::object()
            << Json::object() << QStringList{"اجمالي الفاتورة = 5,000 د.ع", "المجموع النهائي = 5,000 د.ع"};
        // A received amount of 0 counts as not given, so paid_iqd is printed. The change is not
        // worked out from 25,000 - 24,750; without change_iqd it prints as 0.
        QTest::newRow("paid from paid_iqd when nothing was received")
            << 80 << Json{{"total", 24750}, {"received_iqd", 0}, {"paid_iqd", 25000}} << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 24,750 د.ع", "المدفوع = 25,000 د.ع", "الباقي = 0 د.ع"};
        // The lookup is made field by field: the total is taken from the receipt although the
        // order has one too, and the subtotal, which the receipt lacks, comes from the order.
        QTest::newRow("the receipt's values win, the order's fill in")
            << 80 << Json{{"total", 5000}} << Json{{"total", 6000}, {"subtotal", 6000}} << Json::object()
            << QStringList{"اجمالي الفاتورة = 6,000 د.ع", "المجموع النهائي = 5,000 د.ع", "المدفوع = 5,000 د.ع", "الباقي = 0 د.ع"};
        // For a free order the final line carries the payable caption instead of the final-total
        // one. A total of 0 is a real value here and still prints.
        QTest::newRow("a free order is payable")
            << 80 << Json{{"labels", labels}, {"total", 0}, {"is_hospitality", true}, {"hospitality_label", "ضيافة"}}
            << Json::object() << Json{{"show_paid_amounts", false}} << QStringList{"المستحق = 0 د.ع"};
        QTest::newRow("breakdown and paid amounts switched off")
            << 80 << breakdown << Json::object() << Json{{"show_tax_breakdown", false}, {"show_paid_amounts", false}}
            << QStringList{"المجموع النهائي = 19,500 د.ع"};

        // The first entry of amounts is the dinar total itself. It is not printed again under the
        // final line, so only the dollar entry adds a row.
        const Json twoCurrencies{{"total", 5000},
                                 {"amounts", Json::array({Json{{"label", "دينار"}, {"amount", 5000}, {"symbol", "د.ع"}},
                                                          Json{{"label", "USD"}, {"amount", 3.85}, {"symbol", "$"}}})}};
        QTest::newRow("other currencies under the final line")
            << 80 << twoCurrencies << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 5,000 د.ع", "USD = 3.85 $", "المدفوع = 5,000 د.ع", "الباقي = 0 د.ع"};
        // On A4 the paid and change rows stay with the totals in the box, and the other currencies
        // follow after them. On a roll the other currencies come between the final total and the
        // paid rows.
        QTest::newRow("A4: other currencies below the box")
            << 210 << twoCurrencies << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 5,000 د.ع", "المدفوع = 5,000 د.ع", "الباقي = 0 د.ع", "USD = 3.85 $"};
        // Dinars with dollars or euros: what was paid in each currency, as the settlement and the
        // drawer count it; the bill's total in dollars above stays a total.
        const Json dinarsWithDollars{{"total", 3750},
                                     {"amounts", Json::array({Json{{"label", "USD"}, {"amount", 2.86}, {"symbol", "$"}}})},
                                     {"received_iqd", 1250}, {"paid_iqd", 1250}, {"paid_usd", 2}, {"paid_eur", nullptr},
                                     {"change_iqd", 0}};
        // Two rows carry the paid caption, one for each currency, with dinars first. The 2.86 $
        // above them is the whole bill converted, and the 2 $ below is what was handed over.
        QTest::newRow("dinars with dollars: each part paid")
            << 80 << dinarsWithDollars << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع", "USD = 2.86 $", "المدفوع = 1,250 د.ع", "المدفوع = 2 $", "الباقي = 0 د.ع"};
        QTest::newRow("A4: dinars with dollars in the box")
            << 210 << dinarsWithDollars << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع", "المدفوع = 1,250 د.ع", "المدفوع = 2 $", "الباقي = 0 د.ع", "USD = 2.86 $"};
        // Both dinar amounts are present and 0, and a foreign part was paid, so no dinar paid row
        // appears and the total is not used in its place. The change still prints in dinars.
        QTest::newRow("euros alone cover the bill: no dinars are said to be paid")
            << 80 << Json{{"total", 5000}, {"received_iqd", 0}, {"paid_iqd", 0}, {"paid_eur", 4}, {"change_iqd", 750}}
            << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 5,000 د.ع", "المدفوع = 4 €", "الباقي = 750 د.ع"};
        // There is no paid_usd here, so received_usd supplies the amount. Without change_iqd the
        // change prints as 0 dinars.
        QTest::newRow("dollars received stand in for dollars paid")
            << 80 << Json{{"total", 12750}, {"received_iqd", 0}, {"received_usd", 10}} << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 12,750 د.ع", "المدفوع = 10 $", "الباقي = 0 د.ع"};
        // Dinars with a third currency carry its amount as paid_usd: it prints with that currency's
        // sign, or with its code when it has none of its own.
        QTest::newRow("dinars with liras: their amount with the lira sign")
            << 80 << Json{{"total", 3750}, {"received_iqd", 1250}, {"paid_iqd", 1250}, {"paid_usd", 63}, {"change_iqd", 0}}
            << Json{{"settle_currency", "both:TRY"}} << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع", "المدفوع = 1,250 د.ع", "المدفوع = 63 ₺", "الباقي = 0 د.ع"};
        // The code is given in lower case and printed in upper case. The fraction of 7.5 is kept.
        QTest::newRow("dinars with dirhams: their amount with the code")
            << 80 << Json{{"total", 3750}, {"received_iqd", 1000}, {"paid_iqd", 1000}, {"paid_usd", 7.5}, {"change_iqd", 0}}
            << Json{{"settle_currency", "both:aed"}} << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع", "المدفوع = 1,000 د.ع", "المدفوع = 7.5 AED", "الباقي = 0 د.ع"};
        // Euros have a key of their own, so even with the currency named by its code the amount is
        // read from paid_eur and not from paid_usd.
        QTest::newRow("dinars with euros chosen by their code")
            << 80 << Json{{"total", 3750}, {"received_iqd", 1000}, {"paid_iqd", 1000}, {"paid_eur", 2}, {"change_iqd", 0}}
            << Json{{"settle_currency", "both:eur"}} << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع", "المدفوع = 1,000 د.ع", "المدفوع = 2 €", "الباقي = 0 د.ع"};
        // A bill paid all in one other currency carries the amount received and the change in its
        // units under the dinar keys: both print in that currency, never as dinars.
        QTest::newRow("dollars alone: paid and change in dollars")
            << 80 << Json{{"total", 28500}, {"received_iqd", 25}, {"change_iqd", 3.24}}
            << Json{{"settle_currency", "USD"}, {"currency", "IQD"}} << Json::object()
            << QStringList{"المجموع النهائي = 28,500 د.ع", "المدفوع = 25 $", "الباقي = 3.24 $"};
        // The row of the converted total prints the symbol the payload gives, "GBP", while the
        // paid and change rows use the sign that belongs to the code, £. The two come from
        // different sources and may differ on one receipt.
        QTest::newRow("pounds alone: paid and change in pounds")
            << 80
            << Json{{"total", 28500},
                    {"amounts", Json::array({Json{{"label", "GBP"}, {"amount", 17.07}, {"symbol", "GBP"}}})},
                    {"received_iqd", 20},
                    {"change_iqd", 2.93}}
            << Json{{"settle_currency", "GBP"}} << Json::object()
            << QStringList{"المجموع النهائي = 28,500 د.ع", "GBP = 17.07 GBP", "المدفوع = 20 £", "الباقي = 2.93 £"};
        QTest::newRow("A4: pounds alone in the box")
            << 210
            << Json{{"total", 28500},
                    {"amounts", Json::array({Json{{"label", "GBP"}, {"amount", 17.07}, {"symbol", "GBP"}}})},
                    {"received_iqd", 20},
                    {"change_iqd", 2.93}}
            << Json{{"settle_currency", "GBP"}} << Json::object()
            << QStringList{"المجموع النهائي = 28,500 د.ع", "المدفوع = 20 £", "الباقي = 2.93 £", "GBP = 17.07 GBP"};
        // A received amount of 0 leaves nothing in dollars to show, so the paid line falls back to
        // paid_iqd. That figure is in dinars and must keep the dinar sign, although
        // settle_currency names dollars.
        QTest::newRow("dollars alone without the amount received: the server's dinars")
            << 80 << Json{{"total", 28500}, {"received_iqd", 0}, {"paid_iqd", 28500}}
            << Json{{"settle_currency", "USD"}} << Json::object()
            << QStringList{"المجموع النهائي = 28,500 د.ع", "المدفوع = 28,500 د.ع", "الباقي = 0 د.ع"};
        // A lower-case "iqd" must be recognised as the base currency. Treated as a foreign one, it
        // would print these amounts with a sign or code of its own.
        QTest::newRow("the base currency's own code stays dinars")
            << 80 << Json{{"total", 14250}, {"received_iqd", 14625}, {"change_iqd", 500}}
            << Json{{"settle_currency", "iqd"}} << Json::object()
            << QStringList{"المجموع النهائي = 14,250 د.ع", "المدفوع = 14,625 د.ع", "الباقي = 500 د.ع"};
        // Foreign parts of 0 are treated like missing ones and add no rows; the dinars print as
        // they would without them.
        QTest::newRow("no foreign part: the dinars alone")
            << 80 << Json{{"total", 5000}, {"received_iqd", 10000}, {"paid_usd", 0}, {"paid_eur", 0}, {"change_iqd", 5000}}
            << Json::object() << Json::object() << QStringList{"المجموع النهائي = 5,000 د.ع", "المدفوع = 10,000 د.ع", "الباقي = 5,000 د.ع"};
        // The draft rule comes before the foreign parts, so paid_usd is ignored just as
        // received_iqd is in the draft row further up.
        QTest::newRow("a draft says nothing of a foreign part")
            << 80 << Json{{"total", 3750}, {"is_draft", true}, {"paid_usd", 2}} << Json::object() << Json::object()
            << QStringList{"المجموع النهائي = 3,750 د.ع"};
        QTest::newRow("dual currency switched off") << 80 << twoCurrencies << Json::object() << Json{{"show_dual_currency", false}}
                                                    << QStringList{"المجموع النهائي = 5,000 د.ع", "المدفوع = 5,000 د.ع", "الباقي = 0 د.ع"};
    }

    void totals()
    {
        QFETCH(int, paper);
        QFETCH(Json, receipt);
        QFETCH(Json, order);
        QFETCH(Json, layout);
        QFETCH(QStringList, rows);
        // The thanks are switched off because receiptTotalRows collects whatever follows the
        // table, and an extra line would end up in the compared list.
        Json payload = RT::withLayout(RT::minimal(), {{"paper_mm", paper}, {"show_thanks", false}});
        payload["receipt"]["currency_symbol"] = "د.ع";
        // The fixture's total is removed first, so the total that is printed can only come from
        // the row's own data.
        payload["receipt"].erase("total");
        // The row is merged key by key after the fixture's values are set, so it can override each
        // of them, and the keys it does not name stay. The order and the layout are treated the
        // same way.
        for (const auto &[key, value] : receipt.items())
            payload["receipt"][key] = value;
        for (const auto &[key, value] : order.items())
            payload["order"][key] = value;
        for (const auto &[key, value] : layout.items())
            payload["layout"][key] = value;
        QCOMPARE(receiptTotalRows(RT::layOut(payload)->laidOut()), rows);
    }

    void taxLabelsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<Json>("label");
        QTest::addColumn<Json>("caption");
        QTest::addColumn<QString>("printed");
        // The Arabic name acts as a standard text: for other languages it gives way to the
        // caption, while a label that differs from it is kept as written.
        const Json stateName("ضريبة الدولة");
        QTest::newRow("ar keeps the Arabic name") << "tax_state" << "ar" << stateName << Json("State tax") << "ضريبة الدولة";
        // An empty language gives the same result as "ar": the Arabic name stays, although a
        // caption is available.
        QTest::newRow("no language counts as Arabic") << "tax_state" << "" << stateName << Json("State tax") << "ضريبة الدولة";
        QTest::newRow("en takes the caption") << "tax_state" << "en" << stateName << Json("State tax") << "State tax";
        QTest::newRow("the language is trimmed and lower-cased") << "tax_state" << " EN " << stateName << Json("State tax")
                                                                 << "State tax";
        // With no caption to put in its place, the Arabic name is printed even on an English
        // receipt, so the amount is not left without a label.
        QTest::newRow("en without a caption keeps the name") << "tax_state" << "en" << stateName << Json() << "ضريبة الدولة";
        QTest::newRow("en keeps a name of its own") << "tax_state" << "en" << Json("VAT 5%") << Json("State tax") << "VAT 5%";
        QTest::newRow("no label: the caption") << "tax_state" << "ar" << Json() << Json("State tax") << "State tax";
        QTest::newRow("tr replaces the service name") << "tax_service" << "tr" << Json("ضريبة الخدمة") << Json("Servis")
                                                      << "Servis";
        // With neither label nor caption the row still prints, holding the amount alone.
        QTest::newRow("no service label and no caption") << "tax_service" << "ar" << Json() << Json() << "";
    }

    void taxLabelsFollowTheLanguage()
    {
        QFETCH(QString, key);
        QFETCH(QString, lang);
        QFETCH(Json, label);
        QFETCH(Json, caption);
        QFETCH(QString, printed);
        // The payload names the fields after one stem: "tax_state" gives tax_state_amount and
        // tax_state_label, and the stem itself is the key among the labels.
        const std::string k = key.toStdString();
        // Paid amounts and thanks are switched off so that exactly three rows follow the table:
        // subtotal, tax and final total. The test then reads the tax row by its index, 1.
        Json payload = RT::withLayout(RT::minimal(), {{"show_thanks", false}, {"show_paid_amounts", false}});
        // A reference into payload, so the assignments below change the payload that is laid out.
        // Payload must not be replaced while this is in use.
        Json &receipt = payload["receipt"];
        receipt["lang"] = lang.toStdString();
        receipt["subtotal"] = 1000;
        receipt[k + "_amount"] = 150;
        if (!label.is_null())
            receipt[k + "_label"] = label;
        // The labels are replaced by an empty object so that no caption of the fixture can stand
        // in for the one the row leaves out.
        receipt["labels"] = Json::object();
        if (!caption.is_null())
            receipt["labels"][k] = caption;
        const QList<QStringList> rows = RT::rowsAfterTable(RT::layOut(payload)->laidOut());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].first(), QStringLiteral("150"));
        // Without a currency symbol: the amount, then the label.
        QCOMPARE(rows[1].size() > 1 ? rows[1].last() : QString(), printed);
    }

    // Left-column entries start at the left edge, right-column ones end at the right edge.
    void metaColumns_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("cashier");
        QTest::newRow("both columns") << 80 << true << "أحمد";
        // The narrowest roll with a long name is the case in which the two columns compete for
        // space.
        QTest::newRow("58 mm, both columns") << 58 << true << "أحمد عبد الرحمن الكبير";
        QTest::newRow("no date") << 80 << false << "أحمد";
        // Without date and cashier nothing is left for the right column, and the left entries must
        // still keep their place and order.
        QTest::newRow("the left column alone") << 80 << false << "";
        QTest::newRow("A4") << 210 << true << "أحمد";
    }

    void metaColumns()
    {
        QFETCH(int, paper);
        QFETCH(bool, date);
        QFETCH(QString, cashier);
        Json payload = RT::withLayout(RT::whole(true), {{"paper_mm", paper}, {"show_date", date}});
        payload["receipt"]["cashier_name"] = cashier.toStdString();
        const auto doc = RT::layOut(payload);
        const PosPdfLaidOut &root = doc->laidOut();
        const double width = doc->contentWidth();

        // Starts below zero so that the first entry passes even when it stands at the very top.
        double lastTop = -1;
        for (const char *caption : {"الكابتن:", "طاولة:", "ع.الأشخاص:", "ر.فاتورة:"}) {
            const PosPdfLaidOut *entry = receiptMetaEntry(root, QString::fromUtf8(caption));
            QVERIFY2(entry, caption);
            const QRectF bounds = receiptTextBounds(*entry);
            QVERIFY2(bounds.left() < 0.5, qPrintable(QStringLiteral("%1 at %2").arg(caption).arg(bounds.left())));
            // Tops that rise strictly prove both the order of the entries and that each stands on
            // a line of its own.
            QVERIFY(bounds.top() > lastTop);
            lastTop = bounds.top();
        }
        QStringList right;
        if (!cashier.isEmpty())
            right << QStringLiteral("الكاشير:");
        // One switch governs both entries: show_date also brings or removes the time.
        if (date)
            right << QStringLiteral("التاريخ:") << QStringLiteral("الوقت:");
        for (const QString &caption : right) {
            const PosPdfLaidOut *entry = receiptMetaEntry(root, caption);
            QVERIFY2(entry, qPrintable(caption));
            const QRectF bounds = receiptTextBounds(*entry);
            QVERIFY2(qAbs(bounds.right() - width) < 0.5, qPrintable(QStringLiteral("%1 ends at %2").arg(caption).arg(bounds.right())));
        }
        QCOMPARE(bool(receiptMetaEntry(root, QStringLiteral("الكاشير:"))), !cashier.isEmpty());
        QCOMPARE(receiptShows(root, QStringLiteral("05-03-2025")), date);
        // The order's time, on the 12-hour clock.
        QCOMPARE(receiptShows(root, QStringLiteral("9:07 م")), date);
        // No text of one column reaches into the other.
        const QRectF left = receiptTextBounds(*receiptMetaEntry(root, QStringLiteral("ر.فاتورة:")));
        for (const QString &caption : right)
            QVERIFY(receiptTextBounds(*receiptMetaEntry(root, caption)).left() >= left.right() - 0.01
                    || receiptTextBounds(*receiptMetaEntry(root, caption)).top() >= left.bottom());
    }

    // A two-word cashier's name stays on one line, on every paper and in either direction.
    void aTwoWordCashierStaysWhole_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("fontSize");
        for (const int paper : {58, 80})
            for (const char *lang : {"ar", "en"})
                for (const int size : {13, 18})
                    QTest::addRow("%d, %s, %d", paper, lang, size) << QString::fromLatin1(lang) << paper << size;
    }
    void aTwoWordCashierStaysWhole()
    {
        QFETCH(QString, lang);
        QFETCH(int, paper);
        QFETCH(int, fontSize);
        Json payload = RT::withLayout(RT::wholeIn(lang), {{"paper_mm", paper}, {"font_size_pt", fontSize}});
        // The two blanks between the names are intentional. The name is expected to read with a
        // single space once the line is normalized.
        payload["receipt"]["cashier_name"] = "Omar  Haddad";
        const auto doc = RT::layOut(payload);
        bool seen = false;
        for (const PosPdfLaidOut *node : doc->laidOut().findAll(PosPdfKind::Text))
            for (QString line : node->lines()) {
                line = PdfProbe::normalized(line);
                // The search is for either word, while the check asks for both. A line holding
                // only one of them is what a break inside the name leaves behind.
                if (line.contains(QStringLiteral("Omar")) || line.contains(QStringLiteral("Haddad"))) {
                    QVERIFY2(line.contains(QStringLiteral("Omar Haddad")), qPrintable(node->lines().join(QStringLiteral(" | "))));
                    seen = true;
                }
            }
        // Without this the test would pass when the cashier is not printed at all, since no line
        // would then reach the check.
        QVERIFY(seen);
    }

    // An empty block has to be absent and not just empty, because a box without entries would
    // still add its frame and spacing to the receipt. With date and table switched off the minimal
    // payload has nothing to show, so the builder returns a null result.
    void anEmptyMetaBlockTakesNoSpace()
    {
        Json payload = RT::withLayout(RT::minimal(), {{"show_date", false}, {"show_table", false}});
        const PosReceiptData data = PosReceiptData::fromPayload(payload, RT::fixedNow());
        QVERIFY(!PosReceiptHeader::boxedMetaSection(data, data.baseSize()));
        // An order id alone is enough to bring the block back, which shows that the null result
        // above came from the missing data and not from the layout switches.
        payload["order"]["id"] = 7;
        QVERIFY(PosReceiptHeader::boxedMetaSection(PosReceiptData::fromPayload(payload, RT::fixedNow()), 13));
    }

    void theTableEntry_data()
    {
        QTest::addColumn<Json>("tableLabel");
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("entry"); // "caption=value", or empty for none
        // The label is one string that is split into a caption and a value: "طاولة 12" becomes the
        // caption "طاولة" and the value "12".
        QTest::newRow("a table number") << Json("طاولة 12") << "dine_in" << false << "طاولة=12";
        QTest::newRow("only the table word") << Json("طاولة") << "dine_in" << false << "";
        // Blanks around the word must not be taken for a value, so the label is trimmed before
        // anything is left to print.
        QTest::newRow("only the table word, with blanks") << Json("  طاولة ") << "" << false << "";
        QTest::newRow("only the English table word") << Json("Table") << "dine_in" << true << "";
        QTest::newRow("delivery takes the takeaway word") << Json("سفري 3") << "Delivery" << false << "سفري=3";
        // The label may arrive as a JSON number. It then has no word of its own, and the caption
        // comes from the language of the receipt.
        QTest::newRow("a number as a number") << Json(5) << "dine_in" << true << "Table=5";
        QTest::newRow("no table label") << Json() << "dine_in" << false << "";
    }

    void theTableEntry()
    {
        QFETCH(Json, tableLabel);
        QFETCH(QString, serviceType);
        QFETCH(bool, english);
        QFETCH(QString, entry);
        Json payload = RT::whole(!english);
        payload["receipt"]["table_label"] = tableLabel;
        payload["order"]["service_type"] = serviceType.toStdString();
        const PosReceiptData data = PosReceiptData::fromPayload(payload, RT::fixedNow());
        // Needed because the left column holds other entries as well; only those captioned with
        // the table word or one of the takeaway words are looked at.
        const QString tableWord = english ? QStringLiteral("Table") : QStringLiteral("طاولة");
        QString found;
        for (const PosReceiptData::MetaEntry &e : data.metaLeft())
            if (e.caption == tableWord || e.caption == QStringLiteral("سفري") || e.caption == QStringLiteral("Takeaway"))
                found = e.caption + QLatin1Char('=') + e.value;
        // When no entry matches, found is still null, which compares equal to the empty string
        // that the rows use for "none".
        QCOMPARE(found, entry);
    }

    void a4BrandBlock_data()
    {
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("logo");
        QTest::newRow("all three") << true << true << true;
        QTest::newRow("name and phone") << true << true << false;
        QTest::newRow("name only") << true << false << false;
        QTest::newRow("none: the page begins with the gap and the meta block") << false << false << false;
    }

    void a4BrandBlock()
    {
        QFETCH(bool, name);
        QFETCH(bool, phone);
        QFETCH(bool, logo);
        const Json payload = RT::withLayout(RT::whole(true), {{"paper_mm", 210}, {"show_restaurant_name", name},
                                                              {"show_phone", phone}, {"show_logo", logo}, {"logo_size_pt", 64}});
        PosReceiptData data = PosReceiptData::fromPayload(payload, RT::fixedNow());
        QImage square(100, 100, QImage::Format_RGB32);
        square.fill(Qt::darkGreen);
        // The logo is handed over in every row, even where show_logo is false, so its absence
        // there is the work of the switch and not of a missing picture.
        data.setLogo(square);
        // The document is built by hand here because the logo has to be set on the data between
        // reading the payload and building the layout. root refers to the tree laid out by doc, so
        // doc must outlive it.
        PosPdfDocument doc(PosReceiptPrinter::pageFormatOf(data.layout()));
        const PosPdfLaidOut &root = doc.layout(PosReceiptA4Layout::build(data));
        const double width = doc.contentWidth();

        if (!name && !phone && !logo) {
            // With nothing in the brand block the page does not start with an empty row: its first
            // child is the gap and the second already holds the invoice entry.
            QCOMPARE(root.children[0].kind, PosPdfKind::Gap);
            QVERIFY(receiptMetaEntry(root.children[1], QStringLiteral("ر.فاتورة:")));
            return;
        }
        const PosPdfLaidOut &title = receiptText(root, QStringLiteral("مطعم فيلمورا"));
        QCOMPARE(title.style.fontSize, 19.0);
        QVERIFY(title.style.isBold());
        // The name ends at the right edge of the content, while the logo further down starts at 0,
        // so the two stand at opposite sides of the sheet.
        QVERIFY2(qAbs(receiptTextBounds(title).right() - width) < 0.5, qPrintable(QString::number(receiptTextBounds(title).right())));
        const PosPdfLaidOut *phoneLine = receiptMetaEntry(root, QStringLiteral("هاتف: "));
        QCOMPARE(bool(phoneLine), phone);
        if (phoneLine) {
            const QRectF bounds = receiptTextBounds(*phoneLine);
            // The phone stands at least 4 points below the name; the 0.01 allows for rounding.
            QVERIFY(bounds.top() >= title.rect.bottom() + 4 - 0.01);
            QVERIFY2(qAbs(bounds.right() - width) < 0.5, qPrintable(QString::number(bounds.right())));
            QVERIFY(phoneLine->text.contains(QStringLiteral("07701234567")));
        }
        const auto images = root.findAll(PosPdfKind::Image);
        QCOMPARE(images.size(), std::size_t(logo ? 1 : 0));
        if (logo) {
            QCOMPARE(images.front()->rect.left(), 0.0);
            // 64 is used as given, since it lies within the limits that logoBoxes checks. The logo
            // starts level with the top of the name.
            QCOMPARE(images.front()->rect.size(), QSizeF(64, 64));
            QCOMPARE(images.front()->rect.top(), title.rect.top());
        }
    }

    void logoBoxes_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("side");
        // The side asked for is kept between 24 and 120 points on a roll and on A4 alike: 200
        // becomes 120, 10 becomes 24 and 48 stays 48.
        QTest::newRow("80 mm, 200") << 80 << 200.0 << 120.0;
        QTest::newRow("80 mm, 10") << 80 << 10.0 << 24.0;
        QTest::newRow("58 mm, 48") << 58 << 48.0 << 48.0;
        QTest::newRow("A4, 200") << 210 << 200.0 << 120.0;
        QTest::newRow("A4, 10") << 210 << 10.0 << 24.0;
    }

    void logoBoxes()
    {
        QFETCH(int, paper);
        QFETCH(double, size);
        QFETCH(double, side);
        const Json payload = RT::withLayout(RT::whole(true), {{"paper_mm", paper}, {"show_logo", true}, {"logo_size_pt", size}});
        PosReceiptData data = PosReceiptData::fromPayload(payload, RT::fixedNow());
        // The picture is twice as wide as it is high, yet height and width are both expected to
        // equal side. The node is the square box reserved for the logo, whatever the shape of the
        // picture.
        data.setLogo(QImage(300, 150, QImage::Format_RGB32));
        PosPdfDocument doc(PosReceiptPrinter::pageFormatOf(data.layout()));
        const PosPdfLaidOut &root =
            doc.layout(data.layout().isA4() ? PosReceiptA4Layout::build(data) : PosReceiptThermalLayout::build(data));
        const auto images = root.findAll(PosPdfKind::Image);
        QCOMPARE(images.size(), std::size_t(1));
        QCOMPARE(images.front()->rect.height(), side);
        QCOMPARE(images.front()->rect.width(), side);
        if (!data.layout().isA4()) // centred across the roll
            QVERIFY(qAbs(images.front()->rect.center().x() - doc.contentWidth() / 2) < 0.5);
    }

    void captionOrder_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QStringList>("order");
        // Both rows hold the same four captions; only the place of the service type changes, from
        // last on a roll to first on A4.
        QTest::newRow("roll: service type last") << 80 << QStringList{"فاتورة جزئية", "ضيافة كاملة", "آجل", "صالة"};
        QTest::newRow("A4: service type first") << 210 << QStringList{"صالة", "فاتورة جزئية", "ضيافة كاملة", "آجل"};
    }

    void captionOrder()
    {
        QFETCH(int, paper);
        QFETCH(QStringList, order);
        Json payload = RT::withLayout(RT::whole(true), {{"paper_mm", paper}});
        // Partial, hospitality and debt are all set at once so that every caption is printed and
        // their order can be compared in a single receipt.
        payload = RT::with(payload, "receipt", {{"is_partial", true}, {"partial_label", "فاتورة جزئية"}, {"is_hospitality", true},
                                                {"hospitality_label", "ضيافة كاملة"}, {"debt_label", "آجل"}});
        const auto doc = RT::layOut(payload);
        double lastTop = -1;
        for (const QString &caption : order) {
            const PosPdfLaidOut &node = receiptText(doc->laidOut(), caption);
            // Strictly rising tops mean that the captions stand under one another in the listed
            // order; two of them on the same line would fail.
            QVERIFY2(node.rect.top() > lastTop, qPrintable(caption));
            lastTop = node.rect.top();
        }
        // All of them above the lines table.
        QVERIFY(lastTop < doc->laidOut().findAll(PosPdfKind::Table).front()->rect.top());
    }

    void applyLayoutFieldsLeavesThePayloadUnchanged()
    {
        const Json payload = RT::whole(true);
        // A separate copy taken before the call, as the comparison would prove nothing if both
        // names referred to the same object.
        const Json before = payload;
        PosReceiptLayout::Changes changes;
        changes.paperMm = 58;
        const Json applied = PosReceiptPrinter::applyLayoutFields(payload, PosReceiptLayout().copyWith(changes));
        QCOMPARE(payload, before);
        QCOMPARE(applied["layout"]["paper_mm"], Json(58));
        // Only the layout may differ in the result; the receipt part has to come through as it
        // was.
        QCOMPARE(applied["receipt"], payload["receipt"]);
    }

    void thePrinterOfADirectReceipt_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("chosen"); // empty: the dialog opens
        const QStringList frontAndCashier{"Front Desk", "Cashier Printer"};
        // The wanted name only needs to be part of an installed one: "Cashier" selects "Cashier
        // Printer", ahead of the default at index 0.
        QTest::newRow("the bound printer, by part of its name") << frontAndCashier << 0 << "Cashier" << "Cashier Printer";
        QTest::newRow("no name matches: the default") << frontAndCashier << 0 << "Bar" << "Front Desk";
        // An index of -1 means that no printer is marked as default. The first in the list is then
        // taken, so that a receipt can still be printed directly.
        QTest::newRow("no binding and no default: the first") << QStringList{"Kitchen", "Bar"} << -1 << "" << "Kitchen";
        QTest::newRow("no binding: the default") << QStringList{"Kitchen", "Bar"} << 1 << "" << "Bar";
        // "cashier" equals the wanted name apart from its case and wins, although "Cashier
        // Printer" comes first in the list and is the default as well.
        QTest::newRow("an exact name over an earlier one that contains it")
            << QStringList{"Cashier Printer", "cashier"} << 0 << "Cashier" << "cashier";
        // A name made of blanks trims to an empty string, which is part of every other string. It
        // must not count as a match for "Kitchen", so the default at index 1 is chosen.
        QTest::newRow("a blank name is never matched") << QStringList{" ", "Bar"} << 1 << "Kitchen" << "Bar";
        QTest::newRow("no printer installed: the dialog") << QStringList{} << -1 << "Cashier" << "";
    }

    void thePrinterOfADirectReceipt()
    {
        QFETCH(QStringList, installed);
        QFETCH(int, defaultIndex);
        QFETCH(QString, wanted);
        QFETCH(QString, chosen);
        QList<PosPrinterInfo> printers;
        // The default flag is set by position, so a defaultIndex of -1 leaves it false for each
        // printer.
        for (int i = 0; i < installed.size(); ++i)
            printers << PosPrinterInfo{installed[i], i == defaultIndex};
        const std::optional<PosPrinterInfo> printer = PosReceiptPrinter::chooseReceiptPrinter(printers, wanted);
        // An empty optional is mapped to an empty string, which is how the rows write "no printer
        // chosen".
        QCOMPARE(printer ? printer->name : QString(), chosen);
    }
};

// The .moc include after this is needed because a Q_OBJECT class is defined in a .cpp file: the
// code moc generates must be compiled where the full class definition is visible.
POS_TEST(TestReceiptLayout)
#include "test_receipt_layout.moc"
