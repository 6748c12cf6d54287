/*
 * Opens real screens through their rigs, walks them from state to state and hands most states to
 * ReachShots, which saves a picture and adds what it finds wrong to a list. The data functions
 * cross languages with window sizes, and each test builds a fresh rig for its row. ReachDialog
 * keeps a dialog's coroutine alive while the dialog is looked at, then closes and finishes it. A
 * gathered list becomes a failure only at the end of a row, so one run names many problems, while
 * a QVERIFY in a test's own body ends the row at once. The widget environment and the printing
 * service are shared by all rows.
 */
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_printing_service.h"
#include "screens/settings/pos_app_orders_history_section.h"
#include "screens/settings/pos_debt_accounts_section.h"
#include "screens/settings/pos_item_note_presets_section.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/table_order_order_actions.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "screens/table_order/line_note_prompt.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "screens/table_order/pos_recall_invoice_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/void_line_dialog.h"
#include "screens/table_order/weight/weight_entry_dialog.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/shift_tables_summary_dialog.h"
#include "settings/settings_screen_rig.h"
#include "support/async_test.h"
#include "support/cut_text_checks.h"
#include "support/reach_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order/table_order_screen_rig.h"
#include "tables/tables_screen_rig.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_language_picker_dialog.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <optional>

// Every screen and dialog of the table-order flow, the tables overview with its floor-plan editor,
// and the settings pages, opened at the window sizes of real tills and of a phone, in Arabic and in
// Turkish (the longest captions): every control must lie inside the window or be brought there by
// the scroll area that holds it, and then be hit by a tap at its centre; every scrolling area must
// scroll under a finger. Each screen is built once per size and language and its dialogs are opened
// over it in turn. PNG files of each face land beside the other screenshots for a person to look at.
// Registered by hand, under xvfb-run.
namespace {

// Only 480x800 is narrower than 600, so it alone takes the drawer path in tableOrder. 800x600 is
// wide enough for the payment pad but not for the roomy checks, which need at least 1024x768.
const QList<QSize> reachSizes = {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(480, 800)};

// Two printers, so that the printer pickers of the settings show their list.
class ReachPrinters : public PosPrintingService
{
public:
    // Nothing is awaited before the co_return, so the list is ready as soon as the task is made
    // and a picker does not depend on real hardware.
    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        co_return QList<PosPrinterInfo>{{QStringLiteral("Kitchen Printer"), true}, {QStringLiteral("Bar Printer"), false}};
    }
    // The co_return is what makes this empty body a coroutine that yields a finished task. Jobs
    // are dropped and count as done.
    QCoro::Task<void> printPdf(QString, QByteArray, QString, PosPrintPaper) override { co_return; }
    QCoro::Task<void> sendRaw(QString, QByteArray, QString) override { co_return; }
};

// Fills only the fields given here and leaves the rest at their defaults. A nullopt colour makes a
// variant that differs by size alone, as in the "options" face; the "swatches" face gives both.
PosMenuItemVariantView reachVariant(qint64 id, const QString &label, double price, std::optional<QString> color,
                                    std::optional<QString> size)
{
    PosMenuItemVariantView::Fields f;
    f.id = id;
    f.label = label;
    f.finalPrice = price;
    f.color = std::move(color);
    f.size = std::move(size);
    return PosMenuItemVariantView(f);
}

// Rounds to a whole number, halves away from zero, and groups digits the English way whatever the
// window's language: 4500 becomes "4,500". The pickers take it by address, so it has to stay a
// plain function of one double.
QString reachMoney(double amount)
{
    return QLocale(QLocale::English).toString(qint64(std::llround(amount)));
}

// One face checked and pictured: the PNG, then every control of `root` within reach.
class ReachShots
{
public:
    // The prefix carries the screen, language and size, so that pictures of different rows do not
    // overwrite one another.
    ReachShots(QWidget *window, QString prefix)
        : m_window(window)
        , m_prefix(std::move(prefix))
    {
    }

