#include "support/finger_drag.h"
#include "support/reach_checks.h"
#include "support/test_registry.h"
#include "theme/pos_typed_direction.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_scroll_strip.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A strip of twelve 80-wide buttons in a window 400 wide.
struct TouchStripRig
{
    std::unique_ptr<QWidget> window;
    PosScrollStrip *strip = nullptr;
    QList<QPushButton *> buttons;
    int clicks = 0;

    explicit TouchStripRig(Qt::LayoutDirection direction)
    {
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        window->resize(400, 80);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        strip = new PosScrollStrip(window.get());
        auto *row = new QWidget;
        auto *box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 12; ++i) {
            auto *button = new QPushButton(QString::number(i), row);
            button->setFixedSize(80, 56);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
            box->addWidget(button);
            buttons << button;
        }
        strip->setRow(row);
        column->addWidget(strip);
        posShowActive(window.get());
    }
    QScrollBar *bar() const { return strip->horizontalScrollBar(); }
    QWidget *viewport() const { return strip->viewport(); }
};

// A page taller than its window with one control in the middle of it.
struct TouchPageRig
{
    std::unique_ptr<QWidget> window;
    QScrollArea *area = nullptr;
    QWidget *control = nullptr;

    explicit TouchPageRig(QWidget *middle)
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 300);
        auto *column = new QVBoxLayout(window.get());
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *inner = new QVBoxLayout(page);
        inner->addSpacing(400);
        inner->addWidget(middle);
        inner->addSpacing(400);
        area->setWidget(page);
        column->addWidget(area);
        control = middle;
        posShowActive(window.get());
        area->ensureWidgetVisible(middle);
    }
};

} // namespace

