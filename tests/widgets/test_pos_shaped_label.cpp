/*
 * Gives a QLabel and a PosShapedLabel the same changes, grabs both as images and requires them to
 * be equal pixel for pixel. QLabel is the reference, so no stored pictures are needed and the
 * expected result follows the theme and fonts in use. Each test sets up a fresh pair through one
 * lambda and compares it. A second comparison without a change in between covers painting from
 * what the shaped label kept, and one after a change shows that nothing outdated was kept.
 */
#include "support/test_registry.h"
#include "theme/pos_theme.h"
#include "widgets/pos_shaped_label.h"
#include "widgets/widget_test_env.h"

#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

// The label's text rendered as QLabel renders it and as the shaped label does, in the same state.
struct ShapedLabelPair
{
    QLabel plain;
    PosShapedLabel shaped;

    // The lambdas take a QLabel reference, so the changes go through QLabel's own setters and the
    // shaped label has to notice them by itself. The callable is used twice and therefore not
    // forwarded, which could leave it moved from for the second label.
    template<typename F>
    void apply(F &&change)
    {
        change(plain);
        change(shaped);
    }

    // Neither label needs to be shown, since grab also renders a hidden widget. Two null images
    // would compare equal, so a failed grab has to be ruled out first.
    bool samePixels()
    {
        const QImage expected = plain.grab().toImage();
        const QImage actual = shaped.grab().toImage();
        return !expected.isNull() && expected == actual;
    }
};

// Arabic letters join and run right to left, so the text must be shaped and ordered, not just
// placed letter by letter.
const QString shapedArabic = QStringLiteral("تغطي تقارير الوردية هذه الفترة الزمنية من اليوم");

} // namespace

