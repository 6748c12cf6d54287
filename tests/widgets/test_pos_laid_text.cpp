/*
 * Draws text two ways, through plain QPainter calls and through a PosLaidText or a widget, and
 * asks for equal images. A LaidCall holds one drawing request, and two helpers turn it into an
 * image on identical canvases, one by each route, so only the text can make them differ. Tests
 * that draw twice with one object check what it keeps between draws. The tests of changes to a
 * widget grab it, change it and compare it with a second one changed before its first grab. The
 * widget environment is made before the first test and its data rows, because those rows already
 * need styled fonts.
 */
#include "support/test_registry.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_laid_text.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString laidArabic = QStringLiteral("تغطي تقارير الوردية هذه الفترة الزمنية من اليوم");
// Latin, Arabic and digits in one string, so the order on screen differs from the order in memory
// and the line is laid out in several runs.
const QString laidMixed = QStringLiteral("Cash عربي 12:30");

// A font as the kit's labels get it from the style sheet.
QFont laidRoleFont(const char *role)
{
    QLabel label;
    setPosRole(&label, role);
    // The label is never shown, so nothing else would apply the style sheet before font() is read.
    // The font is returned by value and outlives the label.
    label.ensurePolished();
    return label.font();
}

// What drawText is asked for: the painter's font and direction, the box, the text, and either
// flags or an option.
struct LaidCall
{
    QFont font;
    Qt::LayoutDirection painterDirection = Qt::LeftToRight;
    QRectF box;
    QString text;
    // Read only when option is empty.
    int flags = 0;
    // When set, it selects the QTextOption overload on both routes and flags is ignored.
    std::optional<QTextOption> option;
};

