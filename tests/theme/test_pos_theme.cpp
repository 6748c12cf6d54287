/*
 * Checks the look of the application from the single colour up to painted pixels: text alignment,
 * bundled fonts, typography, palette, style sheet roles and the text scale that follows the
 * window's size class. Where the style sheet is concerned, widgets are shown and grabbed as
 * images, because a rule that fails to match raises no error and only the pixels tell. Theme, font
 * and style sheet belong to the one QApplication that all the tests share, so a test applies the
 * theme it needs and cleanup() puts the unscaled one back.
 */
#include "support/test_registry.h"
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_font_assets.h"
#include "theme/pos_painted_alignment.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Compares channel by channel and ignores alpha; the tolerance absorbs rounding and blending in
// grabbed images.
bool near(QColor actual, QColor expected, int tolerance = 2)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// Blends a translucent colour onto an opaque ground. With the brand red (233, 37, 46) at 0.12 over
// white, the red channel is 233 x 0.12 + 255 x 0.88 = 252, and the whole colour is about (252,
// 229, 230).
QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
                            top.greenF() * alpha + bottom.greenF() * (1 - alpha),
                            top.blueF() * alpha + bottom.blueF() * (1 - alpha));
}

// The first and last column holding ink on a white image; (-1, -1) when there is none.
std::pair<int, int> inkSpan(const QImage &image)
{
    // -1 marks that no ink has been found yet; both ends keep it on a blank image, which callers
    // have to check before measuring.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                // Columns are visited from left to right, so the first one with ink fixes the left
                // end and each later one moves the right end. One dark pixel settles a column;
                // pale antialiased edges, with a grey of 128 or more, do not count.
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

// Lets the role travel through the test tables below as a column type.
Q_DECLARE_METATYPE(PosColorRole)

class TestPosTheme : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row. Without it the 0.91 and 0.88
    // themes applied by some tests would stay on the application for those that follow.
    void cleanup()
    {
        buildPosTheme(1.0).applyTo(*qApp);
    }

    // Text painted with the helper's alignment lands once on the side it names, whether the
    // direction travels in a QTextOption or in the painter (a plain side would be mirrored again).
    void paintedAlignment_landsOnItsSide_data()
    {
        // Qt gives AlignLeading the same value as AlignLeft, and AlignTrailing the same as
        // AlignRight. Only the AlignAbsolute flag tells a fixed left side from a start side, which
        // is what the last row is for.
        QTest::addColumn<int>("logical");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("side"); // -1 left, 0 centre, 1 right
        QTest::newRow("start, left to right") << int(Qt::AlignLeading) << Qt::LeftToRight << -1;
        QTest::newRow("start, right to left") << int(Qt::AlignLeading) << Qt::RightToLeft << 1;
        QTest::newRow("end, left to right") << int(Qt::AlignTrailing) << Qt::LeftToRight << 1;
        QTest::newRow("end, right to left") << int(Qt::AlignTrailing) << Qt::RightToLeft << -1;
        QTest::newRow("centre, right to left") << int(Qt::AlignHCenter) << Qt::RightToLeft << 0;
        QTest::newRow("fixed side, right to left") << int(Qt::AlignAbsolute | Qt::AlignLeft) << Qt::RightToLeft << -1;
    }
    void paintedAlignment_landsOnItsSide()
    {
        QFETCH(int, logical);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, side);
        const Qt::Alignment painted = posPaintedAlignment(Qt::Alignment(logical), direction);
        // Without this flag Qt would mirror the side once more while painting right to left: a
        // start side already turned into right would end up on the left.
        QVERIFY(painted & Qt::AlignAbsolute);
        const QSize size(300, 40);
        // QPainter handles alignment on two separate paths, one with a QTextOption and one with
        // plain flags, and the same value has to work on both.
        for (const bool throughOption : {true, false}) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QFont font = p.font();
            // A fixed pixel size keeps the text well short of the 300 pixel image, so the side it
            // lands on leaves a clear gap on the other.
            font.setPixelSize(16);
            p.setFont(font);
            p.setPen(Qt::black);
            p.setLayoutDirection(direction);
            const QString text = QStringLiteral("#1040 · 14,625");
            if (throughOption) {
                QTextOption option(painted | Qt::AlignVCenter);
                option.setTextDirection(direction);
                option.setWrapMode(QTextOption::NoWrap);
                p.drawText(QRectF(QPointF(), size), text, option);
            } else {
                p.drawText(QRect(QPoint(), size), int(painted | Qt::AlignVCenter), text);
            }
            // Painting has to be finished before the image is read.
            p.end();
            const auto [left, right] = inkSpan(image);
            // On a blank image both ends are -1, which gives -1 free columns before and 300 after;
            // that would pass for text on the left, so it is ruled out first.
            QVERIFY(left >= 0);
            const int before = left;
            // Free columns to the right of the ink: if the last inked column is 295, 300 - 1 - 295
            // = 4 are left.
            const int after = size.width() - 1 - right;
            const QString where = QStringLiteral("%1 ink from %2 to %3").arg(throughOption ? "option" : "flags").arg(left).arg(right);
            if (side < 0)
                QVERIFY2(before < 8 && after > 100, qPrintable(where));
            else if (side > 0)
                QVERIFY2(after < 8 && before > 100, qPrintable(where));
            else
                QVERIFY2(std::abs(before - after) < 8, qPrintable(where));
        }
    }

    void fonts_areBundledAndRegistered()
    {
        for (const QString &path : PosFontAssets::allPaths()) {
            // A font installed on the machine could satisfy the family check further down, so the
            // bundled files are opened themselves, with a minimum size to catch empty or cut-off
            // ones.
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QVERIFY(file.size() > 10000);
        }
        // The expected answer is an empty list; anything in it would be shown by the failing
        // comparison.
        QCOMPARE(PosFontAssets::ensureRegistered(), QStringList());
        const QStringList families = QFontDatabase::families();
        for (const QString &family :
             {PosFontAssets::kufiFamily, PosFontAssets::sansFamily, PosFontAssets::sansArabicFamily})
            QVERIFY2(families.contains(family), qPrintable(family));
    }

    void typography_setsOnlyWhatIsGiven()
    {
        const PosTextStyle plain = PosTypography::arabic();
        QCOMPARE(plain.fontFamily, QStringLiteral("Noto Kufi Arabic"));
        // Unset fields stay empty and are not filled with defaults. That is how toFont() can tell
        // what to take from the base font, here the 13 pixels and the italic.
        QVERIFY(!plain.color && !plain.fontSize && !plain.fontWeight && !plain.fontStyle && !plain.height
                && !plain.letterSpacing);
        QFont base;
        base.setPixelSize(13);
        base.setItalic(true);
        const QFont unchanged = plain.toFont(base);
        QCOMPARE(unchanged.pixelSize(), 13);
        QVERIFY(unchanged.italic());
        QCOMPARE(unchanged.families(), QStringList{QStringLiteral("Noto Kufi Arabic")});

        // Designated initializers have to follow the order in which the fields are declared, so a
        // reordering of the struct breaks this call.
        const PosTextStyle preview =
            PosTypography::arabic({.color = PosColors::brandRed, .fontSize = 18, .fontWeight = 900, .letterSpacing = 0.5});
        const QFont font = preview.toFont(base, 0.88);
        QCOMPARE(font.pixelSize(), 16); // 18 x 0.88 = 15.84
        QCOMPARE(font.weight(), QFont::Black);
        QCOMPARE(font.letterSpacing(), 0.5);
        // The style sheet text carries the unscaled 18px and no letter spacing, whereas toFont()
        // applied both the 0.88 scale and the spacing.
        QCOMPARE(preview.toStyleSheet(),
                 QStringLiteral("color: #e9252e; font-family: \"Noto Kufi Arabic\"; font-size: 18px; font-weight: 900;"));

        QFont other(QStringLiteral("Noto Sans"));
        other.setPixelSize(21);
        // Only the family is replaced; the size of the font passed in stays at 21.
        const QFont themed = PosTypography::textTheme(other);
        QCOMPARE(themed.families(), QStringList{QStringLiteral("Noto Kufi Arabic")});
        QCOMPARE(themed.pixelSize(), 21);
    }

    void theme_paletteAndFont()
    {
        const PosTheme theme = buildPosTheme(0.91);
        QCOMPARE(theme.palette().color(QPalette::Window), PosColors::pageBackground);
        QCOMPARE(theme.palette().color(QPalette::Text), PosColors::darkText);
        QCOMPARE(theme.palette().color(QPalette::Highlight), PosColors::brandRed);
        QCOMPARE(theme.palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(theme.font().family(), QStringLiteral("Noto Kufi Arabic"));
        QCOMPARE(theme.font().pixelSize(), 13); // 14 x 0.91
        QCOMPARE(theme.textScale(), 0.91);

        theme.applyTo(*qApp);
        qApp->setStyleSheet(QString()); // the style-sheet style hides the base style's name
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        // Puts back the style sheet cleared above, and shows that a theme can be applied again to
        // the same application.
        theme.applyTo(*qApp);
        QCOMPARE(QApplication::font().pixelSize(), 13);
        QCOMPARE(QApplication::palette().color(QPalette::Window), PosColors::pageBackground);
        QCOMPARE(qApp->styleSheet(), theme.styleSheet());
    }

    // A painter that asks for a meaning gets what the palette gives widgets of that meaning, so
    // painted and styled parts of one page stay alike.
    void colorRoles_matchThePalette_data()
    {
        QTest::addColumn<PosColorRole>("role");
        QTest::addColumn<QPalette::ColorRole>("paletteRole");
        QTest::newRow("page ground") << PosColorRole::pageGround << QPalette::Window;
        QTest::newRow("surface") << PosColorRole::surface << QPalette::Base;
        QTest::newRow("text") << PosColorRole::text << QPalette::Text;
        QTest::newRow("muted text") << PosColorRole::mutedText << QPalette::PlaceholderText;
        QTest::newRow("accent") << PosColorRole::accent << QPalette::Highlight;
        QTest::newRow("on accent") << PosColorRole::onAccent << QPalette::HighlightedText;
        QTest::newRow("line") << PosColorRole::line << QPalette::Mid;
    }

    void colorRoles_matchThePalette()
    {
        QFETCH(PosColorRole, role);
        QFETCH(QPalette::ColorRole, paletteRole);
        const QPalette palette = buildPosTheme(1.0).palette();
        // The active group is named because a palette may hold other colours for inactive and
        // disabled widgets.
        QCOMPARE(posRoleColor(role), palette.color(QPalette::Active, paletteRole));
        QCOMPARE(posRoleColor(role).alpha(), 255);
    }

    void colorRoles_opacityKeepsTheColour()
    {
        const QColor faded = posRoleColor(PosColorRole::accent, 0.45);
        QCOMPARE(faded, PosColors::withAlpha(PosColors::brandRed, 0.45));
        // rgb() leaves the alpha out, so this compares the colour alone; the next line checks that
        // the opacity did change.
        QCOMPARE(faded.rgb(), posRoleColor(PosColorRole::accent).rgb());
        QVERIFY(faded.alpha() < 255);
        QCOMPARE(posRoleColor(PosColorRole::danger, 1.0), PosColors::dangerRed);
    }

    // The style sheet really draws the roles: a broken rule would leave Fusion's default look.
    void theme_rolesAreDrawn()
    {
        buildPosTheme(1.0).applyTo(*qApp);
        QWidget page;
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        auto *button = new QPushButton(QStringLiteral("OK"));
        setPosRole(button, PosRoles::filledButton);
        auto *card = new QFrame;
        setPosRole(card, PosRoles::card);
        card->setFixedSize(200, 100);
        auto *navBar = new QWidget;
        setPosRole(navBar, PosRoles::navigationBar);
        // Has Qt draw this widget's background through the style, which is where the style sheet's
        // rules take effect.
        navBar->setAttribute(Qt::WA_StyledBackground);
        navBar->setFixedHeight(64);
        auto *navLayout = new QVBoxLayout(navBar);
        auto *item = new QToolButton;
        setPosRole(item, PosRoles::navigationItem);
        item->setCheckable(true);
        item->setChecked(true);
        item->setText(QStringLiteral("MMMM"));
        item->setFixedSize(120, 40);
        navLayout->addWidget(item);
        layout->addWidget(button);
        layout->addWidget(card);
        layout->addWidget(navBar);
        page.resize(400, 400);
        page.show();
        // The images below are only meaningful once the page is on screen, with its layout done
        // and its styles applied.
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QVERIFY(button->height() >= PosTheme::filledButtonMinHeight);
        const QImage buttonImage = button->grab().toImage();
        // Halfway across and three pixels down, the point is clear of the corners and above the
        // label, so it shows the fill.
        QVERIFY(near(buttonImage.pixelColor(buttonImage.width() / 2, 3), PosColors::brandRed));

        const QImage cardImage = card->grab().toImage();
        QVERIFY(near(cardImage.pixelColor(100, 50), Qt::white));
        // The top row of the card holds its border, the centre checked before it holds its ground.
        QVERIFY(near(cardImage.pixelColor(100, 0), PosColors::cardBorder));

        const QImage navImage = navBar->grab().toImage();
        QVERIFY(near(navImage.pixelColor(2, 2), Qt::white));
        // The item's geometry is in the bar's coordinates, which are also those of the grabbed
        // image. Three pixels below its top edge lies the tinted ground, above the text.
        const QPoint inItem(item->geometry().center().x(), item->geometry().top() + 3);
        // A selected item is tinted with the brand red at 0.12, about (252, 229, 230) over white;
        // the wider tolerance of 3 allows for a second rounding.
        QVERIFY2(near(navImage.pixelColor(inItem), over(PosColors::brandRed, 0.12, Qt::white), 3),
                 qPrintable(navImage.pixelColor(inItem).name()));
        // The label of the selected item is red: its most saturated pixel is far from grey.
        int reddest = 0;
        for (int y = item->geometry().top(); y <= item->geometry().bottom(); ++y) {
            for (int x = item->geometry().left(); x <= item->geometry().right(); ++x) {
                const QColor c = navImage.pixelColor(x, y);
                // Red minus green separates the label from its ground: the brand red gives 233 -
                // 37 = 196, the tint only about 23 and white 0. A result above 150 therefore needs
                // strokes in nearly the full colour, which the wide letters provide.
                reddest = std::max(reddest, c.red() - c.green());
            }
        }
        QVERIFY2(reddest > 150, qPrintable(QString::number(reddest)));
        item->setChecked(false);
        // After unchecking, the colour is read from the palette, which the style sheet fills for
        // the item's present state.
        QCOMPARE(item->palette().color(QPalette::ButtonText), PosColors::greyText);
    }

    // A label that takes the text role of a meaning shows that meaning's painted colour, and keeps
    // the font it was given.
    void textRoles_drawTheirMeaning_data()
    {
        QTest::addColumn<PosColorRole>("role");
        QTest::newRow("text") << PosColorRole::text;
        QTest::newRow("muted") << PosColorRole::mutedText;
        QTest::newRow("accent") << PosColorRole::accent;
        QTest::newRow("danger") << PosColorRole::danger;
        QTest::newRow("success") << PosColorRole::success;
        QTest::newRow("attention") << PosColorRole::attention;
        QTest::newRow("pending") << PosColorRole::pending;
        QTest::newRow("chip text") << PosColorRole::chipText;
    }

    void textRoles_drawTheirMeaning()
    {
        QFETCH(PosColorRole, role);
        buildPosTheme(1.0).applyTo(*qApp);
        // A meaning without a text role gives a null value here, which must not reach
        // setPosRole().
        QVERIFY(posTextRole(role));
        QLabel label(QStringLiteral("MMMM"));
        QFont font = label.font();
        // 31 is unlike the theme's own sizes, so a rule that also set a font size would show in
        // the last check.
        font.setPixelSize(31);
        label.setFont(font);
        setPosRole(&label, posTextRole(role));
        // The label is never shown, so the style sheet has to be applied to it explicitly before
        // its palette and font are read.
        label.ensurePolished();
        QCOMPARE(label.palette().color(QPalette::WindowText), posRoleColor(role));
        QCOMPARE(label.font().pixelSize(), 31);
    }

    void textRoles_noneForAGround()
    {
        // Grounds and lines are painted as areas, so there is no text role for them and the answer
        // is null.
        QVERIFY(!posTextRole(PosColorRole::pageGround));
        QVERIFY(!posTextRole(PosColorRole::line));
    }

    void groundRoles_fillTheirWidget_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<PosColorRole>("color");
        QTest::newRow("soft ground") << QByteArray(PosRoles::softGround) << PosColorRole::softGround;
        QTest::newRow("chip ground") << QByteArray(PosRoles::chipGround) << PosColorRole::chipGround;
        QTest::newRow("divider") << QByteArray(PosRoles::divider) << PosColorRole::line;
        QTest::newRow("accent fill") << QByteArray(PosRoles::accentFill) << PosColorRole::accent;
    }

    void groundRoles_fillTheirWidget()
    {
        QFETCH(QByteArray, role);
        QFETCH(PosColorRole, color);
        buildPosTheme(1.0).applyTo(*qApp);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        // Both kinds are tried because Qt draws the background of a plain QWidget and that of a
        // QFrame in different ways, and a role has to fill either.
        QWidget *plain = new QWidget;
        QWidget *frame = new QFrame;
        for (QWidget *w : {plain, frame}) {
            setPosRole(w, role.constData());
            w->setFixedSize(40, 12);
            layout->addWidget(w);
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (QWidget *w : {plain, frame}) {
            const QImage image = w->grab().toImage();
            // The first and last pixel of the 40 x 12 widget have to match exactly, so a border, a
            // rounded corner or a part left unfilled would fail.
            QCOMPARE(image.pixelColor(0, 0), posRoleColor(color));
            QCOMPARE(image.pixelColor(39, 11), posRoleColor(color));
        }
    }

    void textScaler_appliesOnlyOnClassChange_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<double>>("applied");
        // All three widths are medium, so the scale is applied once, for the first of them.
        QTest::newRow("same class") << QList<double>{1000, 1100, 1199} << QList<double>{0.91};
        // The first size is applied even though its scale is 1.0: there is no earlier class to
        // compare it with.
        QTest::newRow("every class") << QList<double>{500, 700, 1000, 1300}
                                     << QList<double>{1.0, 0.88, 0.91, 1.0};
        // 1199 to 1200 and back crosses the limit twice, giving three calls with the first; 1199.5
        // stays medium and adds none.
        QTest::newRow("back and forth") << QList<double>{1199, 1200, 1199, 1199.5}
                                        << QList<double>{0.91, 1.0, 0.91};
    }
    void textScaler_appliesOnlyOnClassChange()
    {
        QFETCH(QList<double>, widths);
        QList<double> applied;
        // Without a window nothing feeds the scaler, so the test passes the sizes in by hand and
        // collects the scales it would apply.
        PosTextScaler scaler(nullptr, [&applied](double scale) { applied << scale; });
        for (double w : widths)
            scaler.updateForSize(QSizeF(w, 800));
        QTEST(applied, "applied");
    }

    void textScaler_followsWindowResizes()
    {
        QWidget window;
        window.resize(1300, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<double> applied;
        auto *scaler = new PosTextScaler(&window, [&applied](double scale) { applied << scale; });
        // The spy is connected after the constructor, which has already applied 1.0 for the width
        // of 1300, so it sees one change where the callback saw two.
        QSignalSpy changed(scaler, &PosTextScaler::textScaleChanged);
        window.resize(1250, 800);
        // Of the three resizes only this one leaves its class, from large to compact. No event
        // loop runs before the checks, so the scaler has to react within resize() itself.
        window.resize(700, 800);
        window.resize(650, 800);
        QCOMPARE(applied, (QList<double>{1.0, 0.88}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(scaler->sizeClass(), PosSizeClass::compact);
    }

    void textScaler_defaultRestylesTheApplication()
    {
        QWidget window;
        window.resize(700, 600);
        // With no callback given, the scaler restyles the whole application, and does so on
        // construction: the window is neither shown nor resized afterwards.
        PosTextScaler scaler(&window);
        QCOMPARE(PosTextScaler::current(), 0.88);
        QCOMPARE(QApplication::font().pixelSize(), 12); // 14 x 0.88 = 12.32
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("font-size: 15px"))); // app bar title 17 x 0.88
    }
};

POS_TEST(TestPosTheme)
#include "test_pos_theme.moc"