    // The picture and the outside-the-window check take the whole window, while finger scrolling
    // and reach are judged from `root` down. For a dialog `root` is its overlay, so the controls
    // it covers are not reported as out of reach. Problems are noted and the checks go on, so one
    // bad control does not hide the next.
    void check(const QString &face, QWidget *root)
    {
        // Widgets a page replaced leave first, then what stays is laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosScreenshots::settle();
        // With the prefix "reach-order-ar-800x600" and the face "qty" the file is
        // "reach-order-ar-800x600-qty.png". A face name used twice in a row would replace the
        // earlier picture.
        const QString file = QDir(PosScreenshots::directory()).filePath(m_prefix + QLatin1Char('-') + face + QStringLiteral(".png"));
        // save() returns false when the file cannot be written; that is noted like any other miss
        // and the remaining checks still run.
        if (!m_window->grab().toImage().save(file))
            m_misses << face + QStringLiteral(": no picture");
        for (const QString &miss : PosScreenshots::outside(m_window))
            m_misses << face + QStringLiteral(": outside the window: ") + miss;
        // The floor plan pans under a finger by itself (a press on a table moves it in the editor).
        for (const QString &miss : PosReach::withoutFingerScroll(root, {QStringLiteral("FloorPlanCanvas")}))
            m_misses << face + QStringLiteral(": no finger scrolling: ") + miss;
        for (const QString &miss : PosReach::unreachable(root))
            m_misses << face + QStringLiteral(": ") + miss;
        // Counts faces that were checked, with or without misses; a dialog that never opened is
        // not among them.
        ++m_faces;
    }
    // The topmost dialog of the window, checked as a face of its own.
    bool checkDialog(const QString &face)
    {
        // Waits up to ten seconds with the event loop running. An overlay that is already open
        // satisfies the wait at once, which lets the same dialog be checked again after its state
        // has changed, as the tender dialog is.
        if (!QTest::qWaitFor([this] { return !PosOverlay::openIn(m_window).isEmpty(); }, 10000)) {
            // Noted rather than failed on the spot. The callers here ignore the returned false and
            // go on to the next dialog; the miss comes out in report().
            m_misses << face + QStringLiteral(": the dialog did not open");
            return false;
        }
        PosOverlay *overlay = PosOverlay::openIn(m_window).last();
        // One turn of the event loop, so that events posted while the dialog opened are handled
        // before it is checked.
        QTest::qWait(0);
        check(face, overlay);
        return true;
    }

    const QStringList &misses() const { return m_misses; }
    int faces() const { return m_faces; }

private:
    // Not owned. The rig holds the window, and each test declares its rig before its ReachShots,
    // so the window outlives this object.
    QWidget *m_window;
    QString m_prefix;
    // Entries begin with the face's name and stay in the order the faces were checked, so the
    // joined text tells where each problem was seen.
    QStringList m_misses;
    int m_faces = 0;
};

// A dialog's task kept running until the dialog is closed.
class ReachDialog
{
public:
    template<typename Task>
    void start(Task task)
    {
        // Wraps a task of whatever result type in a Task<void> and drops the result, so one member
        // can hold any dialog. The task is passed as a parameter, not captured: a parameter lives
        // in the coroutine's frame, while a capture would die with this temporary lambda at the
        // first suspension.
        m_running.emplace([](Task t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
    }
    // The order matters: the dialog's task waits for its dialog to end, so running the task before
    // closing the overlays would wait for an answer nobody gives. Does no more than close overlays
    // when no task was started.
    void close(QWidget *window)
    {
        PosOverlay::closeAll(window);
        if (m_running)
            runTask(std::move(*m_running));
        // Moving the task out leaves the optional still holding a spent one; without the reset a
        // second close() would try to run it again.
        m_running.reset();
    }

private:
    // Holds a task only between start() and close(). Starting another one before close() would
    // destroy the one held here.
    std::optional<QCoro::Task<void>> m_running;
};

// Moves a flow on by pressing a button found by object names. It calls click() and does not test
// where a tap would land; that is left to the checks of ReachShots. True means the button was
// found and click() called, not that the next dialog is open.
bool reachTap(QWidget *window, const QString &frame, const QString &child)
{
    // The frame is looked up afresh at each poll, since it may not exist yet when the wait begins.
    // The button inside it is looked up only once, after the frame shows, so it must be built
    // together with the frame.
    if (!QTest::qWaitFor([&] {
            QWidget *w = window->findChild<QWidget *>(frame);
            return w && w->isVisible();
        }, 10000))
        return false;
    auto *button = window->findChild<QWidget *>(frame)->findChild<QAbstractButton *>(child);
    if (!button)
        return false;
    button->click();
    return true;
}

// Gives for example "ar-800x600", used both as the data row's name and as part of the file names,
// so a failing row leads straight to its pictures.
QString reachRow(const QString &language, const QSize &size)
{
    return QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
}

// Any code but "ar" gives Turkish, which fits rows() as long as it lists just those two languages;
// a third one added there needs a case here.
PosLocale reachLocale(const QString &language)
{
    return language == QLatin1String("ar") ? PosLocale::ar : PosLocale::tr;
}

} // namespace

// One environment serves all rows, unlike a test that makes a new one in init(). A locale set by
// one row is therefore still there for the next, so each test sets its own or hands it to the rig.
class TestReachScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    QElapsedTimer m_clock;

