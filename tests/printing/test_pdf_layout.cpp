// The layout layer alone: what each element measures to and where it is placed, read from the
// laid-out tree; pages and their sizes.
#include "printing/layout/pos_pdf_document.h"
#include "printing/layout/pos_pdf_layout_engine.h"
#include "printing/layout/pos_pdf_text_shaper.h"
#include "printing/hostile_text.h"
#include "printing/print_ink_check.h"
#include "support/test_registry.h"
#include "theme/pos_font_assets.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

// Builds the type most texts here are set in: the Arabic family first, with the plain sans family
// listed as its fallback. Sizes are in points. Tests that compare sizes start from the default of
// 12, so changing it moves most of the expected shrinking and wrapping below.
PosPdfTextStyle layoutTestStyle(double size = 12, QFont::Weight weight = QFont::Normal)
{
    PosPdfTextStyle s;
    s.fontSize = size;
    s.weight = weight;
    s.family = PosFontAssets::sansArabicFamily;
    s.fallback = {PosFontAssets::sansFamily};
    return s;
}

// Right to left for a text with an Arabic letter.
Qt::LayoutDirection layoutTestDirection(const QString &text)
{
    // One character of the range U+0600 to U+06FF anywhere in the text is enough, so a caption
    // such as "التاريخ: 05-03-2025" runs right to left although its figures are Latin.
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))) ? Qt::RightToLeft : Qt::LeftToRight;
}

// A roll has no height of its own: std::nullopt leaves the page to grow with its content, where
// the paging tests give a number and get several pages. The side margins of 10 leave 226.77 - 20 =
// 206.77 points for content.
PosPdfPageFormat layoutTestRoll(double width = 226.77)
{
    return PosPdfPageFormat{width, std::nullopt, QMarginsF(10, 8, 10, 8)};
}

// The laid-out tree of one element on an 80 mm roll (content width 206.77).
struct LayoutLaid
{
    // The root is the address of what layout() returned by reference, so the document has to live
    // as long as the tree is read. Held through a unique_ptr, it keeps its address when the struct
    // is moved or returned.
    std::unique_ptr<PosPdfDocument> doc;
    const PosPdfLaidOut *root = nullptr;
};

// Lays one element out in a document of its own, so no test sees state left by another. Tests that
// need a certain room pass a format whose width is that room plus the two margins of 10.
LayoutLaid layOut(const PosPdfNode &node, PosPdfPageFormat format = layoutTestRoll())
{
    LayoutLaid l;
    l.doc = std::make_unique<PosPdfDocument>(format);
    l.root = &l.doc->layout(node);
    return l;
}

// Holds only for the default roll. Tests that lay out on another width compare with their own room
// instead.
constexpr double kLayoutContent = 226.77 - 20;

