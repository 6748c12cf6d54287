/*
 * Opens the dialog frame and a form on test windows of phone, compact and desktop size and
 * measures what comes out: widths, insets, fonts, scrolling and the place of the actions. A list
 * of options serves as the body, either short or long enough to overflow. Layout has to settle
 * before positions are read, so the tests that measure them process events after opening. Where
 * the answer of a dialog matters, the overlay's result task is taken first, then the click or key
 * is sent, and the task is run last.
 */
#include "screens/table_order/looks/table_order_ui.h"
#include "screens/table_order/table_order_dialog_option.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_form_dialog.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The kit's dialog frame and form around the pickers' lists of options: sizing by the window, the
// body scrolling under actions that stay whole, and the option's own chevron.
namespace {

// Returns a body without a parent, which the caller hands on to a frame or a layout. Options 2, 4
// and so on carry a second line and the others an empty one, so a list mixes both kinds. The tests
// use 2 or 3 options for a body that fits and 12 or 14 for one that has to scroll.
QWidget *kitOptionsBody(int count)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int i = 0; i < count; ++i)
        column->addWidget(new TableOrderDialogOption(QStringLiteral("Option %1").arg(i + 1),
                                                     i % 2 ? QStringLiteral("Second line") : QString(),
                                                     PosIcons::people));
    return body;
}

// A form with a running total that stays in view above its two actions.
class KitFooterForm : public PosFormDialog
{
public:
    // The options go into the form's own layout and so into the part that scrolls, while the total
    // and the two actions are given to the base class, which places them outside it. An
    // actionHeight of 0 asks for the default height.
    KitFooterForm(int options, int actionHeight)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(kitOptionsBody(options));
        total = new QLabel(QStringLiteral("Change: 250"));
        setActionFooter(total, 12);
        cancel = addAction(QStringLiteral("Cancel"), outlinedAction(PosColors::greyText), QStringLiteral("cancel"), 1,
                           actionHeight);
        confirm = addAction(QStringLiteral("Continue"), filledAction(PosColors::kitchenGreen), QStringLiteral("confirm"),
                            1, actionHeight);
        // This connection is what lets a click on confirm end the overlay with an accepted result;
        // cancel gets no connection here.
        connect(confirm, &QPushButton::clicked, this, [this] { acceptDialog(); });
    }

    // Public so that the tests can measure and click the widgets. They go when the form goes, so a
    // test that outlives the form has to watch them through a QPointer.
    QLabel *total;
    PosStyledButton *cancel;
    PosStyledButton *confirm;
};

} // namespace

class TestTableOrderOptionDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Qt Test calls this before each data row as well as each plain test, so every row gets an
    // environment of its own and nothing held by the last one carries over.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    // A dialog asking for 520: 440 at most on a 1280-wide desktop, 520 on an 800-wide compact
    // window, 480 (96 %) on a 500-wide phone whatever it asks; never taller than the window allows.
    void dialogWidths_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("heightShare");
        QTest::addColumn<QMargins>("inset");
        QTest::newRow("1280 asks 520") << QSize(1280, 800) << 520.0 << 3 << 440 << 0.88 << QMargins(32, 40, 32, 40);
        QTest::newRow("800 asks 520") << QSize(800, 700) << 520.0 << 3 << 520 << 0.94 << QMargins(16, 20, 16, 20);
        // The insets leave 500 - 10 - 10 = 480. The row below asks for only 300 and gets the same
        // 480, because a phone dialog takes its width from the window and not from the request.
        QTest::newRow("500 asks 520") << QSize(500, 800) << 520.0 << 3 << 480 << 0.94 << QMargins(10, 12, 10, 12);
        QTest::newRow("500 asks 300") << QSize(500, 800) << 300.0 << 3 << 480 << 0.94 << QMargins(10, 12, 10, 12);
        // The request of 420 is below what this window allows, so it is taken as it is.
        QTest::newRow("800 asks 420") << QSize(800, 700) << 420.0 << 3 << 420 << 0.94 << QMargins(16, 20, 16, 20);
        // The share of 0.88 would allow 440, yet the insets leave only 500 - 40 - 40 = 420, so in
        // this row the check against the inner rectangle is the tighter one.
        QTest::newRow("1280 low, many options") << QSize(1280, 500) << 440.0 << 14 << 440 << 0.88
                                                << QMargins(32, 40, 32, 40);
    }
    void dialogWidths()
    {
        QFETCH(QSize, window);
        QFETCH(double, maxWidth);
        QFETCH(int, options);
        QFETCH(int, width);
        QFETCH(double, heightShare);
        QFETCH(QMargins, inset);

        auto page = posTestWindow(window.width(), window.height());
        auto *actions = new QPushButton(QStringLiteral("Apply"));
        auto *dialog = new PosDialogFrame(QStringLiteral("Settle"), QStringLiteral("Pick a way to pay"),
                                            PosIcons::people, kitOptionsBody(options), actions, maxWidth);
        PosOverlay *overlay = dialog->open(page.get());
        QVERIFY(overlay);
        QCOMPARE(overlay->options().barrier, PosDialogFrame::barrierColor());
        QCOMPARE(PosDialogFrame::insetPadding(PosLayout::of(page.get())), inset);
        // The dialog's geometry is settled by pending layout events; sizes read before they run
        // might not be the final ones.
        QCoreApplication::processEvents();
        QCOMPARE(dialog->width(), width);
        QVERIFY(dialog->height() <= int(heightShare * window.height()));
        const QRect inner = page->rect().marginsRemoved(inset);
        QVERIFY(inner.contains(dialog->geometry()));
        // The actions never scroll away; the body scrolls when it does not fit.
        QVERIFY(dialog->rect().contains(actions->geometry()));
        QVERIFY(actions->isVisible());
        // A scroll bar whose maximum is above zero means that the content is taller than its view.
        // Three options fit the windows used here, fourteen in the 500-high one do not.
        const bool scrolls = dialog->scrollArea()->verticalScrollBar()->maximum() > 0;
        QCOMPARE(scrolls, options > 10);
        POS_VERIFY_PLAIN_TEXT(dialog);

        // The callback supplies the answer of an accepted dialog. As it would give true, the empty
        // optional below shows that the close button ended the dialog without accepting it.
        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), std::optional<bool>());
    }

    // One width for each size class. Phone and compact share the subtitle size and the badge, so
    // only the title size and the padding tell those two apart.
    void dialogSizesPerClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("titlePx");
        QTest::addColumn<int>("subtitlePx");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QMargins>("padding");
        QTest::newRow("phone") << 500 << 15 << 11 << 34 << QMargins(14, 12, 14, 12);
        QTest::newRow("compact") << 800 << 16 << 11 << 34 << QMargins(18, 14, 18, 14);
        QTest::newRow("desktop") << 1280 << 17 << 12 << 40 << QMargins(22, 18, 22, 16);
    }
    void dialogSizesPerClass()
    {
        QFETCH(int, width);
        QFETCH(int, titlePx);
        QFETCH(int, subtitlePx);
        QFETCH(int, badge);
        QFETCH(QMargins, padding);
        auto page = posTestWindow(width, 800);
        auto *dialog = new PosDialogFrame(QStringLiteral("T"), QStringLiteral("S"), PosIcons::people, kitOptionsBody(2));
        PosOverlay *overlay = dialog->open(page.get());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("title"))->font().pixelSize(), titlePx);
        QCOMPARE(dialog->findChild<PosElidedLabel *>(QStringLiteral("subtitle"))->font().pixelSize(), subtitlePx);
        QCOMPARE(dialog->findChild<PosIconView *>(QStringLiteral("badge"))->width(), badge);
        QCOMPARE(dialog->layout()->contentsMargins(), padding);
        // The size TableOrderUi gives for the same layout has to equal the one the frame really
        // used, or titles sized by the two would differ.
        QCOMPARE(TableOrderUi::dialogTitleFontSize(PosLayout::of(page.get())), double(titlePx));
        // Closes the overlay while its page is still alive; the page goes at the end of this
        // function.
        overlay->cancel();
    }

    // A dialog with sizes of its own: its insets and caps win over the frame's, what it leaves
    // empty follows the frame, and Escape and a tap beside it close it only where allowed.
    void dialogOwnSizing_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QMargins>("insets");
        QTest::addColumn<QSize>("cap");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<bool>("dismissible");
        // The insets leave 1366 - 64 = 1302 by 768 - 80 = 688, far more than the cap, so the cap
        // of 440 by 300 decides.
        QTest::newRow("desktop, capped low") << QSize(1366, 768) << QMargins(32, 40, 32, 40) << QSize(440, 300)
                                             << false << true;
        QTest::newRow("desktop, dense, kept open") << QSize(1366, 768) << QMargins(32, 40, 32, 40) << QSize(440, 520)
                                                   << true << false;
        // The insets leave 800 - 48 = 752 by 600 - 72 = 528. The cap of 900 by 900 is larger, so
        // here it is the insets that hold the dialog in.
        QTest::newRow("small window, insets win") << QSize(800, 600) << QMargins(24, 36, 24, 36) << QSize(900, 900)
                                                  << false << true;
        // A default QSize is invalid, which the test reads as no cap: maxSize stays unset and the
        // frame's own limits are checked instead.
        QTest::newRow("phone, no cap") << QSize(480, 800) << QMargins(28, 40, 28, 40) << QSize() << false << true;
    }
    void dialogOwnSizing()
    {
        QFETCH(QSize, window);
        QFETCH(QMargins, insets);
        QFETCH(QSize, cap);
        QFETCH(bool, dense);
        QFETCH(bool, dismissible);
        auto page = posTestWindow(window.width(), window.height());
        auto *actions = new QPushButton(QStringLiteral("Apply"));
        auto *dialog = new PosDialogFrame(QStringLiteral("Print"), QStringLiteral("Pick a language"), PosIcons::people,
                                          kitOptionsBody(12), actions, 440);
        PosDialogSizing sizing;
        // The sizing takes functions of the layout and not plain values. The captures are copies,
        // so the functions do not depend on this test's locals when they are called.
        sizing.insets = [insets](const PosLayout &) { return insets; };
        if (cap.isValid())
            sizing.maxSize = [cap](const PosLayout &) { return cap; };
        sizing.dense = dense;
        sizing.dismissOnBarrierTap = dismissible;
        sizing.dismissOnEscape = dismissible;
        PosOverlay *overlay = dialog->open(page.get(), sizing);
        QVERIFY(overlay);
        QCOMPARE(overlay->options().barrier, PosDialogFrame::barrierColor());
        QCOMPARE(dialog->isDense(), dense);
        QCoreApplication::processEvents();
        QVERIFY(page->rect().marginsRemoved(insets).contains(dialog->geometry()));
        if (cap.isValid()) {
            QVERIFY(dialog->width() <= cap.width());
            QVERIFY(dialog->height() <= cap.height());
        } else {
            // The frame's own caps.
            const PosLayout layout = PosLayout::of(page.get());
            // 440 is the width handed to the constructor above, so the limit is worked out from
            // the same request the dialog was built with.
            QVERIFY(dialog->width() <= int(PosDialogFrame::maxWidthFor(layout, 440)));
            QVERIFY(dialog->height() <= int(PosDialogFrame::maxHeightFor(layout)));
        }
        // Twelve options never fit these caps: the body scrolls and the actions stay whole.
        QVERIFY(dialog->rect().contains(actions->geometry()));
        QVERIFY(dialog->scrollArea()->verticalScrollBar()->maximum() > 0);

        // The task is taken before any key or click, while the overlay is surely still open.
        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        // Closing may delete the overlay, so it is watched through a QPointer, and a null pointer
        // counts as closed.
        QPointer<PosOverlay> watched = overlay;
        QTest::keyClick(overlay, Qt::Key_Escape);
        if (dismissible) {
            QVERIFY(!watched || watched->isClosed());
        } else {
            // A point 2 pixels from the corner lies within the insets, 32 by 40 in this row, so
            // the click lands on the overlay beside the dialog. Neither it nor Escape may close
            // this dialog, but its close button still has to.
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(watched && !watched->isClosed());
            dialog->closeButton()->click();
        }
        // Escape and the close button both leave without accepting, so the result is empty in
        // either branch.
        QCOMPARE(runTask(std::move(task)), std::optional<bool>());
    }

    // What a form keeps above its actions stays in view with them while the body scrolls, the
    // actions take the height asked for (a finger high by default), and busy turns them off.
    void formFooterStaysWithTheActions_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("askedHeight");
        QTest::addColumn<int>("height");
        // An asked height of 0 stands for no wish and comes out as PosTap::action. The two rows
        // below ask for heights of their own and must get exactly those as the minimum.
        QTest::newRow("short body, default height") << 2 << 0 << PosTap::action;
        QTest::newRow("long body, lower actions") << 14 << PosTap::actionTight << PosTap::actionTight;
        QTest::newRow("long body, taller actions") << 14 << PosTap::large << PosTap::large;
    }
    void formFooterStaysWithTheActions()
    {
        QFETCH(int, options);
        QFETCH(int, askedHeight);
        QFETCH(int, height);
        // At 600 high the window is too low for fourteen options but still holds two, which gives
        // a scrolling and a resting body from the same window.
        auto page = posTestWindow(1280, 600);
        auto *form = new KitFooterForm(options, askedHeight);
        PosOverlay *overlay = form->openFramed(page.get(), QStringLiteral("Cash"), QStringLiteral("Due: 1,000"),
                                               PosIcons::people, 380);
        QVERIFY(overlay);
        QCoreApplication::processEvents();
        PosDialogFrame *frame = form->frame();
        // Both boxes are brought into the frame's coordinates. geometry() is relative to each
        // widget's own parent, so it could not be compared across the footer and the action row.
        const QRect total(form->total->mapTo(frame, QPoint()), form->total->size());
        const QRect confirm(form->confirm->mapTo(frame, QPoint()), form->confirm->size());
        QVERIFY(frame->rect().contains(total));
        QVERIFY(frame->rect().contains(confirm));
        QVERIFY(form->total->isVisible());
        // Above the row, the gap apart, outside the scrolling body.
        QCOMPARE(confirm.top() - total.bottom() - 1, 12);
        QVERIFY(!frame->scrollArea()->isAncestorOf(form->total));
        QCOMPARE(frame->scrollArea()->verticalScrollBar()->maximum() > 0, options > 10);
        // The height asked for is a minimum. The buttons may come out higher, but both must have
        // the same height and stand on one line.
        QCOMPARE(form->confirm->minimumHeight(), height);
        QCOMPARE(form->cancel->minimumHeight(), height);
        QVERIFY(form->confirm->height() >= height);
        QCOMPARE(form->cancel->geometry().height(), form->confirm->height());
        QCOMPARE(form->cancel->y(), form->confirm->y());

        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        // The click runs through the form's own connection to acceptDialog(), so the result is
        // true here, where dialogs that were merely closed give an empty one.
        form->confirm->click();
        QCOMPARE(runTask(std::move(task)), std::optional<bool>(true));
    }

    // Actions added one by one land in the frame's own row: where a row handed over at
    // construction would lie (the size class's gap under the body), in the order added, the
    // stretching one taking the rest, outside the scrolling body and whole on every window.
    void frameActionRowAddedLater_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("options");
        QTest::newRow("phone, short body") << QSize(480, 800) << 2;
        QTest::newRow("small window, long body") << QSize(800, 600) << 14;
        QTest::newRow("desktop, short body") << QSize(1366, 768) << 2;
        QTest::newRow("desktop, long body") << QSize(1280, 800) << 14;
    }
    // Opens two frames with the same texts, body and buttons. The first gets a finished row and
    // its geometry is noted; the second gets the buttons one at a time and has to match those
    // numbers to the pixel.
    void frameActionRowAddedLater()
    {
        QFETCH(QSize, window);
        QFETCH(int, options);
        auto page = posTestWindow(window.width(), window.height());
        auto button = [](const QString &text) {
            auto *b = new QPushButton(text);
            // Both rows take their buttons from this helper, so a difference in geometry can only
            // come from the way the row was made.
            b->setMinimumHeight(PosTap::action);
            return b;
        };

        // The same row built by hand and handed to the frame.
        auto *handRow = new QWidget;
        auto *handLayout = new QHBoxLayout(handRow);
        // No margins and PosSpace::small between the buttons are what the frame's own row is
        // expected to use; other values here would shift the reference.
        handLayout->setContentsMargins(0, 0, 0, 0);
        handLayout->setSpacing(PosSpace::small);
        QPushButton *handRefresh = button(QStringLiteral("Refresh"));
        QPushButton *handClose = button(QStringLiteral("Close"));
        handLayout->addWidget(handRefresh);
        // Stretch 1 gives Close the width left over, as addAction(close, 1) has to do further
        // down.
        handLayout->addWidget(handClose, 1);
        auto *byHand = new PosDialogFrame(QStringLiteral("Shift"), QStringLiteral("Tables"), PosIcons::people,
                                          kitOptionsBody(options), handRow, 960);
        PosOverlay *handOverlay = byHand->open(page.get());
        QVERIFY(handOverlay);
        QCoreApplication::processEvents();
        // The measurements are copied out before the dialog is cancelled, because its widgets may
        // be gone afterwards.
        const QRect handRowGeometry = handRow->geometry();
        const QRect handCloseGeometry(handClose->mapTo(byHand, QPoint()), handClose->size());
        const QSize handFrame = byHand->size();
        // The first dialog is closed and its events are handled before the second opens, so the
        // two never stand on the page together.
        handOverlay->cancel();
        QCoreApplication::processEvents();

        // Null for the actions leaves the frame without a row. The row appears through
        // addAction(), which the checks on actions() before and after show.
        auto *frame = new PosDialogFrame(QStringLiteral("Shift"), QStringLiteral("Tables"), PosIcons::people,
                                         kitOptionsBody(options), nullptr, 960);
        QVERIFY(!frame->actions());
        QPushButton *refresh = button(QStringLiteral("Refresh"));
        QPushButton *close = button(QStringLiteral("Close"));
        frame->addAction(refresh);
        frame->addAction(close, 1);
        QVERIFY(frame->actions());
        // The row is the parent of both buttons, so by Qt's ownership rule they are deleted along
        // with it.
        QCOMPARE(refresh->parentWidget(), frame->actions());
        QCOMPARE(close->parentWidget(), frame->actions());
        PosOverlay *overlay = frame->open(page.get());
        QVERIFY(overlay);
        QCoreApplication::processEvents();

        QCOMPARE(frame->size(), handFrame);
        QCOMPARE(frame->actions()->geometry(), handRowGeometry);
        const QRect closeGeometry(close->mapTo(frame, QPoint()), close->size());
        QCOMPARE(closeGeometry, handCloseGeometry);
        QVERIFY(!frame->scrollArea()->isAncestorOf(close));
        QVERIFY(frame->rect().contains(closeGeometry));
        QCOMPARE(close->y(), refresh->y());
        // Refresh was added first and so stands on the left; this holds because the environment is
        // English and the row runs left to right.
        QVERIFY(refresh->geometry().right() < close->geometry().left());
        // right() of a QRect is the last pixel inside it, hence the 1 taken off. If refresh ended
        // at 99 and close began at 108, the gap would be 108 - 99 - 1 = 8 pixels.
        QCOMPARE(close->geometry().left() - refresh->geometry().right() - 1, PosSpace::small);
        QVERIFY(close->width() > refresh->width());
        QVERIFY(close->height() >= PosTap::action);
        QCOMPARE(frame->scrollArea()->verticalScrollBar()->maximum() > 0, options > 10 && window.height() <= 800);
        overlay->cancel();
    }

    // A form dropped before it was framed takes its footer and actions with it.
    void unframedFormLeavesNothing()
    {
        // A QPointer turns null when its object is deleted, so it can still be asked once the form
        // is gone.
        QPointer<QLabel> total;
        QPointer<PosStyledButton> confirm;
        {
            // This form never reaches openFramed(), so no frame takes over the footer and the
            // actions. The end of the block deletes the form, and they have to go with it.
            auto form = std::make_unique<KitFooterForm>(1, 0);
            total = form->total;
            confirm = form->confirm;
        }
        QVERIFY(!total);
        QVERIFY(!confirm);
    }

    // The option's chevron points the way the page reads on: left on right-to-left pages, right on
    // left-to-right ones, also after the language (and with it the direction) changes.
    void optionChevronPointsForward_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("afterSwitch");
        QTest::newRow("left to right") << Qt::LeftToRight << PosIcons::chevronRight << PosIcons::chevronLeft;
        QTest::newRow("right to left") << Qt::RightToLeft << PosIcons::chevronLeft << PosIcons::chevronRight;
    }
    void optionChevronPointsForward()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, forward);
        QFETCH(QString, afterSwitch);
        auto window = posTestWindow(400, 200);
        window->setLayoutDirection(direction);
        // The option is given no direction of its own, so it follows the window's, both now and
        // after the switch.
        auto *option = new TableOrderDialogOption(QStringLiteral("Cash"), QString(), PosIcons::people, window.get());
        option->show();
        auto *chevron = option->findChild<PosIconView *>(QStringLiteral("chevron"));
        QVERIFY(chevron);
        QCOMPARE(chevron->glyph(), forward);
        // No events are processed before the next check, so the chevron has to turn while the
        // direction is being set and not at some later repaint.
        window->setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(chevron->glyph(), afterSwitch);
    }
};

POS_TEST(TestTableOrderOptionDialogs)
#include "test_table_order_option_dialogs.moc"