// Both routes start from this one size, format and fill, since QImage equality compares them as
// well as the pixels. At 360 by 160 it holds the boxes used here: the widest ends at x = 360, the
// lowest at y = 5 + 150 = 155.
QImage laidCanvas()
{
    QImage image(360, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Font, direction and pen reach PosLaidText only through the painter, as its draw() takes just the
// box, the text and the flags or option. Both routes must call this before drawing.
void laidPrepare(QPainter &painter, const LaidCall &call)
{
    painter.setFont(call.font);
    painter.setLayoutDirection(call.painterDirection);
    painter.setPen(QColor(0x21, 0x21, 0x21));
}

// The reference image. It keeps nothing between calls, so it can be asked for again after the call
// has been changed.
QImage laidByPainter(const LaidCall &call)
{
    QImage image = laidCanvas();
    QPainter painter(&image);
    laidPrepare(painter, call);
    if (call.option)
        painter.drawText(call.box, call.text, *call.option);
    else
        painter.drawText(call.box, call.flags, call.text);
    return image;
}

// The PosLaidText belongs to the caller, who decides whether a draw is a first one or follows
// another. A local object here would make each draw a first draw and leave reuse untested.
QImage laidKept(PosLaidText &laid, const LaidCall &call)
{
    QImage image = laidCanvas();
    QPainter painter(&image);
    laidPrepare(painter, call);
    if (call.option)
        laid.draw(painter, call.box, call.text, *call.option);
    else
        laid.draw(painter, call.box, call.text, call.flags);
    return image;
}

// The wrap mode is set each time because a QTextOption wraps at words unless told otherwise, which
// would break lines in the NoWrap rows.
QTextOption laidOption(Qt::Alignment alignment, Qt::LayoutDirection direction, QTextOption::WrapMode wrap)
{
    QTextOption option(alignment);
    option.setTextDirection(direction);
    option.setWrapMode(wrap);
    return option;
}

} // namespace

// QTest carries column values through the meta-type system. The macro has to stand at global
// scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(LaidCall)
Q_DECLARE_METATYPE(std::function<void(LaidCall &)>)

// Text laid out once draws what the painter draws, the first time and from what it kept, and again
// after whatever it was laid out for changes; the kit's labels, icons and buttons that use it show
// the same pixels as ones built in their final state.
class TestPosLaidText : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    // Kept out of the private slots, where QTest would run it as a test of its own. The fonts are
    // looked up inside the function because they depend on the environment that initTestCase()
    // sets up.
    static void addCalls()
    {
        QTest::addColumn<LaidCall>("call");
        const QFont title = laidRoleFont(PosRoles::panelTitle);
        const QFont subtitle = laidRoleFont(PosRoles::panelSubtitle);
        const QFont glyphs = PosIcons::font(22);
        // AlignLeading has the same value as AlignLeft, and the painter mirrors it when its
        // direction is right to left. The same flags therefore put text at the left edge in some
        // rows and at the right edge in others.
        const int leading = int(Qt::AlignLeading | Qt::AlignVCenter);
        // The two spaces at the end stay with the last wrapped line, where counting them in its
        // width would shift that line when it is centred.
        const QString wrapped = QStringLiteral("Shift reports cover this time window from start to end  ");
        QFont underlined = title;
        underlined.setUnderline(true);
        // Leaves the option empty, so these rows take the flags overload on both routes.
        auto flags = [](QFont font, Qt::LayoutDirection direction, QRectF box, QString text, int flags) {
            return LaidCall{font, direction, box, text, flags, std::nullopt};
        };
        // The painter's direction stays left to right, so a right to left line in these rows can
        // come only from the option or from the text itself.
        auto option = [](QFont font, QRectF box, QString text, QTextOption option) {
            return LaidCall{font, Qt::LeftToRight, box, text, 0, option};
        };
        QTest::newRow("caption centred") << flags(title, Qt::LeftToRight, {10, 10, 200, 40}, "Save settings", int(Qt::AlignCenter));
        QTest::newRow("caption, right to left painter") << flags(title, Qt::RightToLeft, {10, 10, 200, 40}, laidArabic, leading);
        QTest::newRow("leading, right to left painter, latin") << flags(title, Qt::RightToLeft, {10, 10, 200, 40}, "Taxes", leading);
        // The left and top edges are fractional, but the edges the text is aligned to are whole:
        // 3.5 + 180.5 = 184 and 7.25 + 60.75 = 68. Rounding the box too early would move the text.
        QTest::newRow("bottom right, fractional box") << flags(title, Qt::LeftToRight, {3.5, 7.25, 180.5, 60.75}, "0 IQD", int(Qt::AlignRight | Qt::AlignBottom));
        // Without Qt::TextDontClip the painter cuts text at the box. This row checks the cut
        // across the line, the next one the cut below it.
        QTest::newRow("narrower than the text") << flags(title, Qt::LeftToRight, {0, 0, 40, 30}, "Exchange rates", leading);
        QTest::newRow("two lines cut at the foot") << flags(title, Qt::LeftToRight, {0, 0, 120, 14}, "Two\nlines", int(Qt::AlignLeft | Qt::AlignTop));
        QTest::newRow("wrapped") << flags(subtitle, Qt::LeftToRight, {5, 5, 130, 120}, wrapped, leading | Qt::TextWordWrap);
        QTest::newRow("wrapped, centred") << flags(subtitle, Qt::LeftToRight, {5, 5, 130, 120}, wrapped, int(Qt::AlignCenter | Qt::TextWordWrap));
        QTest::newRow("wrapped arabic, trailing spaces") << flags(subtitle, Qt::RightToLeft, {5, 5, 120, 150}, laidArabic + "  ", leading | Qt::TextWordWrap);
        QTest::newRow("mixed") << flags(title, Qt::LeftToRight, {0, 0, 300, 30}, laidMixed, leading);
        // Only the pixels are compared, so this row and the next hold by whichever way PosLaidText
        // gets the text drawn.
        QTest::newRow("tab, handed back") << flags(title, Qt::LeftToRight, {0, 0, 300, 30}, "Cash\tCard", leading);
        QTest::newRow("underlined, handed back") << flags(underlined, Qt::LeftToRight, {0, 0, 300, 30}, "Cash", leading);
        QTest::newRow("glyph") << option(glyphs, {4, 4, 30, 30}, PosIcons::tune, laidOption(Qt::AlignCenter, Qt::LeftToRight, QTextOption::NoWrap));
        QTest::newRow("glyph in a wide box") << option(glyphs, {4, 4, 90, 44}, PosIcons::receiptLong, laidOption(Qt::AlignCenter, Qt::LeftToRight, QTextOption::NoWrap));
        QTest::newRow("option, right to left, trailing") << option(title, {0, 2, 260, 26}, laidArabic, laidOption(Qt::AlignTrailing | Qt::AlignTop, Qt::RightToLeft, QTextOption::NoWrap));
        QTest::newRow("option, right to left, leading") << option(title, {0, 2, 260, 26}, laidArabic, laidOption(Qt::AlignLeading | Qt::AlignTop, Qt::RightToLeft, QTextOption::NoWrap));
        QTest::newRow("option, arabic ending in a space") << option(title, {0, 2, 360, 26}, laidArabic + " ", laidOption(Qt::AlignLeading | Qt::AlignTop, Qt::RightToLeft, QTextOption::NoWrap));
        QTest::newRow("option, latin in a right to left line") << option(title, {0, 2, 260, 26}, laidMixed, laidOption(Qt::AlignLeading | Qt::AlignTop, Qt::RightToLeft, QTextOption::NoWrap));
        // Same text, box and alignment as the explicit right to left, leading row. Only the source
        // of the direction differs: here it is worked out from the letters.
        QTest::newRow("option, direction from the text") << option(title, {0, 2, 260, 26}, laidArabic, laidOption(Qt::AlignLeading | Qt::AlignTop, Qt::LayoutDirectionAuto, QTextOption::NoWrap));
        // The text has no spaces, so word wrapping would find nowhere to break it. WrapAnywhere
        // may split it between letters to fit 70 pixels.
        QTest::newRow("option, wrapped anywhere") << option(subtitle, {0, 0, 70, 150}, "Serviceandstatetaxes", laidOption(Qt::AlignLeft, Qt::LeftToRight, QTextOption::WrapAnywhere));
        QTest::newRow("option, elided line") << option(title, {0, 0, 100, 26}, QStringLiteral("Shift report…"), laidOption(Qt::AlignHCenter | Qt::AlignTop, Qt::LeftToRight, QTextOption::NoWrap));
    }

private slots:
    // The environment is English throughout, so the right to left rows set their direction
    // themselves, on the painter, option or widget.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void samePixelsAsThePainter_data() { addCalls(); }
    void samePixelsAsThePainter()
    {
        QFETCH(LaidCall, call);
        const QImage expected = laidByPainter(call);
        QVERIFY(expected != laidCanvas()); // something was drawn
        // A new object per row makes the first comparison cover laying out and the second cover
        // reuse. Only pixels are checked: a second draw that laid the text out afresh would pass
        // too.
        PosLaidText laid;
        QCOMPARE(laidKept(laid, call), expected);
        // Drawn again from what it kept.
        QCOMPARE(laidKept(laid, call), expected);
    }

    // Whatever the kept lines depend on, changed between two draws of the same kept text.
    void samePixelsAfterAChange_data()
    {
        // Each row is a function that edits the call in place, so the same change reaches both the
        // kept text and the reference.
        QTest::addColumn<std::function<void(LaidCall &)>>("change");
        QTest::newRow("text") << std::function<void(LaidCall &)>([](LaidCall &c) { c.text = QStringLiteral("State tax"); });
        // pixelSize() is -1 for a font sized in points, so this row relies on the role's font
        // being sized in pixels.
        QTest::newRow("font") << std::function<void(LaidCall &)>([](LaidCall &c) { c.font.setPixelSize(c.font.pixelSize() + 5); });
        QTest::newRow("bold") << std::function<void(LaidCall &)>([](LaidCall &c) { c.font.setBold(!c.font.bold()); });
        QTest::newRow("direction") << std::function<void(LaidCall &)>([](LaidCall &c) { c.painterDirection = Qt::RightToLeft; });
        // Keeps only the wrap bit of the old flags. Adding the new alignment without that mask
        // would leave left and right, and centre and bottom, set together.
        QTest::newRow("alignment") << std::function<void(LaidCall &)>([](LaidCall &c) { c.flags = (c.flags & Qt::TextWordWrap) | Qt::AlignRight | Qt::AlignBottom; });
        // The corner goes from (10, 10) to (27.5, 19). The line breaks stay the same, but the kept
        // lines must be drawn at the new, fractional place.
        QTest::newRow("box moved") << std::function<void(LaidCall &)>([](LaidCall &c) { c.box.translate(17.5, 9); });
        QTest::newRow("narrower") << std::function<void(LaidCall &)>([](LaidCall &c) { c.box.setWidth(90); });
        // Lowering the box from 100 to 20 changes no line break, only where the centred block
        // starts and how much of it is cut.
        QTest::newRow("lower") << std::function<void(LaidCall &)>([](LaidCall &c) { c.box.setHeight(20); });
        QTest::newRow("to arabic") << std::function<void(LaidCall &)>([](LaidCall &c) { c.text = laidArabic; c.painterDirection = Qt::RightToLeft; });
        // Switches the same object from the flags overload to the option overload, so lines kept
        // for one must not be served for the other.
        QTest::newRow("to an option") << std::function<void(LaidCall &)>([](LaidCall &c) {
            c.option = laidOption(Qt::AlignCenter, Qt::LeftToRight, QTextOption::NoWrap);
        });
    }
    void samePixelsAfterAChange()
    {
        QFETCH(std::function<void(LaidCall &)>, change);
        LaidCall call{laidRoleFont(PosRoles::panelTitle), Qt::LeftToRight, QRectF(10, 10, 240, 100),
                      QStringLiteral("Service tax added to the invoice"), int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap),
                      std::nullopt};
        PosLaidText laid;
        // Needed before the change: it gives the object lines that could go stale. Without it the
        // last comparison would be a first draw and prove nothing about keeping.
        QCOMPARE(laidKept(laid, call), laidByPainter(call));
        change(call);
        QCOMPARE(laidKept(laid, call), laidByPainter(call));
    }

    // The icon glyphs, each kept per size for the whole interface, in boxes of any size.
    void glyphsAsThePainterDrawsThem()
    {
        struct Glyph
        {
            QString name;
            double size;
            QRectF box;
            QColor color;
        };
        // The order matters. The same glyph comes back in another box and colour, then at another
        // size, and last in green in its first box. A glyph kept by name alone would show the
        // wrong size, and one kept with its colour would come back red or blue.
        const QList<Glyph> glyphs = {{PosIcons::tune, 22, {0, 0, 22, 22}, Qt::red},
                                     {PosIcons::tune, 22, {30.5, 3, 40, 60}, Qt::blue},
                                     {PosIcons::tune, 18, {0, 0, 18, 18}, Qt::red},
                                     {PosIcons::print, 22, {100, 0, 22, 22}, Qt::black},
                                     {PosIcons::tune, 22, {0, 0, 22, 22}, Qt::green}};
        // By the second round each name and size has been painted before, so that round covers
        // drawing from what was kept.
        for (int round = 0; round < 2; ++round) {
            for (const Glyph &glyph : glyphs) {
                QImage expected = laidCanvas();
                {
                    // The inner block ends the painter before the image is compared.
                    QPainter painter(&expected);
                    painter.setRenderHint(QPainter::TextAntialiasing);
                    painter.setFont(PosIcons::font(glyph.size));
                    painter.setPen(glyph.color);
                    QTextOption option(Qt::AlignCenter);
                    option.setTextDirection(Qt::LeftToRight);
                    option.setWrapMode(QTextOption::NoWrap);
                    painter.drawText(glyph.box, glyph.name, option);
                }
                QImage actual = laidCanvas();
                {
                    QPainter painter(&actual);
                    // Set against the reference, whose option is left to right: the painter's
                    // direction must not move the glyph. No font or pen is set here, as paint()
                    // gets the size and colour as arguments.
                    painter.setLayoutDirection(Qt::RightToLeft);
                    PosIcons::paint(painter, glyph.box, glyph.name, glyph.color, glyph.size);
                }
                QVERIFY2(actual == expected, qPrintable(glyph.name));
            }
        }
    }

    // An elided label painted, then changed, shows what a label made in the final state shows.
    // A label that keeps its words whole, at the width it asks for, shows every word on its lines
    // uncut, and one word alone on one line.
    void elidedLabelWholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        // The count expected at the width the label asks for, never above maxLines. With a limit
        // of 2, three words give 2 lines, but a single word gives 1.
        QTest::addColumn<int>("lines");
        QTest::newRow("one long word") << QStringLiteral("هەڵوەشاندنەوە") << 2 << 1;
        QTest::newRow("three words in two lines") << QStringLiteral("کردنەوەی سندوقی پارە") << 2 << 2;
        QTest::newRow("latin") << QStringLiteral("Send to kitchen") << 2 << 2;
        QTest::newRow("one line") << QStringLiteral("Open drawer") << 1 << 1;
    }
    void elidedLabelWholeWords()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        PosElidedLabel label(text, maxLines);
        setPosRole(&label, PosRoles::toolbarButton);
        label.setWholeWords(true);
        // wholeWordsWidth() is asked for next and depends on the font, so the role's style must be
        // applied first.
        label.ensurePolished();
        label.resize(label.wholeWordsWidth(), 80);
        QVERIFY(!label.isElided());
        QCOMPARE(label.shownLines().size(), lines);
        // The lines are joined with nothing between them, so the space at a break must still be in
        // one of them: "Send to " and "kitchen" give the text back, while "Send to" and "kitchen"
        // would not. simplified() removes only surplus white space.
        QCOMPARE(label.shownLines().join(QString()).simplified(), text);
        // Lines are measured trimmed below, since a space left at a break needs no room.
        const QFontMetricsF metrics(label.font());
        for (const QString &line : label.shownLines())
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= label.width(), qPrintable(line));
        // A narrower label would cut or break a word.
        label.resize(label.width() - 1, 80);
        const QStringList narrower = label.shownLines();
        // One pixel less may show in two ways: the label elides, or it keeps the word and a line
        // sticks out past its edge. Either one proves that wholeWordsWidth() asked for no more
        // than it needed.
        bool wider = false;
        for (const QString &line : narrower)
            wider = wider || metrics.horizontalAdvance(line.trimmed()) > label.width();
        QVERIFY(label.isElided() || wider);
    }

    // A two-line caption with the toolbar's tight line height keeps the marks above and below its
    // letters (the dots under Kurdish "چ", the madda over Persian "آ"): at the height it asks for
    // it shows every pixel of ink that it shows with room to spare, and the label says so.
    void elidedLabelKeepsItsMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("kurdish") << QStringLiteral("ناردن بۆ چێشتخانە");
        QTest::newRow("persian") << QStringLiteral("ارسال به آشپزخانه");
        QTest::newRow("arabic") << QStringLiteral("إرسال للمطبخ");
        QTest::newRow("turkish") << QStringLiteral("Mutfağa gönder");
        QTest::newRow("english") << QStringLiteral("Send to kitchen");
    }
    void elidedLabelKeepsItsMarks()
    {
        QFETCH(QString, text);
        PosElidedLabel label(text, 2);
        setPosRole(&label, PosRoles::toolbarButton);
        label.setLineHeight(1.1);
        label.setWholeWords(true);
        label.setHorizontalAlignment(Qt::AlignHCenter);
        // Black text on a white page keeps the ink count independent of the theme's text colour.
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
        label.ensurePolished();
        const int width = label.wholeWordsWidth();
        // Dark pixels of the label drawn on white.
        const auto ink = [&label](int height) {
            // The new height stays after the call, so inkCut() later reports on the height last
            // passed in. The width is kept as it was.
            label.resize(label.width(), height);
            QImage page(label.size(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.drawPixmap(0, 0, label.grab());
            // Ended by hand because the page is read in the same scope.
            painter.end();
            // Counts pixels darker than 160 of 255, each comparison adding 1 or 0. Fainter edge
            // pixels of the smoothed letters are left out.
            int dark = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    dark += qGray(page.pixel(x, y)) < 160;
            return dark;
        };
        // Fixes the width that ink() keeps. The height of 10 is only a start, as each call to
        // ink() replaces it.
        label.resize(width, 10);
        const int asked = label.heightForWidth(width);
        // With 40 pixels to spare this count is the reference. It must be above zero, or two blank
        // labels would compare as equal.
        const int roomy = ink(asked + 40);
        QVERIFY(roomy > 0);
        // Compares amounts of ink, not images, because the pages differ in height and the text may
        // sit elsewhere in the taller one.
        QCOMPARE(ink(asked), roomy);
        // Must follow ink(asked), which left the label at that height. The squeeze after it is
        // checked only when 4 pixels less really cost ink.
        QCOMPARE(label.inkCut(), 0);
        // Squeezed to less than it asked for, it reports what it loses.
        if (ink(asked - 4) < roomy)
            QVERIFY(label.inkCut() > 0);
    }

    void elidedLabelAfterAChange_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<std::function<void(PosElidedLabel &)>>("change");
        using Change = std::function<void(PosElidedLabel &)>;
        const QString english = QStringLiteral("Shift reports cover this time window from start to end of the day");
        QTest::newRow("one line, text") << 1 << english << false << Change([](PosElidedLabel &l) { l.setText(QStringLiteral("Reports")); });
        QTest::newRow("one line, narrower") << 1 << english << false << Change([](PosElidedLabel &l) { l.resize(120, l.height()); });
        QTest::newRow("two lines, wider") << 2 << english << false << Change([](PosElidedLabel &l) { l.resize(420, l.height()); });
        QTest::newRow("two lines, one line") << 2 << english << false << Change([](PosElidedLabel &l) { l.setMaxLines(1); });
        QTest::newRow("no limit, taller lines") << 0 << english << false << Change([](PosElidedLabel &l) { l.setLineHeight(1.6); });
        QTest::newRow("arabic, font") << 2 << laidArabic << true << Change([](PosElidedLabel &l) {
            QFont font = l.font();
            font.setPixelSize(font.pixelSize() + 4);
            l.setFont(font);
        });
        QTest::newRow("arabic, direction") << 1 << laidArabic << true << Change([](PosElidedLabel &l) { l.setLayoutDirection(Qt::LeftToRight); });
        QTest::newRow("mixed, to latin") << 1 << laidMixed << true << Change([](PosElidedLabel &l) { l.setText(QStringLiteral("Cash 12:30")); });
        QTest::newRow("mixed, centred") << 2 << laidMixed << false << Change([](PosElidedLabel &l) { l.setHorizontalAlignment(Qt::AlignHCenter); });
        // Changes no line and no width, so the lines may stay as they are while the pixels must
        // still follow the new colour.
        QTest::newRow("colour") << 1 << english << false << Change([](PosElidedLabel &l) {
            QPalette palette = l.palette();
            palette.setColor(QPalette::WindowText, Qt::darkGreen);
            l.setPalette(palette);
        });
    }
    void elidedLabelAfterAChange()
    {
        QFETCH(int, maxLines);
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QFETCH(std::function<void(PosElidedLabel &)>, change);
        // Both labels go through the same steps in the same order. The only difference is whether
        // the change comes before or after the first grab, so a mismatch points to something left
        // over from that paint.
        auto make = [&](bool changed) {
            auto label = std::make_unique<PosElidedLabel>(text, maxLines);
            setPosRole(label.get(), PosRoles::panelSubtitle);
            label->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            label->resize(220, 80);
            // The font row reads l.font() and adds 4 pixels. Unpolished, the fresh label would
            // start from another font than the painted one.
            label->ensurePolished(); // as a first paint would
            if (changed)
                change(*label);
            return label;
        };
        auto painted = make(false);
        // grab() makes the label paint itself, which gives it the state that the change must then
        // replace.
        const QImage before = painted->grab().toImage();
        QVERIFY(!before.isNull());
        change(*painted);
        const auto fresh = make(true);
        // Font, size and lines are compared before the pixels, so a failure shows which of them
        // went wrong first.
        QCOMPARE(painted->font(), fresh->font());
        QCOMPARE(painted->size(), fresh->size());
        QCOMPARE(painted->shownLines(), fresh->shownLines());
        QCOMPARE(painted->grab().toImage(), fresh->grab().toImage());
    }

    // A styled button painted, then changed, shows what a button made in the final state shows.
    void styledButtonAfterAChange_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<std::function<void(PosStyledButton &)>>("change");
        using Change = std::function<void(PosStyledButton &)>;
        QTest::newRow("caption") << false << Change([](PosStyledButton &b) { b.setText(QStringLiteral("Print")); });
        QTest::newRow("narrower, elided") << false << Change([](PosStyledButton &b) { b.resize(90, b.height()); });
        // Replaces the wallet glyph of size 18 that make() sets, so both the picture and the room
        // it takes change.
        QTest::newRow("glyph") << false << Change([](PosStyledButton &b) { b.setGlyph(PosIcons::print, 22); });
        // Edits a copy of the current look, so the border and other fields stay. The colours only
        // need a repaint, while the padding of 30 also changes the room for the caption.
        QTest::newRow("look") << false << Change([](PosStyledButton &b) {
            PosButtonLook look = b.look();
            look.foreground = Qt::white;
            look.background = Qt::darkRed;
            look.horizontalPadding = 30;
            b.setLook(look);
        });
        QTest::newRow("font") << false << Change([](PosStyledButton &b) {
            QFont font = b.font();
            font.setBold(!font.bold());
            b.setFont(font);
        });
        QTest::newRow("arabic caption") << true << Change([](PosStyledButton &b) { b.setText(QStringLiteral("طباعة التقرير")); });
        QTest::newRow("direction") << true << Change([](PosStyledButton &b) { b.setLayoutDirection(Qt::LeftToRight); });
    }
    void styledButtonAfterAChange()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(std::function<void(PosStyledButton &)>, change);
        // Same scheme as for the labels: identical steps, with the change made either before or
        // after the first grab.
        auto make = [&](bool changed) {
            PosButtonLook look;
            look.foreground = QColor(0x21, 0x21, 0x21);
            look.border = QColor(0xdd, 0xdd, 0xdd);
            auto button = std::make_unique<PosStyledButton>(QStringLiteral("Customer debts"), look);
            button->setGlyph(PosIcons::wallet, 18);
            button->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            button->resize(200, 48);
            // Needed before the change, since the font row flips the weight of whatever b.font()
            // returns.
            button->ensurePolished();
            if (changed)
                change(*button);
            return button;
        };
        auto painted = make(false);
        QVERIFY(!painted->grab().toImage().isNull());
        change(*painted);
        const auto fresh = make(true);
        QCOMPARE(painted->font(), fresh->font());
        // Checked apart from the pixels, so a glyph that was moved wrongly is told from one that
        // was drawn wrongly.
        QCOMPARE(painted->glyphRect(), fresh->glyphRect());
        QCOMPARE(painted->grab().toImage(), fresh->grab().toImage());
    }
};

// The class is defined in a .cpp, so its moc output is included below, after the full definition
// that the generated code needs.
POS_TEST(TestPosLaidText)
#include "test_pos_laid_text.moc"
