/*
 * Opens overlays, pages and snack bars in a test window, sends them mouse, touch and key events,
 * and checks what is answered, shown and deleted. Waits are coroutine tasks: a test opens
 * something, keeps the task, brings about an end, and then hands the task to runTask for its
 * result. Closed widgets are deleted later from the event loop, so the tests watch them through a
 * QPointer and poll it. Each test builds its window as a local, which is gone before cleanup drops
 * the environment.
 */
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "theme/pos_colors.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A panel with an answer button and a field, as a kit dialog has.
class OverlayTestPanel : public QWidget
{
public:
    OverlayTestPanel()
    {
        auto *column = new QVBoxLayout(this);
        field = new QLineEdit(this);
        answer = new QPushButton(QStringLiteral("OK"), this);
        column->addWidget(field);
        column->addWidget(answer);
        // The overlay is looked up when the button is clicked, so the panel can be built before it
        // is opened in one.
        connect(answer, &QPushButton::clicked, this, [this] { PosOverlay::of(this)->accept(); });
    }
    QSize sizeHint() const override { return hint; }

    // Read through sizeHint, so a test that wants another size sets it before opening the panel.
    QSize hint{300, 160};

    // Children of the panel and deleted with it, so they may not be used once the panel is gone.
    QLineEdit *field;
    QPushButton *answer;
};

// The ways the ends test closes an overlay; accept is the one that gives a value.
enum class OverlayEnd { accept, cancel, tapBeside, escape, openerDeleted, windowDeleted, closeAll };

// A task that waits for the overlay's answer: 42 when accepted.
QCoro::Task<std::optional<int>> overlayAnswer(PosOverlay *overlay)
{
    // The lambda gives the value for an accepted overlay; after the other ends the tests expect an
    // empty optional. A QCoro task runs at once up to its first wait, so the wait is in place
    // before the test closes anything.
    co_return co_await PosOverlay::result<int>(overlay, [] { return std::optional<int>(42); });
}

} // namespace

// QFETCH carries the enum in a QVariant, which needs the type declared, and the macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(OverlayEnd)

class TestPosOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // QtTest calls init and cleanup around each data row too, so every row starts with an
    // environment of its own.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    void ends_data()
    {
        QTest::addColumn<OverlayEnd>("end");
        QTest::addColumn<bool>("answered");
        QTest::newRow("accept") << OverlayEnd::accept << true;
        QTest::newRow("cancel (close button)") << OverlayEnd::cancel << false;
        QTest::newRow("tap beside") << OverlayEnd::tapBeside << false;
        QTest::newRow("escape") << OverlayEnd::escape << false;
        QTest::newRow("opener deleted") << OverlayEnd::openerDeleted << false;
        QTest::newRow("window deleted") << OverlayEnd::windowDeleted << false;
        QTest::newRow("close all") << OverlayEnd::closeAll << false;
    }
    void ends()
    {
        QFETCH(OverlayEnd, end);
        QFETCH(bool, answered);

        auto window = posTestWindow(800, 600);
        // A child of the window rather than the window itself, so that deleting the opener and
        // deleting the window are two different cases.
        auto *opener = new QPushButton(QStringLiteral("open"), window.get());
        opener->show();
        auto *panel = new OverlayTestPanel;
        PosOverlay *overlay = PosOverlay::open(opener, panel);
        // Taken while the overlay is surely alive; the raw pointer dangles after the deletion that
        // the last check waits for.
        QPointer<PosOverlay> watch(overlay);
        auto task = overlayAnswer(overlay);
        QVERIFY(!task.isReady()); // opened without a nested loop
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), window->rect());
        // QRect rounds its centre down: a 300 by 160 panel at (250, 220) has the centre (399,
        // 299), the same as the 800 by 600 window.
        QCOMPARE(panel->geometry().center(), window->rect().center());
        QTRY_VERIFY(panel->field->hasFocus()); // keys go to the panel

        switch (end) {
        case OverlayEnd::accept: QTest::mouseClick(panel->answer, Qt::LeftButton); break;
        case OverlayEnd::cancel: overlay->cancel(); break;
        // The centred panel begins near x 250, so (5, 5) hits the overlay beside it.
        case OverlayEnd::tapBeside: QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5)); break;
        case OverlayEnd::escape: QTest::keyClick(panel->field, Qt::Key_Escape); break;
        case OverlayEnd::openerDeleted: delete opener; break;
        // The opener goes with its parent window, so after this row's step only watch and the task
        // may be used.
        case OverlayEnd::windowDeleted: window.reset(); break;
        case OverlayEnd::closeAll: PosOverlay::closeAll(opener); break;
        }
        const std::optional<int> result = runTask(std::move(task));
        QCOMPARE(result.has_value(), answered);
        // QCOMPARE leaves the method when it fails, so an empty result is never dereferenced here.
        if (answered)
            QCOMPARE(*result, 42);
        QTRY_VERIFY(watch.isNull()); // left by deleteLater
    }

    // A dialog that stays open on a tap beside it or on Escape ignores both.
    void barrierAndEscapeCanBeKept()
    {
        auto window = posTestWindow(800, 600);
        PosOverlayOptions options;
        options.dismissOnBarrierTap = false;
        options.dismissOnEscape = false;
        auto *panel = new OverlayTestPanel;
        PosOverlay *overlay = PosOverlay::open(window.get(), panel, options);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(panel->field, Qt::Key_Escape);
        QVERIFY(!overlay->isClosed());
        // A press on the panel released beside it is no tap beside.
        options.dismissOnBarrierTap = true;
        overlay->cancel();
        auto *second = new OverlayTestPanel;
        PosOverlay *again = PosOverlay::open(window.get(), second);
        // Each point is local to its widget: (5, 5) is inside the panel for the press, but beside
        // the panel for the release on the overlay.
        QTest::mousePress(second, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(again, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!again->isClosed());
        again->cancel();
    }

    // Nothing below the overlay gets mouse, touch, keys or shortcuts; afterwards the page is as it was.
    void pageBelowGetsNoInput()
    {
        auto window = posTestWindow(800, 600);
        auto *column = new QVBoxLayout(window.get());
        auto *below = new QLineEdit(window.get());
        auto *button = new QPushButton(QStringLiteral("below"), window.get());
        column->addWidget(below);
        column->addWidget(button);
        column->addStretch(1);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        int shortcuts = 0;
        // A QShortcut works for its whole window by default, so a key pressed in the panel would
        // fire it if the overlay let it through.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), window.get());
        connect(shortcut, &QShortcut::activated, this, [&shortcuts] { ++shortcuts; });
        // The page needs the focus first, or there would be nothing to give back at the end.
        below->setFocus();
        QTRY_VERIFY(below->hasFocus());

        // Kept open by taps beside it, so that a finger on the button below can be tried too.
        PosOverlayOptions keep;
        keep.dismissOnBarrierTap = false;
        auto *panel = new OverlayTestPanel;
        // The opener is the button while the field has the focus, so the later check shows that
        // the focus returns to where it was, not to the opener.
        PosOverlay *overlay = PosOverlay::open(button, panel, keep);
        QTRY_VERIFY(panel->field->hasFocus());

        QTest::mouseClick(button, Qt::LeftButton); // sent to the button itself
        // Sent straight to the field, which has lost the focus, so moving the focus away is not
        // enough to keep the text empty.
        QTest::keyClicks(below, QStringLiteral("abc"));
        QPointingDevice *finger = QTest::createTouchDevice();
        const QPoint onButton = button->mapTo(window.get(), button->rect().center());
        // A touch sequence sends its event when the temporary is destroyed at the end of the
        // statement, so press and release arrive as two events.
        QTest::touchEvent(window.get(), finger).press(0, onButton, window.get());
        QTest::touchEvent(window.get(), finger).release(0, onButton, window.get());
        QTest::keyClick(panel->field, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(panel->field, Qt::Key_Tab);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget())); // Tab stays inside the panel
        QCOMPARE(clicks, 0);
        QCOMPARE(below->text(), QString());
        QCOMPARE(shortcuts, 0);
        QVERIFY(!overlay->isClosed());

        overlay->cancel();
        QTRY_VERIFY(below->hasFocus()); // the focus comes back
        // The same click now counts, which proves that the earlier zero was due to the overlay and
        // not to a click that could never arrive.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // An overlay over an overlay: only the top one takes input; closing it gives the lower one back.
    void stackedOverlays()
    {
        auto window = posTestWindow(800, 600);
        auto *lower = new OverlayTestPanel;
        PosOverlay *first = PosOverlay::open(window.get(), lower);
        auto *upper = new OverlayTestPanel;
        PosOverlay *second = PosOverlay::open(lower->answer, upper);
        // The list runs from the lowest overlay to the top one.
        QCOMPARE(PosOverlay::openIn(window.get()), (QList<PosOverlay *>{first, second}));
        // This button would accept the lower overlay if the click reached it.
        QTest::mouseClick(lower->answer, Qt::LeftButton);
        QVERIFY(!first->isClosed());
        QTest::keyClick(upper->field, Qt::Key_Escape);
        // The closed overlay can still be asked because its deletion waits for the event loop.
        QVERIFY(second->isClosed());
        QVERIFY(!first->isClosed());
        QTest::mouseClick(lower->answer, Qt::LeftButton);
        QVERIFY(first->isClosed());
    }

    // The panel keeps the insets from the window and its largest size, and follows resizes.
    void placement()
    {
        auto window = posTestWindow(800, 600);
        PosOverlayOptions options;
        options.insets = [](const PosLayout &) { return QMargins(40, 32, 40, 32); };
        // A height of 10000 is no real limit, so the insets alone decide the height while half the
        // window decides the width.
        options.maxSize = [](const PosLayout &l) { return QSize(int(l.width()) / 2, 10000); };
        auto *panel = new OverlayTestPanel;
        panel->hint = QSize(1000, 1000);
        PosOverlay *overlay = PosOverlay::open(window.get(), panel, options);
        // The width is 800 / 2 = 400, centred at (800 - 400) / 2 = 200; the height is 600 - 32 -
        // 32 = 536.
        QCOMPARE(panel->geometry(), QRect(200, 32, 400, 536));
        window->resize(600, 400);
        // Both limits are worked out again for the new size: 600 / 2 = 300 wide at x 150, and 400
        // - 64 = 336 high.
        QTRY_COMPARE(panel->geometry(), QRect(150, 32, 300, 336));
        overlay->cancel();
    }

    // One stack goes through all the steps, and each step builds on the pages the one before left,
    // so their order matters.
    void pageStack()
    {
        auto window = posTestWindow(800, 600);
        auto *stack = new PosPageStack(window.get());
        stack->setGeometry(window->rect());
        stack->show();
        auto *home = new QWidget;
        stack->replace(home);
        QCOMPARE(stack->current(), home);

        // push: the opener waits for true, false or none.
        for (const std::optional<bool> answer : {std::optional<bool>(true), std::optional<bool>(false),
                                                 std::optional<bool>()}) {
            auto *page = new QWidget;
            QPointer<QWidget> watch(page);
            auto pushed = stack->push(page);
            QVERIFY(!pushed.isReady());
            QCOMPARE(stack->current(), page);
            QVERIFY(page->isVisible());
            QVERIFY(!home->isVisible());
            // Called with the page alone: the static method finds the stack from it. The answer
            // must come out unchanged, the empty one included.
            PosPageStack::popPage(page, answer);
            QCOMPARE(runTask(std::move(pushed)), answer);
            QCOMPARE(stack->current(), home);
            QTRY_VERIFY(watch.isNull()); // left by deleteLater
        }
        // A page deleted from outside leaves with none.
        auto *gone = new QWidget;
        // Here nobody calls pop; the stack has to notice the deletion, end the wait and show the
        // page below again.
        auto pushed = stack->push(gone);
        delete gone;
        QCOMPARE(runTask(std::move(pushed)), std::optional<bool>());
        QCOMPARE(stack->current(), home);

        // replace: the new page takes the current one's place.
        auto *shell = new QWidget;
        QPointer<QWidget> homeWatch(home);
        stack->replace(shell);
        QCOMPARE(stack->count(), 1);
        QTRY_VERIFY(homeWatch.isNull());

        // push-and-clear: one page left, waits end with none, open overlays close.
        auto *settings = new QWidget;
        auto waiting = stack->push(settings);
        // Opened from the page that is about to be cleared away, with a wait of its own, so both
        // waits must end.
        PosOverlay *overlay = PosOverlay::open(settings, new OverlayTestPanel);
        QPointer<PosOverlay> overlayWatch(overlay);
        auto overlayWait = overlayAnswer(overlay);
        auto *login = new QWidget;
        stack->pushAndClear(login);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->current(), login);
        QCOMPARE(runTask(std::move(waiting)), std::optional<bool>());
        QCOMPARE(runTask(std::move(overlayWait)), std::optional<int>());
        QTRY_VERIFY(overlayWatch.isNull());

        // The only page stays on pop; a stack that goes ends its waits with none.
        stack->pop(true);
        QCOMPARE(stack->current(), login);
        auto *last = new QWidget;
        auto lastWait = stack->push(last);
        delete stack;
        QCOMPARE(runTask(std::move(lastWait)), std::optional<bool>());
    }

    void snackBar()
    {
        auto window = posTestWindow(800, 600);
        PosSnackBar *first = PosSnackBar::showMessage(window.get(), QStringLiteral("Saved"));
        QCOMPARE(first->background(), QColor(0x32, 0x32, 0x32));
        QPointer<PosSnackBar> firstWatch(first);
        // The text looks like markup, which a QLabel left to detect the format could render as
        // rich text. The long time keeps the bar up through the resizing below.
        PosSnackBar *failure = PosSnackBar::showFailure(window.get(), QStringLiteral("<img src=x> refused"), 60000);
        QCOMPARE(PosSnackBar::current(window.get()), failure);
        QTRY_VERIFY(firstWatch.isNull()); // one at a time
        QCOMPARE(failure->background(), PosColors::dangerRed);
        QCOMPARE(failure->text(), QStringLiteral("<img src=x> refused"));
        QCOMPARE(failure->findChild<QLabel *>()->textFormat(), Qt::PlainText);
        // Floating at the bottom, inside the window.
        QVERIFY(window->rect().contains(failure->geometry()));
        QVERIFY(failure->geometry().bottom() > 500);
        // The bar's foot was below 500, outside the new height, so it fits again only after it has
        // been moved.
        window->resize(400, 500);
        QTRY_VERIFY(window->rect().contains(failure->geometry()));
        QCOMPARE(failure->geometry().left(), 8);
        // It hides itself after its time.
        PosSnackBar *brief = PosSnackBar::showMessage(window.get(), QStringLiteral("Done"), 10);
        QPointer<PosSnackBar> briefWatch(brief);
        QTRY_VERIFY(briefWatch.isNull());
    }
};

POS_TEST(TestPosOverlay)
#include "test_pos_overlay.moc"