// The shaped label draws exactly what QLabel draws, under the application's theme, and again after
// whatever it laid out changes.
class TestPosShapedLabel : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment serves all the rows, as each row builds its own labels and drops them before
    // the next.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void samePixelsAsQLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("role");
        // Held as bytes because setPosRole takes a C string; the fetched copy stays alive while
        // the role is set.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("margin");

        // Leading follows the layout direction: left on a left to right page, right on the other,
        // so one value serves both kinds of row.
        const int leading = int(Qt::AlignLeading | Qt::AlignVCenter);
        // The two blanks at the end belong to the case: counted into the width of a centred or
        // right-aligned line, they would shift it.
        const QString wrapped = QStringLiteral("Shift reports cover this time window from start to end  ");
        QTest::newRow("title") << "Shift times" << QByteArray(PosRoles::panelTitle) << leading << false << QSize(300, 30) << false << 0;
        QTest::newRow("title right to left page") << "Shift times" << QByteArray(PosRoles::panelTitle) << leading << false << QSize(300, 30) << true << 0;
        QTest::newRow("centred") << "0 IQD" << QByteArray(PosRoles::metricValue) << int(Qt::AlignCenter) << false << QSize(120, 60) << false << 0;
        QTest::newRow("trailing") << "  spaces around  " << QByteArray(PosRoles::sectionLabel) << int(Qt::AlignTrailing | Qt::AlignVCenter) << false << QSize(200, 24) << false << 0;
        // Two lines in a height of 12, aligned to the bottom, so the upper part of the text falls
        // outside the label.
        QTest::newRow("cut at the foot") << "Two\nlines" << QByteArray(PosRoles::panelTitle) << int(Qt::AlignLeft | Qt::AlignBottom) << false << QSize(80, 12) << false << 0;
        QTest::newRow("narrower than the text") << "Exchange rates" << QByteArray(PosRoles::pageTitle) << leading << false << QSize(40, 30) << false << 0;
        // A margin of 6 on each side leaves 108 by 28 of the 120 by 40 for the text.
        QTest::newRow("margin") << "Taxes" << QByteArray(PosRoles::sectionLabel) << leading << false << QSize(120, 40) << false << 6;
        QTest::newRow("wrapped") << wrapped << QByteArray(PosRoles::panelSubtitle) << leading << true << QSize(130, 120) << false << 0;
        QTest::newRow("wrapped, centred") << wrapped << QByteArray(PosRoles::panelSubtitle) << int(Qt::AlignCenter) << true << QSize(130, 120) << false << 0;
        QTest::newRow("wrapped, right to left page") << wrapped << QByteArray(PosRoles::panelSubtitle) << leading << true << QSize(130, 120) << true << 0;
        QTest::newRow("wrapped, cut") << wrapped << QByteArray(PosRoles::panelSubtitle) << int(Qt::AlignLeft | Qt::AlignTop) << true << QSize(90, 30) << false << 0;
        QTest::newRow("arabic") << shapedArabic << QByteArray(PosRoles::panelTitle) << leading << false << QSize(400, 30) << true << 0;
        QTest::newRow("arabic, centred") << shapedArabic << QByteArray(PosRoles::panelTitle) << int(Qt::AlignCenter) << false << QSize(400, 30) << true << 0;
        QTest::newRow("arabic wrapped") << shapedArabic + QLatin1Char(' ') << QByteArray(PosRoles::panelSubtitle) << leading << true << QSize(120, 120) << true << 0;
        // Latin, Arabic and digits in one line, so pieces of different direction have to be put in
        // the right order.
        QTest::newRow("mixed") << QStringLiteral("Cash عربي 12:30") << QByteArray(PosRoles::panelTitle) << leading << false << QSize(300, 30) << false << 0;
    }
    void samePixelsAsQLabel()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, role);
        QFETCH(int, alignment);
        QFETCH(bool, wrap);
        QFETCH(QSize, size);
        QFETCH(bool, rightToLeft);
        QFETCH(int, margin);
        ShapedLabelPair pair;
        pair.apply([&](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(text);
            // Given before the first grab, so the style sheet already sees the role when it
            // polishes the label.
            setPosRole(&label, role.constData());
            label.setAlignment(Qt::Alignment(alignment));
            label.setWordWrap(wrap);
            label.setMargin(margin);
            label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            label.resize(size);
        });
        QVERIFY(pair.samePixels());
        // Painted again from what it kept.
        QVERIFY(pair.samePixels());
    }

    // A colour given before the style sheet polishes the label, as the settings' coloured labels are.
    void samePixelsWithAColourGivenFirst()
    {
        ShapedLabelPair pair;
        pair.apply([](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(QStringLiteral("12,500 IQD"));
            // Nothing has been grabbed yet, so the label is not polished and the style sheet meets
            // a palette that already has its own colour.
            QPalette palette = label.palette();
            palette.setColor(QPalette::WindowText, Qt::darkGreen);
            label.setPalette(palette);
            setPosRole(&label, PosRoles::metricValue);
            label.resize(200, 40);
        });
        QVERIFY(pair.samePixels());
    }

    // Whatever the kept lines depend on, changed after a first paint.
    void samePixelsAfterAChange_data()
    {
        // The numbers are the cases of the switch in the test; 7 is handled by its default branch.
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("width") << 1;
        QTest::newRow("font") << 2;
        QTest::newRow("alignment") << 3;
        QTest::newRow("word wrap") << 4;
        QTest::newRow("colour") << 5;
        QTest::newRow("disabled") << 6;
        QTest::newRow("role") << 7;
    }
    void samePixelsAfterAChange()
    {
        QFETCH(int, change);
        ShapedLabelPair pair;
        pair.apply([](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(QStringLiteral("Service tax added to the invoice"));
            setPosRole(&label, PosRoles::panelTitle);
            label.resize(260, 60);
        });
        // More than a check: this first paint makes the shaped label lay out its text, so that the
        // change below meets lines it has kept.
        QVERIFY(pair.samePixels());
        pair.apply([change](QLabel &label) {
            switch (change) {
            case 0:
                label.setText(QStringLiteral("State tax"));
                break;
            // Wrapping is turned on as well, so that the new width of 90 also decides where the
            // lines break.
            case 1:
                label.resize(90, 60);
                label.setWordWrap(true);
                break;
            case 2: {
                QFont font = label.font();
                // A font sized in points reports a pixel size of -1 and gets 20 instead; one of 14
                // pixels would become 19.
                font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 5 : 20);
                label.setFont(font);
                break;
            }
            case 3:
                label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
                break;
            case 4:
                label.setWordWrap(true);
                label.resize(120, 60);
                break;
            // Unlike the test with the colour given first, this palette arrives after the label
            // has been polished and painted.
            case 5: {
                QPalette palette = label.palette();
                palette.setColor(QPalette::WindowText, Qt::darkGreen);
                label.setPalette(palette);
                break;
            }
            // A disabled label takes its text colour from another group of the palette, though
            // text and size stay the same.
            case 6:
                label.setEnabled(false);
                break;
            default:
                // Style sheet rules are matched when a widget is polished, so a role given later
                // needs unpolish and then polish to show.
                setPosRole(&label, PosRoles::panelSubtitle);
                label.style()->unpolish(&label);
                label.style()->polish(&label);
                break;
            }
        });
        QVERIFY(pair.samePixels());
        // Painted again from what it kept.
        QVERIFY(pair.samePixels());
    }

    // A colour given once the style sheet has polished the label: the style sheet's colour where its
    // rule gives one, the palette's otherwise, and again after the colour, the role or the enabled
    // state change once more.
    void samePixelsWithAColourGivenAfterPolish_data()
    {
        QTest::addColumn<QByteArray>("role");
        // What happens after the first two paints: 0 nothing, 1 another colour, 2 a role, 3
        // disabling.
        QTest::addColumn<int>("then");
        QTest::newRow("role with a colour") << QByteArray(PosRoles::accentText) << 0;
        QTest::newRow("text role") << QByteArray(PosRoles::panelTitle) << 0;
        QTest::newRow("role without a colour") << QByteArray(PosRoles::surface) << 0;
        QTest::newRow("no role") << QByteArray() << 0;
        QTest::newRow("no role, another colour") << QByteArray() << 1;
        QTest::newRow("role with a colour, another colour") << QByteArray(PosRoles::mutedText) << 1;
        QTest::newRow("no role, then a role") << QByteArray() << 2;
        QTest::newRow("no role, disabled") << QByteArray() << 3;
    }
    void samePixelsWithAColourGivenAfterPolish()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, then);
        ShapedLabelPair pair;
        pair.apply([&](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(QStringLiteral("12,500 IQD"));
            // An empty role means that none is set at all, which leaves the label to the rules
            // that need no role.
            if (!role.isEmpty())
                setPosRole(&label, role.constData());
            label.resize(200, 40);
            // Forces the polish now, so that the colour below surely comes after the style sheet;
            // without it the first grab would polish later and this would repeat the colour-first
            // case.
            label.ensurePolished();
            QPalette palette = label.palette();
            palette.setColor(QPalette::WindowText, Qt::darkGreen);
            label.setPalette(palette);
        });
        QVERIFY(pair.samePixels());
        QVERIFY(pair.samePixels());
        pair.apply([then](QLabel &label) {
            switch (then) {
            // Nothing changes here, so the comparisons below are a third and fourth paint of the
            // same state.
            case 0:
                break;
            case 1: {
                QPalette palette = label.palette();
                // Differs from the green painted before, so a colour kept from the first paint
                // would show up.
                palette.setColor(QPalette::WindowText, Qt::magenta);
                label.setPalette(palette);
                break;
            }
            case 2:
                // The label was polished without a role and already has its own colour; the
                // repolish brings in a rule that gives a colour too.
                setPosRole(&label, PosRoles::accentText);
                label.style()->unpolish(&label);
                label.style()->polish(&label);
                break;
            default:
                label.setEnabled(false);
                break;
            }
        });
        // The first comparison paints after the change, the second from what that paint kept.
        QVERIFY(pair.samePixels());
        QVERIFY(pair.samePixels());
    }
};

POS_TEST(TestPosShapedLabel)
#include "test_pos_shaped_label.moc"
