// Text elements of printed paper: direction by content, money with its symbol, item names, label
// and value lines, total rows. Read from the laid-out tree.
#include "printing/pdf_probe.h"
#include "printing/print_test_support.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "support/test_registry.h"
#include "theme/pos_font_assets.h"

#include <QtTest>

namespace {

// Size and weight can be chosen by the caller, while family and fallback stay at the struct's
// defaults, so the family checks further down show what the builders put in.
PosPdfTextStyle pdfTextTestStyle(double size = 12, QFont::Weight weight = QFont::Normal)
{
    PosPdfTextStyle s;
    s.fontSize = size;
    s.weight = weight;
    s.color = Qt::red; // apply() must make every ink black
    return s;
}

} // namespace

// The tests look at an element in two ways. Where only the builder's choices matter, std::get
// takes the text spec straight from the element, which also proves that it is a plain text and not
// a row. Where positions matter, the element is laid out first and its nodes are looked up by
// their text.
class TestReceiptPdfText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the fonts are loaded before any width is
    // measured.
    void initTestCase() { loadPrintFonts(); }

    // One Arabic letter anywhere makes the whole text Arabic. The rows reach past the basic block,
    // since a test for that block alone would miss the supplement, extended and presentation form
    // letters.
    void containsArabicAndDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("latin and digits") << "Table 12 - 25,000" << false;
        QTest::newRow("turkish") << QStringLiteral("Hesap Özeti çığ") << false;
        QTest::newRow("one arabic letter") << QStringLiteral("Total ع") << true;
        QTest::newRow("kurdish") << QStringLiteral("کۆی گشتی") << true;
        QTest::newRow("persian yeh") << QStringLiteral("ی") << true;
        QTest::newRow("supplement block") << QStringLiteral("\u0760") << true;
        QTest::newRow("extended-a") << QStringLiteral("\u08A0") << true;
        QTest::newRow("presentation form") << QStringLiteral("\uFEFB") << true;
        // U+FEFF is the last code point of the Arabic Presentation Forms-B block, so it counts as
        // Arabic although only digits follow it.
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFF12") << true;
        QTest::newRow("empty") << "" << false;
        // Hebrew is also written from right to left, but the rule looks for Arabic letters only,
        // so this text is laid left to right.
        QTest::newRow("hebrew is not") << QStringLiteral("\u05D0") << false;
    }

    // The one flag settles direction and default alignment together. Colour and font family must
    // come out the same for both scripts.
    void containsArabicAndDirection()
    {
        QFETCH(QString, text);
        QFETCH(bool, arabic);
        QCOMPARE(PosReceiptPdfText::containsArabic(text), arabic);
        QCOMPARE(PosReceiptPdfText::directionFor(text), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const auto &spec = std::get<PosPdfTextSpec>(PosReceiptPdfText::text(text, pdfTextTestStyle())->spec());
        QCOMPARE(spec.direction, arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(spec.align, arabic ? PosPdfAlign::Right : PosPdfAlign::Left);
        QCOMPARE(spec.style.color, QColor(Qt::black));
        QCOMPARE(spec.style.family, PosFontAssets::sansArabicFamily);
        QCOMPARE(spec.style.fallback, QStringList{PosFontAssets::sansFamily});
    }

    // The alignment that content would choose gives way to one passed in.
    void textKeepsAGivenAlignmentAndLtrIsAlwaysLeftToRight()
    {
        const auto &given = std::get<PosPdfTextSpec>(
            PosReceiptPdfText::text(QStringLiteral("مرحبا"), pdfTextTestStyle(), PosPdfAlign::Center)->spec());
        QCOMPARE(given.align, PosPdfAlign::Center);
        // The text holds an Arabic word, so text() would turn it right to left; ltr() must not
        // look at the content.
        const auto &ltr =
            std::get<PosPdfTextSpec>(PosReceiptPdfText::ltr(QStringLiteral("٢٥ مرحبا"), pdfTextTestStyle(), PosPdfAlign::Right)->spec());
        QCOMPARE(ltr.direction, Qt::LeftToRight);
        QCOMPARE(ltr.align, PosPdfAlign::Right);
        QCOMPARE(ltr.style.color, QColor(Qt::black));
    }

    // The figure column is the text expected for the amount, and written is the symbol after
    // trimming and conversion. The direction travels as an int and is compared as one.
    void moneyIsTheFigureThenTheSymbolThreePointsRight_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("symbolDirection");
        // The code IQD is written as the Arabic symbol, so the symbol runs right to left while the
        // figure keeps its minus sign in front.
        QTest::newRow("negative dinar from IQD") << -2500.0 << "IQD" << "-2,500" << QStringLiteral("د.ع") << int(Qt::RightToLeft);
        QTest::newRow("reversed dinar") << 25000.0 << QStringLiteral("ع.د") << "25,000" << QStringLiteral("د.ع") << int(Qt::RightToLeft);
        QTest::newRow("dollar") << 12.5 << " $ " << "12.5" << "$" << int(Qt::LeftToRight);
        // Other codes are not turned into a sign: EUR stays EUR.
        QTest::newRow("euro code") << 3.0 << "EUR" << "3" << "EUR" << int(Qt::LeftToRight);
    }

    void moneyIsTheFigureThenTheSymbolThreePointsRight()
    {
        QFETCH(double, amount);
        QFETCH(QString, symbol);
        QFETCH(QString, figure);
        QFETCH(QString, written);
        QFETCH(int, symbolDirection);
        // Aligned left, the row keeps its natural width, which the last check compares with
        // figure, 3 points and symbol added up.
        const PrintLaid l = layOutPrint(PosPdf::align(PosReceiptPdfText::money(amount, pdfTextTestStyle(), symbol), PosPdfAlign::Left));
        const PosPdfLaidOut *row = l.root->findAll(PosPdfKind::Row).front();
        // The row itself must run left to right, or an Arabic symbol would change places with the
        // figure.
        QCOMPARE(row->direction, Qt::LeftToRight);
        const PosPdfLaidOut *fig = l.root->findText(figure);
        const PosPdfLaidOut *sym = l.root->findText(written);
        QVERIFY(fig && sym);
        QCOMPARE(fig->direction, Qt::LeftToRight);
        QCOMPARE(int(sym->direction), symbolDirection);
        QVERIFY(qAbs(sym->rect.left() - fig->rect.right() - 3) < 0.001);
        QCOMPARE(fig->style.color, QColor(Qt::black));
        QCOMPARE(row->rect.width(), fig->rect.width() + 3 + sym->rect.width());
    }

    // A symbol of spaces counts as none: the result is a single text, with no row and no gap.
    void moneyWithoutSymbolIsTheFigureAlone()
    {
        const auto &spec = std::get<PosPdfTextSpec>(PosReceiptPdfText::money(-2500, pdfTextTestStyle(), "  ")->spec());
        QCOMPARE(spec.text, QStringLiteral("-2,500"));
        QCOMPARE(spec.align, PosPdfAlign::Left);
        QCOMPARE(spec.direction, Qt::LeftToRight);
    }

    // Notes stand at the right whatever their script. Only the direction follows the content, as
    // the Latin note shows.
    void noteIsNormalWeightAlignedRight()
    {
        const auto &spec = std::get<PosPdfTextSpec>(PosReceiptPdfText::note(QStringLiteral("بدون بصل"), 9)->spec());
        QCOMPARE(spec.style.fontSize, 9.0);
        QCOMPARE(spec.style.weight, QFont::Normal);
        QCOMPARE(spec.align, PosPdfAlign::Right);
        QCOMPARE(spec.style.family, PosFontAssets::sansArabicFamily);
        const auto &latin = std::get<PosPdfTextSpec>(PosReceiptPdfText::note(QStringLiteral("no onion"), 9)->spec());
        QCOMPARE(latin.align, PosPdfAlign::Right);
        QCOMPARE(latin.direction, Qt::LeftToRight);
    }

    // The name is trimmed, and the label is ignored while the hospitality flag is false.
    void itemNameOfAPlainLine()
    {
        const PrintLaid l = layOutPrint(PosReceiptPdfText::itemName(QStringLiteral("  كباب  "), pdfTextTestStyle(), false, QStringLiteral("ضيافة")));
        const PosPdfLaidOut *name = l.root->findText(QStringLiteral("كباب"));
        QVERIFY(name);
        QCOMPARE(name->align, PosPdfAlign::Right);
        QVERIFY(!l.root->findText(QStringLiteral("ضيافة")));
        // A hospitality line with a blank label is a plain line.
        const PrintLaid blank = layOutPrint(PosReceiptPdfText::itemName(QStringLiteral("كباب"), pdfTextTestStyle(), true, "  "));
        QCOMPARE(blank.root->texts(), QStringList{QStringLiteral("كباب")});
    }

    void itemNameOfAHospitalityLineHasTheBoldLabelLeftOfTheName()
    {
        const PrintLaid l = layOutPrint(PosReceiptPdfText::itemName(QStringLiteral("Burger"), pdfTextTestStyle(), true, QStringLiteral(" ضيافة ")));
        const PosPdfLaidOut *name = l.root->findText(QStringLiteral("Burger"));
        const PosPdfLaidOut *label = l.root->findText(QStringLiteral("ضيافة"));
        QVERIFY(name && label);
        QCOMPARE(name->direction, Qt::LeftToRight);
        QCOMPARE(label->direction, Qt::RightToLeft);
        QVERIFY(label->style.isBold());
        QVERIFY(!name->style.isBold());
        // The name ends at the right edge of the content and the label ends 4 points before the
        // name begins.
        QVERIFY(qAbs(name->rect.right() - kPrintContent) < 0.001);
        QVERIFY(qAbs(name->rect.left() - label->rect.right() - 4) < 0.001);

        // With a blank name the label takes the name's place at the right edge, without the 4
        // points.
        const PrintLaid alone = layOutPrint(PosReceiptPdfText::itemName("  ", pdfTextTestStyle(), true, QStringLiteral("ضيافة")));
        const PosPdfLaidOut *only = alone.root->findText(QStringLiteral("ضيافة"));
        QVERIFY(only->style.isBold());
        QVERIFY(qAbs(only->rect.right() - kPrintContent) < 0.001);
    }

    void rtlLabelValuePutsTheValueLeftOfTheLabel_data()
    {
        QTest::addColumn<int>("align");
        QTest::newRow("left") << int(PosPdfAlign::Left);
        QTest::newRow("center") << int(PosPdfAlign::Center);
        QTest::newRow("right") << int(PosPdfAlign::Right);
    }

    void rtlLabelValuePutsTheValueLeftOfTheLabel()
    {
        QFETCH(int, align);
        // The label's trailing space is part of the text searched for, so it must survive, whereas
        // the value is trimmed. That space is what parts the two, as their boxes touch.
        const QString label = QStringLiteral("التاريخ: ");
        const PrintLaid l = layOutPrint(
            PosReceiptPdfText::rtlLabelValue(PosPdfAlign(align), label, pdfTextTestStyle(), QStringLiteral("  05-03-2025 ")));
        const PosPdfLaidOut *labelNode = l.root->findText(label);
        const PosPdfLaidOut *value = l.root->findText(QStringLiteral("05-03-2025"));
        QVERIFY(labelNode && value);
        QCOMPARE(value->direction, Qt::LeftToRight);
        QCOMPARE(labelNode->direction, Qt::RightToLeft);
        QVERIFY(qAbs(value->rect.right() - labelNode->rect.left()) < 0.001);
        const PosPdfLaidOut *row = l.root->findAll(PosPdfKind::Row).front();
        // The free width is shared out by alignment: with 100 points free the row starts at 0, 50
        // or 100.
        const double expectedLeft = (kPrintContent - row->rect.width()) * (align == 0 ? 0 : align == 1 ? 0.5 : 1);
        QVERIFY(qAbs(row->rect.left() - expectedLeft) < 0.001);

        // A blank value leaves the label alone, without an empty text beside it.
        const PrintLaid empty = layOutPrint(PosReceiptPdfText::rtlLabelValue(PosPdfAlign(align), label, pdfTextTestStyle(), "   "));
        QCOMPARE(empty.root->texts(), QStringList{label});
    }

    // The figure starts at the left edge and the label is aligned right in what remains, so the
    // two sit at opposite ends of the paper.
    void totalAmountRowHasTheAmountAtTheLeftAndTheLabelFillingTheRest()
    {
        const QString label = QStringLiteral("المجموع");
        const PrintLaid l = layOutPrint(PosReceiptPdfText::totalAmountRow(15250, label, pdfTextTestStyle(14, QFont::Bold), "IQD"));
        const PosPdfLaidOut *figure = l.root->findText(QStringLiteral("15,250"));
        const PosPdfLaidOut *labelNode = l.root->findText(label);
        QVERIFY(figure && labelNode);
        QCOMPARE(figure->rect.left(), 0.0);
        QVERIFY(qAbs(labelNode->rect.right() - kPrintContent) < 0.001);
        QCOMPARE(labelNode->align, PosPdfAlign::Right);
        QVERIFY(labelNode->style.isBold());
        // The default inset: 4 points below.
        const PosPdfLaidOut &padding = l.root->children[0];
        QCOMPARE(padding.kind, PosPdfKind::Padding);
        // The height of the padding less that of its child is the top and bottom inset together.
        QCOMPARE(padding.rect.height() - padding.children[0].rect.height(), 4.0);

        // A left inset of 2 moves the figure to 2; the empty symbol leaves only the figure beside
        // the label.
        const PrintLaid inset =
            layOutPrint(PosReceiptPdfText::totalAmountRow(1, label, pdfTextTestStyle(), "", QMarginsF(2, 1, 3, 6)));
        QCOMPARE(inset.root->findText("1")->rect.left(), 2.0);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
POS_TEST(TestReceiptPdfText)

#include "test_receipt_pdf_text.moc"