// The glyphs a text is drawn with, in no particular order.
QList<quint32> layoutGlyphs(const PosPdfLaidOut &text)
{
    QList<quint32> out;
    for (const QGlyphRun &run : text.paint->textLayout->glyphRuns())
        out << run.glyphIndexes();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills a table, and
// the slot of the same name without the ending runs once for each row, reading its columns by name
// with QFETCH; the column type and the fetched type have to agree. As the class carries Q_OBJECT
// in a .cpp file, its moc output is included at the end.
class TestPdfLayout : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, since measuring needs the fonts. If it fails, Qt Test does not
    // run the remaining slots, so a font that did not register is reported once and not as dozens
    // of wrong widths.
    void initTestCase() { QVERIFY(PosFontAssets::ensureRegistered().isEmpty()); }

    void textIsAsWideAsItsLongestLineAndWrapsAtTheWidth()
    {
        const QString word = QStringLiteral("شاورما");
        // The column does not stretch its children by default, so the text's box is as wide as the
        // word itself and not as wide as the roll.
        const LayoutLaid one = layOut(PosPdf::column({PosPdf::text(word, layoutTestStyle(), PosPdfAlign::Right, Qt::RightToLeft)}));
        const PosPdfLaidOut *t = one.root->findText(word);
        QVERIFY(t);
        QCOMPARE(t->lineCount, 1);
        QVERIFY(t->rect.width() > 10 && t->rect.width() < 80);
        QCOMPARE(t->style.fontSize, 12.0);
        QCOMPARE(t->direction, Qt::RightToLeft);

        QStringList many;
        for (int i = 0; i < 20; ++i)
            many << word;
        const LayoutLaid wrapped =
            layOut(PosPdf::column({PosPdf::text(many.join(' '), layoutTestStyle(), PosPdfAlign::Right, Qt::RightToLeft)}));
        // Twenty words of more than 10 points each, with the blanks between them, cannot stand on
        // one line of 206.77 points, so the text has to wrap.
        const PosPdfLaidOut *w = wrapped.root->findAll(PosPdfKind::Text).front();
        QVERIFY(w->lineCount > 3);
        QVERIFY(w->rect.width() <= kLayoutContent + 0.001);
        // A text's height is its line count times the height of one line, with nothing added
        // between lines: four lines are exactly four times as high as the single word.
        QCOMPARE(w->rect.height(), t->rect.height() * w->lineCount);
    }

    void fittedTextStaysOnOneLineInSmallerType_data()
    {
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("room enough") << 200.0 << false;
        QTest::newRow("narrow column") << 30.0 << true;
        // Down to the readable floor; narrower, the figure is broken (aWordTooWideAtTheFloorIsBrokenInside).
        QTest::newRow("very narrow") << 30.0 << true;
    }

    // Sets the same figure twice in boxes of equal width, once as fitted text and once as plain
    // text, and expects the same result from both, because a figure without blanks gives plain
    // text no place to wrap.
    void fittedTextStaysOnOneLineInSmallerType()
    {
        QFETCH(double, room);
        QFETCH(bool, shrinks);
        const QString figure = QStringLiteral("1,512,250");
        PosPdfBoxOptions box;
        box.width = room;
        box.align = PosPdfAlign::Right;
        const LayoutLaid laid = layOut(PosPdf::column({PosPdf::box(PosPdf::fittedText(figure, layoutTestStyle(9), PosPdfAlign::Right), box),
                                                       PosPdf::box(PosPdf::text(figure, layoutTestStyle(9), PosPdfAlign::Right), box)}));
        // The search returns texts in the order they stand in the tree, so the fitted one is
        // first. The count is checked before indexing, which a vector would not guard.
        const auto texts = laid.root->findAll(PosPdfKind::Text);
        QCOMPARE(texts.size(), std::size_t(2));
        const PosPdfLaidOut *fitted = texts[0];
        const PosPdfLaidOut *plain = texts[1];
        QCOMPARE(fitted->lineCount, 1);
        QVERIFY(fitted->rect.width() <= room + 0.001);
        // The box of an element and the extent of its lines are separate values, so both are held
        // to the room. Here value(0) gives an empty rectangle when there is no line, where
        // indexing would stop the run.
        QVERIFY2(fitted->lineRects().value(0).width() <= room + 0.01, qPrintable(QString::number(fitted->lineRects().value(0).width())));
        QCOMPARE(fitted->style.fontSize < 9, shrinks);
        // Plain text keeps the figure whole as well, in the same smaller type: never "1," on one
        // line and "512,250" on the next.
        QCOMPARE(plain->lines(), QStringList{figure});
        QVERIFY(plain->lineRects().value(0).width() <= room + 0.01);
        QVERIFY2(qAbs(plain->style.fontSize - fitted->style.fontSize) < 0.01, qPrintable(QString::number(plain->style.fontSize)));
        // The largest whole size that fits (the font engine draws whole sizes): one more is too wide.
        if (shrinks) {
            QCOMPARE(fitted->style.fontSize, std::round(fitted->style.fontSize));
            // One size up is laid out without the narrow box, on the whole roll, so it is measured
            // at its natural width and not shrunk again. That width must exceed the room, which
            // proves the chosen size is the largest one that fits.
            const LayoutLaid larger = layOut(PosPdf::column({PosPdf::fittedText(figure, layoutTestStyle(fitted->style.fontSize + 1))}));
            QVERIFY(larger.root->findAll(PosPdfKind::Text).front()->rect.width() > room);
        }
    }

    // Lines break only at blanks: a word, a figure or a date is never cut while it fits its room at
    // the readable floor; where one is wider than its room the whole text is set smaller, and words
    // that fit wrap at full size.
    void aWordIsNeverBroken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("smaller");
        // The same text in two rooms shows where the choice falls: at 60 points the figure fits at
        // 12 points and the text wraps at its blank at full size; at 40 the figure alone is too
        // wide, so the whole text, caption included, is set smaller.
        QTest::newRow("a figure after a caption") << QStringLiteral("Total 1,512,250") << 60.0 << false;
        QTest::newRow("a figure wider than its room") << QStringLiteral("Total 1,512,250") << 40.0 << true;
        QTest::newRow("a hyphenated name") << QStringLiteral("Chicken-shawarma-plate with rice") << 80.0 << true;
        QTest::newRow("a long Arabic word") << QStringLiteral("بالبطاطاوالصلصةالحارة جدا") << 60.0 << true;
        QTest::newRow("a date beside its caption") << QStringLiteral("التاريخ: 05-03-2025") << 50.0 << true;
        // U+00A0 is a no-break space. It offers no place to break, and split(' ') in the test does
        // not divide there either, so the time and its mark count as one word that has to stay on
        // one line.
        QTest::newRow("a time joined to its mark") << QStringLiteral("الوقت: 9:07\u00A0م") << 42.0 << false;
        QTest::newRow("words that fit wrap at full size") << QStringLiteral("شاورما دجاج عربي مع بطاطا مقلية") << 60.0 << false;
    }

    // Looks for each word of the source whole among the laid-out lines, then checks that no line
    // passes the room and that the type shrank just where the row says so.
    void aWordIsNeverBroken()
    {
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(bool, smaller);
        PosPdfBoxOptions box;
        box.width = room;
        box.align = PosPdfAlign::Right;
        const Qt::LayoutDirection direction = text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")))
                                                  ? Qt::RightToLeft
                                                  : Qt::LeftToRight;
        const LayoutLaid laid =
            layOut(PosPdf::column({PosPdf::box(PosPdf::text(text, layoutTestStyle(), PosPdfAlign::Right, direction), box)}));
        const PosPdfLaidOut *t = laid.root->findAll(PosPdfKind::Text).front();
        const QStringList lines = t->lines();
        QCOMPARE(t->lineCount, int(lines.size()));
        // A line is split again before it is searched, so a word must stand on it as a complete
        // word. Searching the raw line would also accept a word with a piece of another stuck to
        // it.
        for (const QString &word : text.split(QLatin1Char(' ')))
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&word](const QString &line) { return line.split(' ').contains(word); }),
                     qPrintable(word + QStringLiteral(" is broken: ") + lines.join(QStringLiteral(" | "))));
        for (const QRectF &line : t->lineRects())
            QVERIFY2(line.width() <= room + 0.01, qPrintable(QString::number(line.width())));
        // Compared with the 12 points the default style asks for. A shrink in a row that expects
        // none fails as surely as no shrink where one is due.
        QCOMPARE(t->style.fontSize < 12, smaller);
        QVERIFY(t->style.fontSize > 4);
    }

    // Where even the readable floor is too wide, a word is broken inside, between two characters
    // (a letter keeps its marks, Arabic its joined forms), so that no line is wider than its room:
    // nothing is lost, a blank is still the first choice, and the type is not set below the floor.
    void aWordTooWideAtTheFloorIsBrokenInside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QString>("firstLine"); // empty: any
        // Eight letters 19 times make 152 letters without a blank, far wider than the rooms below
        // even at 6 points.
        const QString letters = QStringLiteral("Shawarma").repeated(19);
        QTest::newRow("150 letters in a ticket's note column") << letters << 12.0 << 67.0 << false << 6.0 << QString();
        // The long word does not fit after "Note:", so the blank is taken as the break first and
        // the word is divided only from the second line on. The first line therefore holds the
        // caption alone.
        QTest::newRow("a blank first") << QStringLiteral("Note: ") + letters << 12.0 << 100.0 << false << 6.0
                                       << QStringLiteral("Note:");
        QTest::newRow("a long Arabic word") << QStringLiteral("بالبطاطاوالصلصةالحارة").repeated(4) << 12.0 << 50.0 << false
                                            << 6.0 << QString();
        QTest::newRow("Arabic with its vowel marks") << QStringLiteral("كَبَابٌ").repeated(20) << 12.0 << 30.0 << false << 6.0
                                                     << QString();
        QTest::newRow("a figure in a very narrow column") << QStringLiteral("1,512,250") << 9.0 << 8.0 << true << 6.0
                                                          << QString();
        // A figure keeps its groups whole where its room holds one: broken after a comma.
        QTest::newRow("an amount near 10^15 in a 58 mm price column") << QStringLiteral("999,999,999,999,999") << 9.0 << 44.0
                                                                       << true << 6.0 << QStringLiteral("999,999,999,");
        // The floor limits shrinking and does not enlarge: text asked for at 5 points is drawn at
        // 5 and broken, not raised to 6.
        QTest::newRow("type below the floor keeps its size") << letters << 5.0 << 67.0 << false << 5.0 << QString();
    }

    // Checks a broken word from several sides: the size it stops at, the room it keeps to, the
    // characters and their order, where a break may fall, and last that its glyphs match those of
    // the same word on one line.
    void aWordTooWideAtTheFloorIsBrokenInside()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(double, room);
        QFETCH(bool, fitted);
        QFETCH(double, drawn);
        QFETCH(QString, firstLine);
        const Qt::LayoutDirection direction = text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")))
                                                  ? Qt::RightToLeft
                                                  : Qt::LeftToRight;
        PosPdfBoxOptions box;
        box.width = room;
        box.align = PosPdfAlign::Right;
        // Plain and fitted text must both end in broken lines here. Fitted text stays on one line
        // only while the floor allows it.
        const PosPdfNode node = fitted ? PosPdf::fittedText(text, layoutTestStyle(size), PosPdfAlign::Right, direction)
                                       : PosPdf::text(text, layoutTestStyle(size), PosPdfAlign::Right, direction);
        const LayoutLaid laid = layOut(PosPdf::column({PosPdf::box(node, box)}));
        const PosPdfLaidOut *t = laid.root->findAll(PosPdfKind::Text).front();
        QCOMPARE(t->style.fontSize, drawn);
        // The lines are compared with the source after blanks are taken out of both, because the
        // blank a line breaks at need not appear in either line. The source is copied first, since
        // QString::remove changes the string it is called on and the text is used again further
        // down.
        const QStringList lines = t->lines();
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(QStringLiteral(" | "))));
        QVERIFY(t->rect.width() <= room + 0.001);
        QVERIFY2(PrintInkCheck::escapes(*laid.root, kLayoutContent).isEmpty(),
                 qPrintable(PrintInkCheck::escapes(*laid.root, kLayoutContent).join(QLatin1Char('\n'))));
        // Every character is printed once, in order.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        // Starts at the second line, as only a line after a break can begin in the middle of a
        // letter. A mark at its front would mean the break parted it from its base letter. The
        // empty check comes first because front() needs a character.
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(!lines[i].isEmpty() && !lines[i].front().isMark(), qPrintable(lines.join(QStringLiteral(" | "))));
        if (!firstLine.isEmpty())
            QCOMPARE(lines.first(), firstLine);

        // The same glyphs as the word set whole on a line wide enough: breaking changes no shape
        // (a blank at the end of a line is not drawn, so only texts without one).
        if (text.contains(QLatin1Char(' ')))
            return;
        // The page is 100,000 points wide and has no margins, so the word stands on one line at
        // the size already reached. The text is the root here, with no column around it, which is
        // why its fields are read from the root directly.
        const LayoutLaid whole = layOut(PosPdf::fittedText(text, layoutTestStyle(drawn), PosPdfAlign::Left, direction),
                                        PosPdfPageFormat{1e5, std::nullopt, QMarginsF()});
        QCOMPARE(whole.root->lineCount, 1);
        QCOMPARE(whole.root->style.fontSize, drawn);
        // Arabic letters take different glyphs inside a word and at its end. If each broken piece
        // were shaped as a word of its own, the letters beside a break would change form and the
        // two glyph lists would differ.
        QCOMPARE(layoutGlyphs(*t), layoutGlyphs(*whole.root));
    }

    // A caption that takes the rest of a row beside a wide amount (a total line on narrow paper)
    // keeps its share of the row: the two never stand over each other, and neither is set below
    // the readable floor.
    void aCaptionBesideAWideAmountKeepsItsShare_data()
    {
        QTest::addColumn<double>("room");
        QTest::addColumn<QString>("label");
        // A width of 58 mm is 58 / 25.4 * 72 = 164.41 points; less two margins of 48, that leaves
        // 68.41 points for the row.
        QTest::newRow("58 mm with 48-point margins") << 68.41 << QStringLiteral("Subtotal");
        QTest::newRow("58 mm with 48-point margins, Arabic") << 68.41 << QStringLiteral("اجمالي الفاتورة");
        QTest::newRow("a narrow box") << 40.0 << QStringLiteral("Paid");
        QTest::newRow("room enough") << 206.77 << QStringLiteral("Grand total");
    }

    // Lays out a total line, with the amount as a nested row and the caption as the flexible
    // child, and looks for overlap by comparing the lines of the caption with those of the other
    // texts.
    void aCaptionBesideAWideAmountKeepsItsShare()
    {
        QFETCH(double, room);
        QFETCH(QString, label);
        const PosPdfTextStyle bold = layoutTestStyle(13, QFont::Bold);
        const PosPdfNode amount = PosPdf::row({PosPdf::text(QStringLiteral("1,234,567"), bold), PosPdf::gap(3, 0),
                                               PosPdf::text(QStringLiteral("IQD"), bold)});
        PosPdfRowOptions o;
        o.main = PosPdfMainAlign::SpaceBetween;
        o.fullWidth = true;
        // Judges by the first character alone, which is enough for these labels as none of them
        // mixes scripts.
        const Qt::LayoutDirection direction = label.front().unicode() >= 0x0600 ? Qt::RightToLeft : Qt::LeftToRight;
        const LayoutLaid laid = layOut(PosPdf::row({amount, PosPdf::flexible(PosPdf::text(label, bold, PosPdfAlign::Right, direction))}, o),
                                       PosPdfPageFormat{room + 20, std::nullopt, QMarginsF(10, 8, 10, 8)});
        QVERIFY2(PrintInkCheck::escapes(*laid.root, room).isEmpty(), qPrintable(PrintInkCheck::escapes(*laid.root, room).join(QLatin1Char('\n'))));
        QVERIFY2(PrintInkCheck::belowFloor(*laid.root, PosPdfLayoutEngine::readableFloorPt).isEmpty(),
                 qPrintable(PrintInkCheck::belowFloor(*laid.root, PosPdfLayoutEngine::readableFloorPt).join(QLatin1Char('\n'))));
        const PosPdfLaidOut *caption = laid.root->findText(label);
        // A caption could be left with no width and still be found in the tree. It has to be seen
        // to hold some room before the absence of overlap below means anything.
        QVERIFY(caption->rect.width() > 0);
        for (const PosPdfLaidOut *text : laid.root->findAll(PosPdfKind::Text)) {
            if (text == caption)
                continue;
            // Lines are compared pair by pair, since a wrapped caption has several.
            // QRectF::intersects needs a shared area, so two lines that merely touch at an edge
            // pass.
            for (const QRectF &a : text->lineRects())
                for (const QRectF &b : caption->lineRects())
                    QVERIFY2(!a.intersects(b), qPrintable(text->text + QStringLiteral(" over ") + label));
        }
        // Only the row of 206.77 points gets here. With room enough nothing may shrink, so the
        // three texts keep the 13 points they asked for.
        if (room > 200)
            for (const PosPdfLaidOut *text : laid.root->findAll(PosPdfKind::Text))
                QCOMPARE(text->style.fontSize, 13.0);
    }

    // An amount and its sign short of room are set smaller as one, not the figure tiny beside a
    // full-size sign; below the floor they share the line, broken inside.
    void aFigureAndItsSignShrinkTogether_data()
    {
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("room enough") << 120.0 << false;
        QTest::newRow("short of room") << 45.0 << true;
        QTest::newRow("narrower than the floor allows") << 14.0 << true;
    }

    // Puts the figure and its sign in an inner row that shrinks as one, and checks that both end
    // at the same size, fill the room as far as they can and stop at the floor.
    void aFigureAndItsSignShrinkTogether()
    {
        QFETCH(double, room);
        QFETCH(bool, smaller);
        PosPdfRowOptions o;
        o.shrinkTogether = true;
        const PosPdfNode amount = PosPdf::row({PosPdf::text(QStringLiteral("28,500"), layoutTestStyle(15, QFont::Bold)),
                                               PosPdf::gap(3, 0), PosPdf::text(QStringLiteral("IQD"), layoutTestStyle(15, QFont::Bold))},
                                              o);
        // The page is 20 points wider than the room to make up for its two side margins: a room of
        // 45 needs a page of 65.
        const LayoutLaid laid = layOut(PosPdf::row({amount}), PosPdfPageFormat{room + 20, std::nullopt, QMarginsF(10, 8, 10, 8)});
        const auto texts = laid.root->findAll(PosPdfKind::Text);
        QCOMPARE(texts.size(), std::size_t(2));
        QCOMPARE(texts[0]->style.fontSize, texts[1]->style.fontSize);
        QCOMPARE(texts[0]->style.fontSize < 15, smaller);
        // Holds for the room of 14 points too, where one line at the floor is still too wide: the
        // width is then gained by breaking the text and not by smaller type.
        QVERIFY(texts[0]->style.fontSize >= PosPdfLayoutEngine::readableFloorPt);
        QVERIFY2(PrintInkCheck::escapes(*laid.root, room).isEmpty(), qPrintable(PrintInkCheck::escapes(*laid.root, room).join(QLatin1Char('\n'))));
        QVERIFY(PrintInkCheck::overprints(*laid.root).isEmpty());
        // The largest whole size that fits: one more would not.
        if (smaller && texts[0]->lineCount == 1) {
            const double larger = texts[0]->style.fontSize + 1;
            const LayoutLaid wide = layOut(PosPdf::row({PosPdf::text(QStringLiteral("28,500"), layoutTestStyle(larger, QFont::Bold)),
                                                        PosPdf::gap(3, 0),
                                                        PosPdf::text(QStringLiteral("IQD"), layoutTestStyle(larger, QFont::Bold))}));
            QVERIFY(wide.root->rect.width() > room);
        }
    }

    // A row that asks to stack when short of room puts its children one under the other, the one
    // at the right on top, each at its own side, at full size.
    void aRowShortOfRoomStacks_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("ltr") << int(Qt::LeftToRight);
        QTest::newRow("rtl") << int(Qt::RightToLeft);
    }

    // Lays the same total line out on a wide and on a narrow roll: on the first the two texts
    // share a line, on the second they stack, and in both they keep their 13 points.
    void aRowShortOfRoomStacks()
    {
        QFETCH(int, direction);
        PosPdfRowOptions o;
        o.direction = Qt::LayoutDirection(direction);
        o.main = PosPdfMainAlign::SpaceBetween;
        o.fullWidth = true;
        o.stackWhenShort = true;
        const QString amount = QStringLiteral("1,234,567 IQD");
        const QString label = QStringLiteral("Grand total");
        // Row children are placed from the start side, so the order is turned with the direction:
        // the amount comes first from left to right and last from right to left. Either way it
        // stands at the left and the label at the right, and the same checks serve both rows.
        const PosPdfNode row = o.direction == Qt::LeftToRight
                                   ? PosPdf::row({PosPdf::text(amount, layoutTestStyle(13)),
                                                  PosPdf::flexible(PosPdf::text(label, layoutTestStyle(13), PosPdfAlign::Right))},
                                                 o)
                                   : PosPdf::row({PosPdf::flexible(PosPdf::text(label, layoutTestStyle(13), PosPdfAlign::Right)),
                                                  PosPdf::text(amount, layoutTestStyle(13))},
                                                 o);
        for (const double room : {206.77, 80.0}) {
            const LayoutLaid laid = layOut(row, PosPdfPageFormat{room + 20, std::nullopt, QMarginsF(10, 8, 10, 8)});
            const PosPdfLaidOut *a = laid.root->findText(amount);
            const PosPdfLaidOut *l = laid.root->findText(label);
            QCOMPARE(a->style.fontSize, 13.0);
            QCOMPARE(l->style.fontSize, 13.0);
            QVERIFY(PrintInkCheck::escapes(*laid.root, room).isEmpty());
            if (room > 200) {
                QCOMPARE(a->rect.top(), l->rect.top());
                continue;
            }
            // Stacked, the label that stood at the right is on top, and the amount starts no
            // higher than the label's lower edge.
            QVERIFY(l->rect.bottom() <= a->rect.top() + 0.001);
            QCOMPARE(a->rect.left(), 0.0);
            // Reads the line and not the box, because the label's box may be wider than its
            // letters. What counts is that the letters end at the right edge of the room.
            QVERIFY(qAbs(l->lineRects().value(0).right() - room) < 0.05);
        }
    }


    // A letter carrying marks stacked above or below it: the text is as high as the marks' ink,
    // up to a line more above its first line and below its last, and is cut there; ten marks
    // print whole. Between a heading and a footer, no ink of one stands on another's, and none
    // leaves the paper.
    void marksMakeTheirTextTallerUpToALineMore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("10 marks above") << HostileText::marksAbove(10) << true;
        QTest::newRow("100 marks above") << HostileText::marksAbove(100) << false;
        QTest::newRow("1,000 marks above") << HostileText::marksAbove(1000) << false;
        QTest::newRow("100 marks below") << HostileText::marksBelow(100) << false;
        QTest::newRow("a line of marks under a line of words") << QStringLiteral("Lamb kebab\n") + HostileText::marksAbove(300)
                                                                << false;
        QTest::newRow("Arabic with its vowel marks") << QStringLiteral("كَبَابٌ مَشْوِيٌّ") << true;
    }

    // Lays the marked text between a heading and a footer, so marks that were not measured would
    // run into a neighbour. A second column with a plain "a" in the same place gives the height of
    // one ordinary line to compare with.
    void marksMakeTheirTextTallerUpToALineMore()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        const PosPdfNode heading = PosPdf::text(QStringLiteral("Grill station"), layoutTestStyle(14, QFont::Bold), PosPdfAlign::Center);
        const PosPdfNode footer = PosPdf::text(QStringLiteral("Thank you"), layoutTestStyle(), PosPdfAlign::Center);
        const PosPdfNode marked = PosPdf::text(text, layoutTestStyle(), PosPdfAlign::Left);
        const LayoutLaid laid = layOut(PosPdf::column({heading, marked, footer}, PosPdfCrossAlign::Stretch));
        const LayoutLaid plain = layOut(PosPdf::column({heading, PosPdf::text(QStringLiteral("a"), layoutTestStyle()), footer},
                                                       PosPdfCrossAlign::Stretch));
        // Index 1 is the text between the heading and the footer, in this tree and in the plain
        // one.
        const PosPdfLaidOut *t = laid.root->findAll(PosPdfKind::Text)[1];
        const QStringList faults = PrintInkCheck::faults(*laid.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const double line = plain.root->findAll(PosPdfKind::Text)[1]->rect.height();
        // Allows one line more above and one more below, whatever the number of lines: a text of
        // one line may grow to three line heights, and the one with a line of words over the marks
        // to four.
        QVERIFY2(t->rect.height() <= line * (t->lineCount + 2) + 0.01, qPrintable(QString::number(t->rect.height())));
        // A clip rectangle is present exactly when the text was cut, so its absence stands for a
        // text printed whole.
        QCOMPARE(!t->clipRect(), whole);
        // Whole or cut, the ink fills what the text takes: the marks are measured, not left to
        // stand on the heading or the footer.
        if (!whole) {
            const QList<QRectF> ink = PrintInkCheck::glyphInk(*t);
            QRectF all;
            for (const QRectF &g : ink)
                all = all.isNull() ? g : all.united(g);
            // U+0301, the combining acute accent, tells which way the marks are stacked. The ink
            // must reach the top edge of the box for marks above and the bottom edge for marks
            // below, within half a point, so the height taken is really used.
            const bool above = text.contains(QChar(0x0301));
            QVERIFY2(above ? all.top() <= t->rect.top() + 0.5 : all.bottom() >= t->rect.bottom() - 0.5,
                     qPrintable(PrintInkCheck::inkRectText(all)));
        }
    }

    // One grapheme wider than its room at the readable floor (a chain of emoji joined into one, a
    // wide letter in a column a few points wide) is set at the floor and cut at the room's edge:
    // nothing of it stands beside the room, and nothing is set smaller than the floor.
    void aGraphemeWiderThanItsRoomIsCutAtItsEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::newRow("200 joined emoji in a name column") << HostileText::joinedEmoji(200) << 80.0;
        QTest::newRow("a wide letter in 2 points") << QStringLiteral("中") << 2.0;
        QTest::newRow("a letter with its marks in 3 points") << QStringLiteral("ẫ") << 3.0;
    }

    // Puts the same short text on both sides of the narrow box, so ink leaving it to the left or
    // to the right would land on a neighbour and be reported.
    void aGraphemeWiderThanItsRoomIsCutAtItsEdge()
    {
        QFETCH(QString, text);
        QFETCH(double, room);
        PosPdfBoxOptions box;
        box.width = room;
        box.align = PosPdfAlign::Right;
        const PosPdfNode beside = PosPdf::text(QStringLiteral("2 ×"), layoutTestStyle());
        PosPdfRowOptions row;
        row.cross = PosPdfVAlign::Top;
        const LayoutLaid laid = layOut(PosPdf::row({beside, PosPdf::box(PosPdf::text(text, layoutTestStyle(), PosPdfAlign::Right), box), beside}, row));
        const PosPdfLaidOut *t = laid.root->findAll(PosPdfKind::Text)[1];
        // A single grapheme cannot be broken, so shrinking goes down to the floor and stops there.
        // The clip checked next deals with the width that is still too much.
        QCOMPARE(t->style.fontSize, PosPdfLayoutEngine::readableFloorPt);
        QVERIFY(t->clipRect());
        const QStringList faults = PrintInkCheck::faults(*laid.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        for (const QRectF &ink : PrintInkCheck::glyphInk(*t))
            QVERIFY2(ink.left() >= t->rect.left() - 0.001 && ink.right() <= t->rect.right() + 0.001,
                     qPrintable(PrintInkCheck::inkRectText(ink)));
    }

    // No text is longer than the lines any cell needs: 200 line feeds, or a thousand letters
    // broken in a narrow column, print their first lines, the last ending in an ellipsis that
    // fits on it; a text of that many lines prints whole.
    void aTextOfTooManyLinesEndsInAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("cut");
        const int most = PosPdfLayoutEngine::mostLinesPerText;
        // Two words with 200 line feeds between them make 201 lines, nearly all of them empty.
        // Empty lines count towards the limit like others, so the text is cut before its end.
        QTest::newRow("200 line feeds") << QStringLiteral("no onion") + QString(200, QLatin1Char('\n')) + QStringLiteral("end") << 100.0 << true;
        QTest::newRow("200 short lines") << QStringLiteral("بدون بصل\n").repeated(200) << 100.0 << true;
        // Eight letters 125 times make 1,000 without a blank, so here the lines come from breaking
        // inside the word and not from line feeds or blanks.
        QTest::newRow("a thousand letters at the floor") << QStringLiteral("Shawarma").repeated(125) << 40.0 << true;
        QTest::newRow("words of a long note") << QStringLiteral("extra sauce please ").repeated(60) << 60.0 << true;
        // The exact limit: one line fewer than the most, each with its line feed, and a last one
        // without, make just as many lines as allowed. Nothing is cut, so no ellipsis appears.
        QTest::newRow("as many lines as allowed") << QStringLiteral("line\n").repeated(most - 1) + QStringLiteral("last") << 100.0 << false;
    }

    // Checks that a long text stops at the limit with U+2026 at its end and that a text within the
    // limit keeps its words unchanged.
    void aTextOfTooManyLinesEndsInAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(bool, cut);
        PosPdfBoxOptions box;
        box.width = room;
        const LayoutLaid laid = layOut(PosPdf::column({PosPdf::box(PosPdf::text(text, layoutTestStyle(), PosPdfAlign::Left,
                                                                                 layoutTestDirection(text)),
                                                                   box)}));
        const PosPdfLaidOut *t = laid.root->findAll(PosPdfKind::Text).front();
        QVERIFY(t->lineCount <= PosPdfLayoutEngine::mostLinesPerText);
        const QStringList lines = t->lines();
        QCOMPARE(lines.size(), t->lineCount);
        QCOMPARE(lines.last().endsWith(QChar(0x2026)), cut);
        if (cut) {
            QCOMPARE(t->lineCount, PosPdfLayoutEngine::mostLinesPerText);
            // What prints is the text's beginning.
            const QString shown = lines.join(QLatin1Char('\n')).chopped(1);
            // The ellipsis is one character and has been chopped off. Blanks and line feeds are
            // then removed from both sides, because wrapping puts line ends where the source has
            // blanks or nothing at all; what remains must be the start of the source.
            QVERIFY2(QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).startsWith(QString(shown).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'))),
                     qPrintable(shown));
        } else {
            QCOMPARE(t->text, text);
        }
        const QStringList faults = PrintInkCheck::faults(*laid.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A document set closer keeps the type size and centres each font box on its closer line.
    void closerLinesKeepTheTypeSize_data()
    {
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<double>("height"); // < 0: the font's own, three lines of it
        QTest::newRow("the font's own") << 0.0 << -1.0;
        // A factor of 1.5 on 12 points gives lines of 18 points, so the three lines take 54.
        QTest::newRow("1.5 times the size") << 1.5 << 3 * 18.0;
        // Four times the size would be 48 points a line, more than the font's own height, so the
        // font's own is used and the text is as high as without the setting.
        QTest::newRow("never further apart than the font's own") << 4.0 << -1.0;
    }

    void closerLinesKeepTheTypeSize()
    {
        QFETCH(double, lineHeight);
        QFETCH(double, height);
        const PosPdfNode node = PosPdf::column({PosPdf::text(QStringLiteral("شاي\nقهوة\nماء"), layoutTestStyle(12), PosPdfAlign::Right,
                                                             Qt::RightToLeft)});
        // A document without any line height set gives the height the rows marked with a negative
        // number are compared with, so the test does not depend on the metrics of one font.
        PosPdfDocument own(layoutTestRoll());
        const double ownHeight = own.layout(node).findAll(PosPdfKind::Text).front()->rect.height();
        PosPdfDocument doc(layoutTestRoll());
        // Set before layout(), as the heights are read from the tree that call returns.
        doc.setLineHeight(lineHeight);
        const PosPdfLaidOut *t = doc.layout(node).findAll(PosPdfKind::Text).front();
        QCOMPARE(t->style.fontSize, 12.0);
        // The parentheses around the list are needed because the preprocessor would take the
        // commas inside the braces for further macro arguments.
        QCOMPARE(t->lines(), (QStringList{QStringLiteral("شاي"), QStringLiteral("قهوة"), QStringLiteral("ماء")}));
        QCOMPARE(t->rect.height(), height < 0 ? ownHeight : height);
        // Each line's glyph box is centred on its share of the text's height.
        const QList<QRectF> lines = t->lineRects();
        // With three lines the centres fall at 1/6, 3/6 and 5/6 of the height: in a text 54 points
        // high, at 9, 27 and 45 below its top. A closer line thus takes the same amount off above
        // and below the letters.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(qAbs(lines[i].center().y() - (t->rect.top() + t->rect.height() * (2 * i + 1) / 6)) < 0.01,
                     qPrintable(QString::number(lines[i].center().y())));
    }

    void measuringUsesTheWritersMetricsWhateverTheScreen()
    {
        // The same element measures the same in two documents.
        const PosPdfNode node = PosPdf::column({PosPdf::text(QStringLiteral("Total 25,000"), layoutTestStyle(13))});
        const LayoutLaid a = layOut(node);
        // A fixed page with other margins against the roll. The text fits on one line in both and
        // is not stretched, so its size depends on the font alone.
        const LayoutLaid b = layOut(node, PosPdfPageFormat{595.28, 841.89, QMarginsF(40, 40, 40, 40)});
        const QSizeF size = a.root->findAll(PosPdfKind::Text).front()->rect.size();
        QCOMPARE(size, b.root->findAll(PosPdfKind::Text).front()->rect.size());
        // 13 points at 72 dpi: the line is about twice the size high (Noto Sans Arabic's metrics).
        QVERIFY(size.height() > 20 && size.height() < 32);
        QVERIFY(size.width() > 40 && size.width() < 120);
    }

    void textAlignmentPlacesLinesInsideAStretchedBox_data()
    {
        QTest::addColumn<int>("align");
        QTest::newRow("left") << int(PosPdfAlign::Left);
        QTest::newRow("center") << int(PosPdfAlign::Center);
        QTest::newRow("right") << int(PosPdfAlign::Right);
    }

    // The box is stretched over the full width, so only the line inside it moves with the
    // alignment.
    void textAlignmentPlacesLinesInsideAStretchedBox()
    {
        QFETCH(int, align);
        const QString word = QStringLiteral("مشويات");
        const LayoutLaid l = layOut(PosPdf::column({PosPdf::text(word, layoutTestStyle(), PosPdfAlign(align), Qt::RightToLeft)},
                                             PosPdfCrossAlign::Stretch));
        const PosPdfLaidOut *t = l.root->findText(word);
        QCOMPARE(t->rect.width(), kLayoutContent);
        const QList<QRectF> lines = t->lineRects();
        QCOMPARE(lines.size(), 1);
        // The free width is multiplied by 0, 0.5 or 1. For a line of 40 points the left edge would
        // be at 0, 83.385 or 166.77. Left and right are sides of the paper here and do not swap
        // for right-to-left text.
        const double expectedLeft = (kLayoutContent - lines[0].width()) * (align == int(PosPdfAlign::Left) ? 0 : align == int(PosPdfAlign::Center) ? 0.5 : 1);
        QVERIFY2(qAbs(lines[0].left() - expectedLeft) < 0.01, qPrintable(QString::number(lines[0].left())));
    }

    void rowPlacesChildrenFromItsStartSide_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("ltr") << int(Qt::LeftToRight);
        QTest::newRow("rtl") << int(Qt::RightToLeft);
    }

    // Lays two blank blocks of known size in a row, so the expected places are plain sums and no
    // font takes part.
    void rowPlacesChildrenFromItsStartSide()
    {
        QFETCH(int, direction);
        PosPdfRowOptions o;
        o.direction = Qt::LayoutDirection(direction);
        o.fullWidth = true;
        const LayoutLaid l = layOut(PosPdf::row({PosPdf::gap(30, 10), PosPdf::gap(50, 20)}, o));
        QCOMPARE(l.root->rect.width(), kLayoutContent);
        QCOMPARE(l.root->rect.height(), 20.0);
        const PosPdfLaidOut &first = l.root->children[0];
        const PosPdfLaidOut &second = l.root->children[1];
        if (o.direction == Qt::LeftToRight) {
            QCOMPARE(first.rect.left(), 0.0);
            QCOMPARE(second.rect.left(), 30.0);
        } else {
            // From right to left the first child ends at 206.77 and the second, after 30 points,
            // at 176.77: the order of the children is kept and the side they start from changes.
            QCOMPARE(first.rect.right(), kLayoutContent);
            QCOMPARE(second.rect.right(), kLayoutContent - 30);
        }
        // Centred across: the short child sits in the middle of the tall one.
        QCOMPARE(first.rect.top(), 5.0);
    }

    void rowMainAlignmentAndNarrowWidth()
    {
        PosPdfRowOptions o;
        o.main = PosPdfMainAlign::SpaceBetween;
        o.fullWidth = true;
        const LayoutLaid spread = layOut(PosPdf::row({PosPdf::gap(30, 10), PosPdf::gap(40, 10), PosPdf::gap(50, 10)}, o));
        QCOMPARE(spread.root->children[0].rect.left(), 0.0);
        QCOMPARE(spread.root->children[2].rect.right(), kLayoutContent);
        // The three blocks take 120 of 206.77 points. The remaining 86.77 is shared by two gaps of
        // 43.385, which puts the second block at 73.385.
        QCOMPARE(spread.root->children[1].rect.left(), 30 + (kLayoutContent - 120) / 2);

        PosPdfRowOptions narrow;
        const LayoutLaid tight = layOut(PosPdf::column({PosPdf::row({PosPdf::gap(30, 10), PosPdf::gap(40, 10)}, narrow)}));
        // Without the full width option a row is as wide as its children, 30 + 40, even when the
        // column around it has more room.
        QCOMPARE(tight.root->children[0].rect.width(), 70.0);

        PosPdfRowOptions end;
        end.main = PosPdfMainAlign::End;
        end.fullWidth = true;
        const LayoutLaid atEnd = layOut(PosPdf::row({PosPdf::gap(30, 10)}, end));
        QCOMPARE(atEnd.root->children[0].rect.right(), kLayoutContent);
    }

    // Fixed children are measured first and the flexible ones share what is left by their factors.
    // A flexible child makes the row take the full width although that option is not set.
    void flexibleChildTakesTheRest()
    {
        PosPdfRowOptions o;
        const LayoutLaid l = layOut(PosPdf::row({PosPdf::gap(40, 10), PosPdf::flexible(PosPdf::gap(0, 10), 2),
                                           PosPdf::flexible(PosPdf::gap(0, 10), 1), PosPdf::gap(20, 10)},
                                          o));
        QCOMPARE(l.root->rect.width(), kLayoutContent);
        // 206.77 less the fixed 40 and 20 leaves 146.77, of which the factor 2 takes about 97.85
        // and the factor 1 about 48.92.
        const double rest = kLayoutContent - 60;
        QCOMPARE(l.root->children[1].rect.width(), rest * 2 / 3);
        QCOMPARE(l.root->children[2].rect.width(), rest / 3);
        QCOMPARE(l.root->children[3].rect.right(), kLayoutContent);
    }

    // Neither text is flexible, so the row itself has to narrow the long one until the short one
    // keeps its single line.
    void aLongTextBesideAShortOneWrapsInsteadOfPushingItOut()
    {
        QStringList many;
        for (int i = 0; i < 12; ++i)
            many << QStringLiteral("دجاج");
        PosPdfRowOptions o;
        o.direction = Qt::RightToLeft;
        const QString label = QStringLiteral("ضيافة");
        const LayoutLaid l = layOut(PosPdf::row({PosPdf::text(many.join(' '), layoutTestStyle(), PosPdfAlign::Right, Qt::RightToLeft),
                                           PosPdf::gap(4, 0),
                                           PosPdf::text(label, layoutTestStyle(), PosPdfAlign::Right, Qt::RightToLeft)},
                                          o));
        const PosPdfLaidOut *labelNode = l.root->findText(label);
        QCOMPARE(labelNode->lineCount, 1);
        // The row runs from right to left, so the label comes last, at the left. Pushed out by the
        // long text, it would have a left edge below zero.
        QVERIFY(labelNode->rect.left() >= -0.001);
        QVERIFY(l.root->rect.width() <= kLayoutContent + 0.001);
        QVERIFY(l.root->findAll(PosPdfKind::Text).front()->lineCount > 1);
    }

    void columnAlignsOrStretchesItsChildren_data()
    {
        QTest::addColumn<int>("cross");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        QTest::newRow("left") << int(PosPdfCrossAlign::Left) << 0.0 << 40.0;
        QTest::newRow("center") << int(PosPdfCrossAlign::Center) << (kLayoutContent - 40) / 2 << 40.0;
        QTest::newRow("right") << int(PosPdfCrossAlign::Right) << kLayoutContent - 40 << 40.0;
        QTest::newRow("stretch") << int(PosPdfCrossAlign::Stretch) << 0.0 << kLayoutContent;
    }

    // The first child shows the placing across: 40 points wide, it has 166.77 free, so centring
    // starts it at 83.385. The second child shows that the column simply adds heights: 10 + 5 =
    // 15.
    void columnAlignsOrStretchesItsChildren()
    {
        QFETCH(int, cross);
        QFETCH(double, left);
        QFETCH(double, width);
        const LayoutLaid l = layOut(PosPdf::column({PosPdf::gap(40, 10), PosPdf::gap(10, 5)}, PosPdfCrossAlign(cross)));
        QCOMPARE(l.root->children[0].rect.left(), left);
        QCOMPARE(l.root->children[0].rect.width(), width);
        QCOMPARE(l.root->children[1].rect.top(), 10.0);
        QCOMPARE(l.root->rect.height(), 15.0);
    }

    void tableSharesTheWidthByWeightWithBordersAndPadding_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("ltr") << int(Qt::LeftToRight);
        QTest::newRow("rtl") << int(Qt::RightToLeft);
    }

    // Uses blocks of known size, so rules, padding and column shares can be checked by sums. The
    // second row has one cell fewer than the columns and still gets a height of its own.
    void tableSharesTheWidthByWeightWithBordersAndPadding()
    {
        QFETCH(int, direction);
        PosPdfTableOptions o;
        o.columnWidths = {3, 1};
        o.columnAlign = {PosPdfAlign::Right, PosPdfAlign::Center};
        o.borderWidth = 1;
        o.cellPadding = QMarginsF(2, 3, 2, 3);
        o.direction = Qt::LayoutDirection(direction);
        const LayoutLaid l = layOut(PosPdf::table({{PosPdf::gap(20, 10), PosPdf::gap(10, 30)}, {PosPdf::gap(5, 5)}}, o));
        const PosPdfLaidOut &table = *l.root;
        QCOMPARE(table.kind, PosPdfKind::Table);
        QCOMPARE(table.rect.width(), kLayoutContent);
        QCOMPARE(table.children.size(), std::size_t(2));
        // Two columns have three vertical rules of 1 point, so 203.77 points are shared 3 to 1:
        // about 152.83 and 50.94.
        const double inner = kLayoutContent - 3;
        const PosPdfLaidOut &wide = table.children[0].children[0];
        const PosPdfLaidOut &narrow = table.children[0].children[1];
        QCOMPARE(wide.rect.width(), inner * 3 / 4);
        QCOMPARE(narrow.rect.width(), inner / 4);
        if (o.direction == Qt::LeftToRight) {
            QCOMPARE(wide.rect.left(), 1.0);
            // The narrow cell lies behind the left rule, the wide cell and the rule between them,
            // hence the 2 added to the wide cell's share.
            QCOMPARE(narrow.rect.left(), 2 + inner * 3 / 4);
        } else {
            QCOMPARE(wide.rect.right(), kLayoutContent - 1);
            QCOMPARE(narrow.rect.left(), 1.0);
        }
        // Row height: the tallest cell and its padding; the first row starts under the top rule.
        QCOMPARE(table.children[0].rect.top(), 1.0);
        // The taller cell holds 30 points and has 3 of padding above and below, which makes 36.
        // With the rules over and under it the second row starts at 1 + 36 + 1 = 38.
        QCOMPARE(table.children[0].rect.height(), 36.0);
        QCOMPARE(table.children[1].rect.top(), 38.0);
        // From the top: a rule, the first row, a rule, the second row of 5 + 3 + 3 = 11, and the
        // closing rule, 50 points together.
        QCOMPARE(table.rect.height(), 1 + 36 + 1 + 11 + 1.0);
        // Cell content: right-aligned inside the padding, centred down the row.
        const PosPdfLaidOut &content = wide.children[0];
        QCOMPARE(content.rect.right(), wide.rect.right() - 2);
        // The cell leaves 30 points inside its padding and the block takes 10, so 10 are left
        // above it after the 3 of padding.
        QCOMPARE(content.rect.top(), wide.rect.top() + 3 + 10);
    }

    void paddingBoxGapAndDivider()
    {
        const LayoutLaid padded = layOut(PosPdf::column({PosPdf::padding(QMarginsF(5, 6, 7, 8), PosPdf::gap(10, 10))}));
        const PosPdfLaidOut &p = padded.root->children[0];
        // The margins come in the order left, top, right, bottom: 5 + 10 + 7 is 22 wide, 6 + 10 +
        // 8 is 24 high, and the child starts at the left and top values.
        QCOMPARE(p.rect.size(), QSizeF(22, 24));
        QCOMPARE(p.children[0].rect.topLeft(), QPointF(5, 6));

        PosPdfBoxOptions bo;
        bo.width = 100;
        bo.height = 40;
        bo.borderWidth = 2;
        bo.align = PosPdfAlign::Right;
        bo.valign = PosPdfVAlign::Bottom;
        const LayoutLaid boxed = layOut(PosPdf::column({PosPdf::box(PosPdf::gap(10, 10), bo)}));
        const PosPdfLaidOut &b = boxed.root->children[0];
        QCOMPARE(b.rect.size(), QSizeF(100, 40));
        // The border takes its room from inside the box: right and bottom aligned, the child
        // starts at 100 - 2 - 10 = 88 and 40 - 2 - 10 = 28.
        QCOMPARE(b.children[0].rect.topLeft(), QPointF(88, 28));

        const LayoutLaid divided = layOut(PosPdf::column({PosPdf::divider(0.8, 16)}));
        // A divider takes the whole width even in a column that does not stretch its children. The
        // second number is the height it takes up, and the first is the thickness of the line
        // drawn in it.
        QCOMPARE(divided.root->children[0].rect.size(), QSizeF(kLayoutContent, 16));
        QCOMPARE(divided.root->children[0].paint->lineWidth, 0.8);
    }

    void imageIsFittedInsideItsSquare()
    {
        QImage wide(400, 200, QImage::Format_RGB32);
        wide.fill(Qt::black);
        const LayoutLaid l = layOut(PosPdf::column({PosPdf::align(PosPdf::image(wide, 60), PosPdfAlign::Center)}));
        const PosPdfLaidOut *image = l.root->findAll(PosPdfKind::Image).front();
        QCOMPARE(image->rect.size(), QSizeF(60, 60));
        QCOMPARE(image->rect.left(), (kLayoutContent - 60) / 2);
        // 400 by 200 scaled to fit 60 gives 60 by 30, with 15 points left above and below. The
        // rectangle counts from the element's own corner: its x is 0 although the element itself
        // is centred on the roll.
        QCOMPARE(image->paint->imageRect, QRectF(0, 15, 60, 30));
    }

    void rollIsAsHighAsItsContentRoundedUp()
    {
        PosPdfDocument small(layoutTestRoll());
        small.layout(PosPdf::column({PosPdf::gap(10, 100.2)}));
        // Margins of 8 above and below make 116.2, which is rounded up to 117. The width is not
        // rounded.
        QCOMPARE(small.pageSize(), QSizeF(226.77, 117));
        QCOMPARE(small.pages().size(), std::size_t(1));

        PosPdfDocument tall(layoutTestRoll());
        tall.layout(PosPdf::column({PosPdf::gap(10, 100.2), PosPdf::gap(10, 3000)}));
        // Height has no upper limit at this length: 3,100.2 points and the margins make 3,116.2,
        // rounded up on a single roll.
        QCOMPARE(tall.pageSize().height(), 3117.0);
    }

    void fixedPagesBreakBetweenColumnChildren()
    {
        // 50 blocks of 30 points on pages with 700 points of room: 23 blocks a page, never cut.
        std::vector<PosPdfNode> blocks;
        for (int i = 0; i < 50; ++i)
            blocks.push_back(PosPdf::gap(10, 30));
        PosPdfDocument doc(PosPdfPageFormat{595.28, 800, QMarginsF(50, 50, 50, 50)});
        doc.layout(PosPdf::column(blocks));
        // Twenty-three blocks take 690 of the 700 points and a twenty-fourth would end at 720. The
        // windows are given in the content's own coordinates, so the second page starts at 690
        // where the first ended, and the third runs from 1,380 to 1,500.
        QCOMPARE(doc.pages().size(), std::size_t(3));
        QCOMPARE(doc.pages()[0].top, 0.0);
        QCOMPARE(doc.pages()[0].bottom, 690.0);
        QCOMPARE(doc.pages()[1].top, 690.0);
        QCOMPARE(doc.pages()[2].bottom, 1500.0);
    }

    // Puts a block of 20 points above the table, so the row boundaries do not fall on multiples of
    // the row height and a break counted from the top of the page would be noticed.
    void fixedPagesBreakBetweenTableRows()
    {
        PosPdfTableOptions o;
        o.borderWidth = 1;
        std::vector<std::vector<PosPdfNode>> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back({PosPdf::gap(10, 29)});
        PosPdfDocument doc(PosPdfPageFormat{595.28, 400, QMarginsF(50, 50, 50, 50)});
        doc.layout(PosPdf::column({PosPdf::gap(10, 20), PosPdf::table(rows, o)}));
        // Every page ends at a row boundary (a row with its rule takes 30 points).
        for (const PosPdfPageWindow &w : doc.pages()) {
            QVERIFY(w.bottom - w.top <= 300.001);
            // Subtracts the block above the table and its top rule, which leaves a multiple of 30
            // at a row's end: a window ending at 291 gives 270, nine rows. The last window is let
            // off, as it ends with the content.
            const double inTable = w.bottom - 20 - 1;
            QVERIFY2(w.bottom == doc.pages().back().bottom || qAbs(std::fmod(inTable, 30.0)) < 0.001,
                     qPrintable(QString::number(w.bottom)));
        }
        QVERIFY(doc.pages().size() >= 4);
        QVERIFY(!doc.toPdf().isEmpty());
    }

    // A column kept together goes to the next page whole, where a plain one is divided.
    void aKeptTogetherColumnGoesToTheNextPageWhole_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("firstBottom");
        QTest::newRow("kept together") << true << 600.0;
        QTest::newRow("a plain column") << false << 660.0;
    }

    // The tail of two blocks would end at 720 on a page with 700 points of room. Kept together, it
    // moves whole and the first page ends at 600; as a plain column its first block still fits, so
    // the page ends at 660.
    void aKeptTogetherColumnGoesToTheNextPageWhole()
    {
        QFETCH(bool, kept);
        QFETCH(double, firstBottom);
        const std::vector<PosPdfNode> tail{PosPdf::gap(10, 60), PosPdf::gap(10, 60)};
        PosPdfDocument doc(PosPdfPageFormat{595.28, 800, QMarginsF(50, 50, 50, 50)});
        doc.layout(PosPdf::column({PosPdf::gap(10, 600), kept ? PosPdf::keepTogether(tail) : PosPdf::column(tail)}));
        QCOMPARE(doc.pages().size(), std::size_t(2));
        QCOMPARE(doc.pages()[0].bottom, firstBottom);
        QCOMPARE(doc.pages()[1].top, firstBottom);
        QCOMPARE(doc.pages()[1].bottom, 720.0);

        // Taller than a page, it is cut where the page ends.
        PosPdfDocument tall(PosPdfPageFormat{595.28, 800, QMarginsF(50, 50, 50, 50)});
        // Asking to be kept together cannot be met for 1,000 points on a page of 700. The cut then
        // falls at 700, through the second block, and not at the boundary between the blocks at
        // 500.
        tall.layout(PosPdf::column({PosPdf::keepTogether({PosPdf::gap(10, 500), PosPdf::gap(10, 500)})}));
        QCOMPARE(tall.pages().size(), std::size_t(2));
        QCOMPARE(tall.pages()[0].bottom, 700.0);
    }

    void aBlockTallerThanAPageIsCutWhereThePageEnds()
    {
        PosPdfDocument doc(PosPdfPageFormat{595.28, 400, QMarginsF(50, 50, 50, 50)});
        // The page has 300 points of room, so a single block of 650 gives windows ending at 300,
        // 600 and 650. Cutting it keeps the paging moving on when no boundary is within reach.
        doc.layout(PosPdf::column({PosPdf::gap(10, 650)}));
        QCOMPARE(doc.pages().size(), std::size_t(3));
        QCOMPARE(doc.pages()[0].bottom, 300.0);
        QCOMPARE(doc.pages()[1].bottom, 600.0);
    }

    // Letters, figures and signs without marks keep their ink inside their text's box, its sides
    // within a quarter of the size, at every size and weight, in the fonts' own line height: the
    // layout places such text without reading its glyphs (PosPdfTextShaper::inkMayStandOut). Lines
    // set closer than that are measured, as before.
    void plainTextKeepsItsInkInItsBox_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        for (const double size : {5.0, 8.0, 13.0, 20.0, 28.0})
            for (const int weight : {int(QFont::Normal), int(QFont::Bold)})
                QTest::addRow("%g pt %s", size, weight == QFont::Bold ? "bold" : "regular") << size << weight;
    }

    // Sets a wide range of printable characters in one size and weight, then reads the real ink of
    // each glyph and compares it with the box the layout gave without reading it.
    void plainTextKeepsItsInkInItsBox()
    {
        QFETCH(double, size);
        QFETCH(int, weight);
        // Every character of the blocks the five languages are printed in that is no mark, in
        // words of six.
        QString all;
        // Adds the printable characters of a range, both ends included, leaving out spaces and
        // marks. The cast to 16 bits loses nothing, since the ranges passed below end at 0x20BF at
        // the latest.
        const auto take = [&all](char32_t from, char32_t to) {
            for (char32_t u = from; u <= to; ++u) {
                const QChar c{char16_t(u)};
                if (c.isPrint() && !c.isSpace() && !c.isMark())
                    all += c;
            }
        };
        take(0x0021, 0x007E);
        take(0x00A1, 0x017F);
        take(0x0600, 0x06FF);
        take(0x20A0, 0x20BF);
        // A condition for the rest: if the shaper answered that this ink may stand out, the layout
        // would measure the glyphs and the test would no longer cover the unmeasured path.
        QVERIFY(!PosPdfTextShaper::inkMayStandOut(all));
        QStringList texts;
        // Takes 48 characters at a time and cuts them into words of six, so a text has up to eight
        // words and blanks to wrap at. The inner limit covers the last, shorter portion.
        for (qsizetype i = 0; i < all.size(); i += 48) {
            QStringList words;
            for (qsizetype j = i; j < std::min(all.size(), i + 48); j += 6)
                words << all.mid(j, 6);
            texts << words.join(QLatin1Char(' '));
        }
        std::vector<PosPdfNode> column;
        for (const QString &t : std::as_const(texts))
            column.push_back(PosPdf::text(t, layoutTestStyle(size, QFont::Weight(weight)), PosPdfAlign::Right,
                                          layoutTestDirection(t)));
        PosPdfDocument doc(layoutTestRoll());
        const PosPdfLaidOut &root = doc.layout(PosPdf::column(std::move(column), PosPdfCrossAlign::Stretch));
        constexpr double slack = 1.0 / 64 + 0.001;
        for (const PosPdfLaidOut *text : root.findAll(PosPdfKind::Text)) {
            QVERIFY(!text->clipRect());
            // The sides get more room than the top and bottom, as letters may lean past their
            // advance: 2.25 points at size 5 and 8 at size 28. Above and below only a small
            // rounding slack is allowed, because there the ink would meet the next line.
            const double side = 1 + text->style.fontSize / 4;
            const QRectF room = text->rect.adjusted(-side, -slack, side, slack);
            for (const QRectF &ink : PrintInkCheck::glyphInk(*text))
                QVERIFY2(room.contains(ink), qPrintable(text->text.left(12) + QStringLiteral(": ink ") + PrintInkCheck::inkRectText(ink)
                                                        + QStringLiteral(" outside ") + PrintInkCheck::inkRectText(text->rect)));
        }
    }

    // Text goes to the page as written: tags and entities stay visible characters, so a product
    // name or note holding them is neither styled nor shortened.
    void plainTextIsNeverMarkup()
    {
        const QString markup = QStringLiteral("<b>x</b> &amp;");
        const LayoutLaid l = layOut(PosPdf::text(markup, layoutTestStyle()));
        QCOMPARE(l.root->text, markup);
        QCOMPARE(l.root->lineCount, 1);
    }
};

POS_TEST(TestPdfLayout)

#include "test_pdf_layout.moc"