// Finger drags, the wheel and typed text, as a cashier's touch screen and keyboard deliver them.
class TestPosTouchInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    void stripFollowsTheFinger_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // The strip opens at its start; a finger drawn toward the start uncovers the controls at the end
    // (leftward in English, rightward in Arabic) and presses none of them.
    void stripFollowsTheFinger()
    {
        QFETCH(Qt::LayoutDirection, direction);
        TouchStripRig rig(direction);
        QVERIFY(rig.strip->overflows());
        QCOMPARE(rig.bar()->value(), 0);
        QVERIFY(!rig.strip->startSign()->isVisible());
        QVERIFY(rig.strip->endSign()->isVisible());
        const QPoint middle = rig.viewport()->rect().center();
        const QPoint towardStart(direction == Qt::LeftToRight ? -200 : 200, 0);
        PosFinger::drag(rig.viewport(), middle, middle + towardStart);
        QVERIFY2(rig.bar()->value() > 100, qPrintable(QString::number(rig.bar()->value())));
        QCOMPARE(rig.clicks, 0);
        QVERIFY(rig.strip->startSign()->isVisible());
        // Drawn back the other way, it returns to its start.
        PosFinger::drag(rig.viewport(), middle, middle - towardStart * 4);
        QCOMPARE(rig.bar()->value(), 0);
        QCOMPARE(rig.clicks, 0);
    }

    // A tap still presses the control under the finger.
    void stripLetsTapsThrough()
    {
        TouchStripRig rig(Qt::LeftToRight);
        QPushButton *first = rig.buttons.first();
        QSignalSpy clicked(first, &QPushButton::clicked);
        PosFinger::tap(first, first->rect().center());
        QVERIFY(clicked.count() == 1 || clicked.wait());
        QCOMPARE(rig.clicks, 1);
    }

    void stripTakesTheWheel_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // The wheel turned down moves along toward the end, up back toward the start.
    void stripTakesTheWheel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        TouchStripRig rig(direction);
        PosFinger::wheel(rig.buttons.at(2), rig.buttons.at(2)->rect().center(), -120);
        const int moved = rig.bar()->value();
        QVERIFY(moved > 0);
        PosFinger::wheel(rig.buttons.at(2), rig.buttons.at(2)->rect().center(), 120);
        QCOMPARE(rig.bar()->value(), 0);
    }

    // A tap on a chevron brings most of a strip's width of hidden controls into sight; each
    // chevron shows only while more lies beyond its edge, in its own room beside the controls and
    // over none that shows whole.
    void chevronsPageAndShowWhatIsBeyond()
    {
        TouchStripRig rig(Qt::RightToLeft);
        PosScrollStrip::Sign *end = rig.strip->endSign();
        // The end of a right-to-left row is at the left.
        QCOMPARE(end->geometry().left(), 0);
        QVERIFY(end->geometry().left() + PosScrollStrip::signWidth <= rig.viewport()->geometry().left());
        for (QPushButton *button : std::as_const(rig.buttons)) {
            const QRect box(button->mapTo(rig.strip, QPoint()), button->size());
            QVERIFY(!rig.viewport()->geometry().contains(box) || !end->geometry().intersects(box));
        }
        end->click();
        QTRY_COMPARE(rig.bar()->value(), int(rig.viewport()->width() * 0.8));
        rig.bar()->setValue(rig.bar()->maximum());
        QVERIFY(!end->isVisible());
        QVERIFY(rig.strip->startSign()->isVisible());
    }

    // A control that the edge of the strip's room cuts hides behind the chevron there, wherever
    // the strip stands, so each control is either whole in sight or not in sight; a tap on what
    // hides it pages the strip instead of pressing half a control.
    void cutControlsHideBehindTheChevron_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void cutControlsHideBehindTheChevron()
    {
        QFETCH(Qt::LayoutDirection, direction);
        TouchStripRig rig(direction);
        QVERIFY(rig.strip->overflows());
        const int last = rig.bar()->maximum();
        for (const int value : {0, 37, last / 2, last - 11, last}) {
            rig.bar()->setValue(value);
            QRegion open(rig.viewport()->geometry());
            for (QWidget *sign : {static_cast<QWidget *>(rig.strip->startSign()), static_cast<QWidget *>(rig.strip->endSign())})
                if (sign->isVisible())
                    open -= sign->geometry();
            int whole = 0;
            for (QPushButton *button : std::as_const(rig.buttons)) {
                const QRect box(button->mapTo(rig.strip, QPoint()), button->size());
                const QRegion seen = open.intersected(box);
                QVERIFY2(seen.isEmpty() || seen == QRegion(box),
                         qPrintable(QStringLiteral("at %1 button %2 shows %3 of %4 px")
                                        .arg(value)
                                        .arg(button->text())
                                        .arg(seen.boundingRect().width())
                                        .arg(box.width())));
                whole += seen == QRegion(box) ? 1 : 0;
            }
            QVERIFY(whole >= 3);
        }
        // A tap on a cut control's place pages toward it; no control is pressed.
        rig.bar()->setValue(37);
        PosScrollStrip::Sign *start = rig.strip->startSign();
        QVERIFY(start->isVisible() && start->width() > PosScrollStrip::signWidth);
        const QPoint over = start->mapTo(rig.window.get(), QStyle::visualRect(direction, start->rect(),
                                                                               QRect(start->width() - 6, 10, 4, 4)).center());
        PosFinger::tap(rig.window->childAt(over), rig.window->childAt(over)->mapFrom(rig.window.get(), over));
        QTRY_COMPARE(rig.bar()->value(), 0);
        QCOMPARE(rig.clicks, 0);
    }

    // A drag that starts on a chevron widened over a cut control moves the row with the finger
    // as a drag on the row does; nothing is pressed, and the control it brings in shows whole.
    void dragFromTheChevronMovesTheRow_data() { cutControlsHideBehindTheChevron_data(); }
    void dragFromTheChevronMovesTheRow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        TouchStripRig rig(direction);
        rig.bar()->setValue(rig.bar()->maximum() - 37);
        PosScrollStrip::Sign *start = rig.strip->startSign();
        QVERIFY(start->isVisible() && start->width() > PosScrollStrip::signWidth);
        const int before = rig.bar()->value();
        // From the cut control's place toward the end, so the row brings up what lies at the start.
        const QPoint from = start->mapTo(rig.window.get(), QStyle::visualRect(direction, start->rect(),
                                                                               QRect(start->width() - 6, 10, 4, 4)).center());
        const QPoint to = from + QPoint(direction == Qt::RightToLeft ? -150 : 150, 0);
        PosFinger::drag(rig.window.get(), from, to);
        QVERIFY2(rig.bar()->value() <= before - 150, qPrintable(QString::number(before - rig.bar()->value())));
        QCOMPARE(rig.clicks, 0);
        QVERIFY(PosReach::halfShown(rig.window.get()).isEmpty());
    }

    // Without more controls than room there are no chevrons and nothing scrolls.
    void stripThatFitsShowsNoChevron()
    {
        TouchStripRig rig(Qt::LeftToRight);
        rig.window->resize(12 * 80 + 11 * 6 + 40, 80);
        QTRY_VERIFY(!rig.strip->overflows());
        QVERIFY(!rig.strip->startSign()->isVisible() && !rig.strip->endSign()->isVisible());
        QCOMPARE(rig.viewport()->width(), rig.strip->width());
    }

    // A page made to scroll under a finger scrolls on a drag that starts on a control, and the
    // control is not pressed.
    void pageScrollsUnderAFinger()
    {
        auto *button = new QPushButton(QStringLiteral("Save"));
        button->setMinimumHeight(48);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        TouchPageRig rig(button);
        posEnableFingerScroll(rig.area);
        const int before = rig.area->verticalScrollBar()->value();
        PosFinger::drag(button, button->rect().center(), button->rect().center() + QPoint(0, -150));
        QVERIFY(rig.area->verticalScrollBar()->value() > before + 50);
        QCOMPARE(clicks, 0);
    }

    void wheelPassesUnfocusedValueControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slider") << QStringLiteral("slider");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("combo box") << QStringLiteral("combo");
    }
    // The wheel over a control that was not tapped scrolls the page and leaves its value alone;
    // once tapped (focused) the control takes the wheel.
    void wheelPassesUnfocusedValueControls()
    {
        QFETCH(QString, kind);
        QWidget *control = nullptr;
        std::function<int()> value;
        if (kind == QLatin1String("slider")) {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(24, 96);
            slider->setValue(48);
            value = [slider] { return slider->value(); };
            control = slider;
        } else if (kind == QLatin1String("spin")) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(48);
            value = [spin] { return spin->value(); };
            control = spin;
        } else {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            combo->setCurrentIndex(1);
            value = [combo] { return combo->currentIndex(); };
            control = combo;
        }
        TouchPageRig rig(control);
        const int start = value();
        const int scrolled = rig.area->verticalScrollBar()->value();
        QVERIFY(!control->hasFocus());
        QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
        QTest::qWait(0);
        PosFinger::wheel(control, control->rect().center(), -120);
        QCOMPARE(value(), start);
        QVERIFY(rig.area->verticalScrollBar()->value() > scrolled);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        PosFinger::wheel(control, control->rect().center(), -120);
        QVERIFY(value() != start);
    }

    void fieldsFollowWhatIsTyped_data()
    {
        QTest::addColumn<PosLocale>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::LayoutDirection>("expected");
        QTest::newRow("Arabic on an English page") << PosLocale::en << QStringLiteral("بدون بصل") << Qt::RightToLeft;
        QTest::newRow("English on an Arabic page") << PosLocale::ar << QStringLiteral("No onions") << Qt::LeftToRight;
        QTest::newRow("figures follow the page, English") << PosLocale::en << QStringLiteral("12,500") << Qt::LeftToRight;
        QTest::newRow("figures follow the page, Arabic") << PosLocale::ar << QStringLiteral("12,500") << Qt::RightToLeft;
        QTest::newRow("first letter decides") << PosLocale::tr << QStringLiteral("5 حار jalapeño") << Qt::RightToLeft;
        QTest::newRow("empty follows the page") << PosLocale::ar << QString() << Qt::RightToLeft;
    }
    // A field's text stands at the side its first letter reads from, on any page: the one-line
    // field lays out in that direction and the text area aligns its lines to that side.
    void fieldsFollowWhatIsTyped()
    {
        QFETCH(PosLocale, page);
        QFETCH(QString, typed);
        QFETCH(Qt::LayoutDirection, expected);
        m_env->setLocale(page);
        std::unique_ptr<QWidget> window = posTestWindow(400, 200);
        auto *column = new QVBoxLayout(window.get());
        auto *line = new QLineEdit(window.get());
        auto *area = new QPlainTextEdit(window.get());
        column->addWidget(line);
        column->addWidget(area);
        line->show();
        area->show();
        QTest::qWait(0);
        QTest::keyClicks(line, QStringLiteral("x"));
        line->clear();
        line->insert(typed);
        area->setPlainText(typed);
        QCOMPARE(line->layoutDirection(), expected);
        const QTextOption option = area->document()->defaultTextOption();
        QCOMPARE(option.textDirection(), expected);
        QCOMPARE(option.alignment() & (Qt::AlignLeft | Qt::AlignRight),
                 expected == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        if (!typed.isEmpty()) {
            // The text's first letter at that side of the area.
            const QRect first = area->cursorRect(QTextCursor(area->document()));
            QVERIFY2(expected == Qt::RightToLeft ? first.x() > area->viewport()->width() / 2
                                                 : first.x() < area->viewport()->width() / 2,
                     qPrintable(QString::number(first.x())));
        }
        // Cleared, the field follows its page again.
        line->clear();
        QCOMPARE(line->layoutDirection(), window->layoutDirection());
    }

    // A field whose direction the program fixed (a quantity reads left to right on an Arabic page)
    // keeps it, whatever is typed.
    void fixedFieldsKeepTheirDirection()
    {
        m_env->setLocale(PosLocale::ar);
        std::unique_ptr<QWidget> window = posTestWindow(300, 100);
        auto *line = new QLineEdit(window.get());
        line->setLayoutDirection(Qt::LeftToRight);
        line->show();
        QTest::qWait(0);
        line->setText(QStringLiteral("12"));
        QCOMPARE(line->layoutDirection(), Qt::LeftToRight);
        line->setText(QStringLiteral("نص"));
        QCOMPARE(line->layoutDirection(), Qt::LeftToRight);
    }

    // A password shows nothing of what is typed, its direction included.
    void passwordsKeepThePageDirection()
    {
        std::unique_ptr<QWidget> window = posTestWindow(300, 100);
        auto *line = new QLineEdit(window.get());
        line->setEchoMode(QLineEdit::Password);
        line->show();
        QTest::qWait(0);
        line->setText(QStringLiteral("كلمة"));
        QCOMPARE(line->layoutDirection(), Qt::LeftToRight);
    }
};

POS_TEST(TestPosTouchInput)

#include "test_pos_touch_input.moc"