    // Shared by three data functions: two languages by five sizes make ten rows. The column names
    // must match the QFETCH names in the tests. addRow() takes a printf format, hence the "%s".
    static void rows()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("ar"), QStringLiteral("tr")})
            for (const QSize &size : reachSizes)
                QTest::addRow("%s", qPrintable(reachRow(language, size))) << language << size;
    }

    // QVERIFY2 returns only from this helper, not from the test that called it, so tests call it
    // as their last statement.
    static void report(const ReachShots &shots)
    {
        QVERIFY2(shots.misses().isEmpty(), qPrintable(shots.misses().join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::ar);
        // The service is set for the whole process, so it is put in place before any settings page
        // asks for printers, and cleanupTestCase() takes it out again.
        PosPrintingService::setInstance(std::make_shared<ReachPrinters>());
        m_clock.start();
    }
    void cleanupTestCase()
    {
        qInfo("reach: %lld ms", qint64(m_clock.elapsed()));
        PosPrintingService::setInstance(nullptr);
        m_env.reset();
    }

    void tableOrder_data() { rows(); }
    // One screen serves all faces of the row. The stand-alone dialogs come first, each started and
    // closed by `open`; then the settlement is driven through the toolbar's actions, where one
    // dialog leads to the next. Each settlement is broken off before it is finished, so the same
    // order can be settled again for the next branch.
    void tableOrder()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        TableOrderScreenRig rig;
        rig.seedOrder(3, true, 2);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = reachLocale(language);
        TableOrderScreen *screen = rig.open(how);
        QWidget *window = rig.window.get();
        ReachShots shots(window, QStringLiteral("reach-order-") + reachRow(language, size));

        shots.check(QStringLiteral("ready"), window);

        // Reached by the 480 wide row alone. There the menu sits in a drawer, so the drawer's
        // panel is checked as a face of its own instead of the whole window.
        if (size.width() < 600) {
            screen->openMenuDrawer();
            QTRY_VERIFY(screen->menuDrawerOpen());
            shots.check(QStringLiteral("drawer"), screen->body()->drawer()->panel());
        }
        // Toolbar and cart captions wrap or shrink, never cut.
        const QStringList cut = PosCutText::cutCaptions(screen->toolbar())
                                + PosCutText::cutCaptions(screen->body()->cartRegion());
        // Fails the row here, before any dialog is opened, instead of joining the misses in
        // `shots`.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        screen->menuActions()->openCategory(1);
        // The items show inside the drawer on the narrow window and in the window itself
        // elsewhere, so the root to check changes with the width.
        shots.check(QStringLiteral("items"), size.width() < 600 ? screen->body()->drawer()->panel() : window);
        // Grids that are not visible are passed over, since their items cannot be tapped anyway.
        // The first item out of reach ends the row.
        for (MenuGridView *grid : window->findChildren<MenuGridView *>())
            if (grid->isVisible())
                for (const QString &miss : PosReach::unreachableItems(grid))
                    QFAIL(qPrintable(miss));
        // The drawer is closed and the menu taken back to its categories, so the dialogs below
        // open over the plain order screen.
        if (size.width() < 600)
            screen->body()->drawer()->close();
        screen->menuActions()->backToCategories();

        ReachDialog dialog;
        // Generic because the dialogs' tasks have different result types. The argument is
        // evaluated before the call, so the dialog's task already exists when start() takes it
        // over. Closing happens even when the dialog did not open, so the next one starts with
        // nothing left over.
        const auto open = [&](const QString &face, auto task) {
            dialog.start(std::move(task));
            shots.checkDialog(face);
            dialog.close(window);
        };
        open(QStringLiteral("qty"), LineQtyPickerDialog::show(screen, 2, 1));
        open(QStringLiteral("void"), VoidLineDialog::show(screen, QStringLiteral("كباب لحم"), 3));
        open(QStringLiteral("line-note"), LineNotePrompt::show(screen, QStringLiteral("بدون بصل")));
        // The note passed in, "Az pişmiş", is also the third of the five presets, and presets in
        // different scripts stand side by side whatever the row's language.
        open(QStringLiteral("note-picker"),
             ItemNotePickerSheet::show(screen, QStringLiteral("Az pişmiş"), QStringLiteral("Kebap"),
                                       {QStringLiteral("بدون بصل"), QStringLiteral("حار"), QStringLiteral("Az pişmiş"),
                                        QStringLiteral("Extra sauce"), QStringLiteral("بدون ملح")}));
        // No variant has a colour, so the three sizes S, M and L are the only choice to make.
        open(QStringLiteral("options"),
             ItemVariantPickerDialog::show(screen, QStringLiteral("IQD"), &reachMoney, QStringLiteral("Kahve"),
                                           {reachVariant(1, QStringLiteral("Küçük"), 3000, std::nullopt, QStringLiteral("S")),
                                            reachVariant(2, QStringLiteral("Orta"), 3500, std::nullopt, QStringLiteral("M")),
                                            reachVariant(3, QStringLiteral("Büyük"), 4500, std::nullopt, QStringLiteral("L"))}));
        // Six variants over four colours, with gaps: White comes in M and L but not in S, and Navy
        // and Grey in one size each.
        open(QStringLiteral("swatches"),
             ItemVariantPickerDialog::show(screen, QStringLiteral("IQD"), &reachMoney, QStringLiteral("Gömlek"),
                                           {reachVariant(11, QStringLiteral("Black S"), 30000, QStringLiteral("Black"), QStringLiteral("S")),
                                            reachVariant(12, QStringLiteral("Black M"), 31000, QStringLiteral("Black"), QStringLiteral("M")),
                                            reachVariant(13, QStringLiteral("White M"), 32000, QStringLiteral("White"), QStringLiteral("M")),
                                            reachVariant(14, QStringLiteral("White L"), 33000, QStringLiteral("White"), QStringLiteral("L")),
                                            reachVariant(15, QStringLiteral("Navy L"), 34000, QStringLiteral("Navy"), QStringLiteral("L")),
                                            reachVariant(16, QStringLiteral("Grey XL"), 35000, QStringLiteral("Grey"), QStringLiteral("XL"))}));
        {
            // Not done through `open`, because a second face is taken while the same dialog is
            // still up; start and close are therefore called by hand.
            dialog.start(WeightEntryDialog::show(screen, QStringLiteral("Peynir"), 8000, QStringLiteral("IQD"), &reachMoney,
                                                 std::nullopt));
            shots.checkDialog(QStringLiteral("weight"));
            // The settings face is taken only when the dialog offers the toggle.
            if (auto *toggle = window->findChild<QAbstractButton *>(QStringLiteral("scaleSettingsToggle"))) {
                toggle->click();
                QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("scaleSettingsPanel")));
                shots.checkDialog(QStringLiteral("weight-settings"));
            }
            dialog.close(window);
        }
        open(QStringLiteral("discount"), screen->orderActions()->applyDiscount());
        open(QStringLiteral("transfer"), screen->orderActions()->transferLines());
        open(QStringLiteral("table-note"), TableNoteDialog::show(screen, QStringLiteral("قرب النافذة")));
        open(QStringLiteral("cancel"), screen->orderActions()->cancelTable());
        open(QStringLiteral("close-empty"),
             TableReleaseDialog::show(screen, false, TableReleaseMode::closeEmpty, screen->controller()->tableDisplayText()));
        open(QStringLiteral("recall"), PosRecallInvoiceDialog::show(screen));
        open(QStringLiteral("language"), PosLanguagePickerDialog::pick(screen, reachLocale(language)));

        // Wherever a payment dialog has its pad (from 800x600 up) it shows the whole pad in every
        // state, and from 1024x768 up the receipt dialog all its choices, without scrolling: a key
        // that only scrolling brings into sight counts as reachable above, yet a tap on it is lost.
        const bool roomy = size.width() >= 1024 && size.height() >= 768;
        const bool padShown = size.width() >= 600;
        // A failed QVERIFY2 in here leaves only the lambda: the row is marked as failed, but the
        // test goes on to the next dialog.
        const auto fitsWhole = [&](const QString &face, const char *frameName) {
            // qstrcmp gives 0 for equal names. At 800x600 "cashTenderFrame" is therefore checked
            // and "receiptPrintFrame" is not; at 480x800 neither is.
            if (!roomy && !(padShown && qstrcmp(frameName, "receiptPrintFrame") != 0))
                return;
            QWidget *frame = window->findChild<QWidget *>(QString::fromLatin1(frameName));
            QVERIFY2(frame, frameName);
            // Both conditions are needed: a bar can be hidden by its policy while the content
            // still overflows, and then only a maximum above 0 shows it.
            for (QScrollArea *area : frame->findChildren<QScrollArea *>())
                QVERIFY2(!area->verticalScrollBar()->isVisible() && area->verticalScrollBar()->maximum() == 0,
                         qPrintable(face + QStringLiteral(": scrolls")));
            if (auto *pad = frame->findChild<PosNumericOnScreenKeyboard *>()) {
                // Takes the key at index 10, so the pad must have at least eleven keys. Its box is
                // put in the window's coordinates for the two checks that follow.
                QWidget *zero = pad->keys().at(10);
                const QRect box(zero->mapTo(window, QPoint()), zero->size());
                QVERIFY2(window->rect().contains(box), qPrintable(face));
                // childAt() gives the innermost widget at the point, so a child of the key counts
                // as the key. When nothing is there it gives null, which matches neither test.
                QVERIFY2(window->childAt(box.center()) == zero || zero->isAncestorOf(window->childAt(box.center())),
                         qPrintable(face));
            }
        };

        // The settlement's dialogs one after the other, as the cashier meets them.
        screen->runAction(TableOrderToolbarAction::settle);
        shots.checkDialog(QStringLiteral("settle-mode"));
        // Tile 0 leads to the currency choice, where option 0 opens the cash tender and option 1
        // the dual-currency dialog. Tile 1 leads to the debt choice. Each branch needs its own
        // settlement, started again from the toolbar.
        QVERIFY(reachTap(window, QStringLiteral("settleModeFrame"), QStringLiteral("settleTile0")));
        shots.checkDialog(QStringLiteral("settle-currency"));
        QVERIFY(reachTap(window, QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption0")));
        shots.checkDialog(QStringLiteral("tender"));
        fitsWhole(QStringLiteral("tender"), "cashTenderFrame");
        // The dialog stays open through the states below; its field is changed in place and each
        // state is checked and pictured under its own name.
        if (auto *tender = window->findChild<TableOrderCashTenderDialog *>()) {
            // A refused amount: the field emptied and continue pressed.
            tender->field()->clear();
            tender->submit();
            shots.checkDialog(QStringLiteral("tender-refused"));
            fitsWhole(QStringLiteral("tender-refused"), "cashTenderFrame");
            // The first key: the note that the amount is short shows under the change.
            tender->field()->setText(QStringLiteral("1"));
            shots.checkDialog(QStringLiteral("tender-first-key"));
            fitsWhole(QStringLiteral("tender-first-key"), "cashTenderFrame");
            tender->field()->setText(QStringLiteral("100,100"));
            shots.checkDialog(QStringLiteral("tender-drawer-note"));
            fitsWhole(QStringLiteral("tender-drawer-note"), "cashTenderFrame");
        }
        PosOverlay::closeAll(window);
        // Closing the overlays lets the settlement wind down on later turns of the event loop. The
        // next settle is run only once the controller has left the previous one.
        QTRY_VERIFY(!screen->controller()->settling());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(reachTap(window, QStringLiteral("settleModeFrame"), QStringLiteral("settleTile0")));
        QVERIFY(reachTap(window, QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption1")));
        shots.checkDialog(QStringLiteral("dual"));
        fitsWhole(QStringLiteral("dual"), "dualCurrencyFrame");
        if (auto *dual = window->findChild<TableOrderDualCurrencyPaymentDialog *>()) {
            // Typed key by key, so the field goes through its handling of each key press, which
            // setText() would pass by.
            QTest::keyClicks(dual->foreignField(), QStringLiteral("42.1"));
            shots.checkDialog(QStringLiteral("dual-surplus"));
            fitsWhole(QStringLiteral("dual-surplus"), "dualCurrencyFrame");
            dual->foreignField()->clear();
            dual->submit();
            shots.checkDialog(QStringLiteral("dual-refused"));
            fitsWhole(QStringLiteral("dual-refused"), "dualCurrencyFrame");
        }
        PosOverlay::closeAll(window);
        QTRY_VERIFY(!screen->controller()->settling());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(reachTap(window, QStringLiteral("settleModeFrame"), QStringLiteral("settleTile1")));
        shots.checkDialog(QStringLiteral("settle-debt"));
        // Option 0 leads to the confirmation, which is pictured and then closed without an answer.
        QVERIFY(reachTap(window, QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption0")));
        shots.checkDialog(QStringLiteral("settle-confirm"));
        PosOverlay::closeAll(window);
        QTRY_VERIFY(!screen->controller()->settling());
        screen->runAction(TableOrderToolbarAction::print);
        shots.checkDialog(QStringLiteral("receipt"));
        if (size == QSize(1366, 768))
            fitsWhole(QStringLiteral("receipt"), "receiptPrintFrame");
        PosOverlay::closeAll(window);
        // Waits for the printing action to finish, so that it is not still running when the rig is
        // destroyed at the end of the test.
        QTRY_VERIFY(!screen->controller()->busy());
        qInfo("%d faces", shots.faces());
        report(shots);
    }

    // The order screen's cart and toolbar as they open, in every language, at the tills' sizes and
    // at the terminal's own windows on the screens of such tills (800x560 on 800x600, 963x691 on
    // 1024x768, 1120x720 on 1280x800, 1120x691 on 1366x768): no caption cut, no control half shown beside the toolbar's
    // chevron, every control within reach, and outside the phone the cart's order buttons whole in
    // sight without scrolling, the lines giving way to them down to three whole lines.
    void orderCartAndToolbar_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QList<QSize> sizes = reachSizes;
        // Added to a copy, so the list shared with rows() keeps its five sizes. Each language gets
        // nine rows here.
        sizes << QSize(800, 560) << QSize(963, 691) << QSize(1120, 720) << QSize(1120, 691);
        for (PosLocale locale : PosLocales::all)
            for (const QSize &size : sizes)
                QTest::addRow("%s", qPrintable(reachRow(PosLocales::code(locale), size))) << locale << size;
    }
    // Looks only at the toolbar and the cart panel, so it gathers its misses in a list of its own
    // rather than through ReachShots, and reports them together at the end.
    void orderCartAndToolbar()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        TableOrderScreenRig rig;
        // Enough lines to scroll, a discount, the taxes and a long table note: the footer at its tallest.
        rig.seedTallestFooter();
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        QWidget *window = rig.window.get();
        auto *panel = window->findChild<TableOrderCartPanel *>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        // The lines arrive on later turns. Heights measured before that would be those of an empty
        // cart.
        QTRY_VERIFY(!panel->lineList()->cards().isEmpty());
        PosScreenshots::settle();
        const QString row = reachRow(PosLocales::code(locale), size);
        // Saved before the checks below, so a row that fails them still leaves its picture.
        QVERIFY(window->grab().toImage().save(
            QDir(PosScreenshots::directory()).filePath(QStringLiteral("reach-cart-toolbar-%1.png").arg(row))));

        QStringList misses = PosReach::halfShown(screen->toolbar());
        misses += PosCutText::cutCaptions(screen->toolbar());
        misses += PosCutText::cutCaptions(panel);
        TableOrderCartFooter *footer = panel->footer();
        // The footer shows all it holds while the lines have height to give beyond two whole lines,
        // and the grand total always.
        auto *upper = footer->findChild<QScrollArea *>(QStringLiteral("cartFooterUpper"));
        QVERIFY(upper);
        CartLineList *lines = panel->lineList();
        if (lines->height() > std::max(lines->minimumHeight(), lines->heightShowing(2)) && upper->verticalScrollBar()->maximum() > 0)
            misses << QStringLiteral("the footer scrolls %1 px while the lines are %2 high")
                          .arg(upper->verticalScrollBar()->maximum())
                          .arg(lines->height());
        const QList<QLabel *> amounts = footer->findChildren<QLabel *>(QStringLiteral("cartTotalAmount"));
        QVERIFY(!amounts.isEmpty());
        // The last label of this name is taken as the grand total, so the check rests on the order
        // in which the footer holds its amounts.
        QLabel *grand = amounts.last();
        // The whole label must lie inside the upper area's viewport, both measured in the window's
        // coordinates; a total cut by the viewport's edge is a miss too.
        if (!QRect(upper->viewport()->mapTo(window, QPoint()), upper->viewport()->size())
                          .contains(PosScreenshots::boxIn(grand, window)))
            misses << QStringLiteral("the grand total is scrolled out of sight");
        if (screen->body()->placement() != TableOrderBody::Placement::phone) {
            // Settle and send-to-kitchen must be among the buttons. Any others the footer shows
            // are held to the same check for being in sight.
            QList<TableOrderToolbarAction> shown = footer->buttonsShown();
            for (TableOrderToolbarAction action : {TableOrderToolbarAction::settle, TableOrderToolbarAction::sendKitchen})
                if (!shown.contains(action))
                    misses << QStringLiteral("the cart has no %1 button").arg(TableOrderToolbarActions::name(action));
            // In sight as the screen opens: a button that only scrolling brings up is missed. Beside
            // the menu the cart keeps three whole lines first; when the footer is then lower than
            // it, it scrolls as a whole and its buttons are reached by a finger (below), the
            // toolbar holding the same actions in sight.
            auto *footerScroll = panel->findChild<QScrollArea *>(QStringLiteral("cartFooterScroll"));
            QVERIFY(footerScroll);
            // A scrolling footer is accepted only beside the menu. In another placement this stays
            // false, so the buttons must be whole in sight even if the footer scrolls.
            const bool footerScrolls = screen->body()->placement() == TableOrderBody::Placement::sideBySide
                                       && footerScroll->verticalScrollBar()->maximum() > 0;
            if (footerScrolls) {
                const int whole = TableOrderScreenRig::wholeLinesInSight(lines);
                // A cart of two lines needs only two whole ones in sight, and one of nine needs
                // three.
                if (whole < std::min(3, int(lines->cards().size())))
                    misses << QStringLiteral("the footer scrolls with %1 whole lines in sight").arg(whole);
                // Empties the list the next loop runs over, so the buttons are not asked to be in
                // sight. They are still covered by the reach check of the panel further down.
                shown.clear();
            }
            for (TableOrderToolbarAction action : shown) {
                PosStyledButton *button = footer->button(action);
                const QRect box = PosScreenshots::boxIn(button, window);
                // Starts as the window and is cut down by the viewport of each scroll area around
                // the button. In a 1024x768 window, a viewport at (700, 400) of 324x300 leaves the
                // rows 400 to 699; a button 48 high starting at 680 reaches 727 and is a miss.
                QRect room = window->rect();
                for (QScrollArea *area : PosReach::holders(button))
                    room &= QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
                // A box within view can still lie under another widget, so the centre is probed as
                // well. A child of the button counts as the button; null means nothing is there to
                // tap.
                QWidget *hit = window->childAt(box.center());
                if (!room.contains(box) || !hit || (hit != button && !button->isAncestorOf(hit)))
                    misses << QStringLiteral("%1 at %2 not whole in sight (%3)")
                                  .arg(PosReach::describe(button), PosReach::boxText(box), PosReach::boxText(room));
            }
        }
        // Run for each placement, the phone's included, where the sight checks above are skipped.
        misses += PosReach::unreachable(screen->toolbar());
        misses += PosReach::unreachable(panel);
        misses += PosReach::withoutFingerScroll(screen->toolbar());
        misses += PosReach::withoutFingerScroll(panel);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }

    void tables_data() { rows(); }
    void tables()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // The rig's open() takes no locale, so the language must be set before the screen is
        // built.
        m_env->setLocale(reachLocale(language));
        TablesScreenRig rig;
        // Seeded before the screen opens: an order that is dispatched, one left open, an online
        // dine-in order and a settled one, so the overview has tables in different states to show.
        rig.f.openOrder(1, {{101, 2.0}, {401, 1.0}});
        rig.f.restaurant.dispatch(1, std::nullopt, rig.f.owner());
        rig.f.openOrder(3, {{101, 1.0}});
        rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 5, {{401, 2.0, std::nullopt}});
        rig.settledOrder(2);
        TablesOverviewScreen *screen = rig.open(rig.inputs(), size);
        QWidget *window = rig.window.get();
        ReachShots shots(window, QStringLiteral("reach-tables-") + reachRow(language, size));
        shots.check(QStringLiteral("overview"), window);

        screen->openShiftSummary();
        QTRY_VERIFY(!PosOverlay::openIn(screen).isEmpty());
        auto *summary = qobject_cast<ShiftTablesSummaryDialog *>(PosOverlay::openIn(screen).last()->content());
        QVERIFY(summary);
        // Checked only after loading, so the picture and the reach check see the finished summary
        // and not its waiting state.
        QTRY_VERIFY(!summary->isLoading());
        shots.checkDialog(QStringLiteral("summary"));
        PosOverlay::closeAll(window);
        // An overlay still closing would cover the floor plan and make its controls seem out of
        // reach in the editor's faces.
        QTRY_VERIFY(PosOverlay::openIn(window).isEmpty());

        screen->editor()->toggleEditor();
        rig.settle();
        shots.check(QStringLiteral("editor"), window);
        const PosFloorTableView first = screen->controller()->currentFloor().tables().value(0);
        // Moves the first table to the place it already has, so the editor goes through a move
        // while the plan keeps its layout. value(0) would give a default table rather than fail on
        // an empty floor.
        screen->editor()->moveTable(0, first.posX(), first.posY());
        rig.settle();
        shots.check(QStringLiteral("editor-table"), window);
        screen->editor()->closeEditor();
        qInfo("%d faces", shots.faces());
        report(shots);
    }

    void settings_data() { rows(); }
    void settings()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        SettingsScreenRig rig;
        m_env->setLocale(reachLocale(language));
        rig.bindRegister(1);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        QWidget *window = rig.window.get();
        ReachShots shots(window, QStringLiteral("reach-settings-") + reachRow(language, size));
        // The list gives the order of the visit as well as the face names. The names end up in
        // file names, so they must differ from each other. Categories stands last because the step
        // after the loop opens a category from that page.
        const QList<std::pair<PosSettingsNav, const char *>> pages = {
            {PosSettingsNav::reports, "reports"},           {PosSettingsNav::debts, "debts"},
            {PosSettingsNav::orderHistory, "history"},      {PosSettingsNav::stationSales, "station-sales"},
            {PosSettingsNav::kitchenVoids, "kitchen-voids"}, {PosSettingsNav::debtAccounts, "debt-accounts"},
            {PosSettingsNav::itemNotes, "item-notes"},      {PosSettingsNav::receiptLayout, "receipt-layout"},
            {PosSettingsNav::shiftTax, "shift-tax"},        {PosSettingsNav::printStations, "print-stations"},
            {PosSettingsNav::categories, "categories"}};
        // A page is drawn on a later turn and then loads what it shows, which is drawn on a later
        // turn again: waited for twice over.
        const auto idle = [&rig] {
            // A failed QVERIFY in this lambda ends only the wait: the row is marked as failed, yet
            // the page is still checked and pictured.
            for (int pass = 0; pass < 2; ++pass) {
                PosScreenshots::settle();
                QVERIFY(rig.waitIdle());
                // Polls the sections that load by themselves. A section that is null counts as
                // idle, so one wait serves all the pages. The pointers are fetched again at each
                // poll, since a page may be replaced while the wait runs.
                QVERIFY(QTest::qWaitFor([&rig] {
                    auto *notes = rig.screen->section<PosItemNotePresetsSection>();
                    auto *accounts = rig.screen->section<PosDebtAccountsSection>();
                    auto *history = rig.screen->section<PosAppOrdersHistorySection>();
                    auto *receipt = rig.screen->section<PosReceiptLayoutSection>();
                    if ((history && history->isLoading()) || (receipt && receipt->loading()))
                        return false;
                    // Hidden pickers are left out, so one that still loads off screen does not
                    // hold up the page in view.
                    for (PosPrinterPickerField *picker : rig.window->findChildren<PosPrinterPickerField *>())
                        if (picker->isVisible() && picker->isLoading())
                            return false;
                    return !rig.screen->printStore()->loading() && !(notes && notes->isLoading())
                           && !(accounts && accounts->isLoading());
                }));
            }
        };
        for (const auto &[nav, face] : pages) {
            runTask(screen->selectNav(nav));
            idle();
            shots.check(QString::fromLatin1(face), window);
        }
        // Relies on the categories page being the one in view, as it is after the loop, and waits
        // again because the opened category loads its own content.
        screen->openCategory(4);
        idle();
        shots.check(QStringLiteral("category-open"), window);
        qInfo("%d faces", shots.faces());
        report(shots);
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_REACH_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_REACH_SCREENSHOT_TEST(TestReachScreenshots)

#include "test_reach_screenshots.moc"
