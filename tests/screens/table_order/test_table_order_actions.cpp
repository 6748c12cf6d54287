// The order actions on the real table-order screen, driven with QTest clicks and keys against the
// stand-in over loopback (real PosApi, repositories and database file).
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_customer_display.h"
#include "screens/table_order/table_order_order_actions.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The text is looked up in the language current at the call. Data functions run after
// initTestCase, so their rows hold English texts, and a test that opens the screen in another
// language must call this after opening it.
QString actionsText(const char *key, const PosL10nParams &params = {})
{
    return posL10n().t(QString::fromLatin1(key), params);
}

// Taps the toolbar's control of the action.
void actionsTap(TableOrderScreenRig &rig, TableOrderToolbarAction action)
{
    // Checked first because a disabled or hidden button would swallow the click and the test would
    // fail later for a less obvious reason. The check returns from this helper alone; the calling
    // test runs on with the failure recorded.
    auto *button = rig.find<QAbstractButton>(QStringLiteral("toolbar.") + TableOrderToolbarActions::name(action));
    QVERIFY2(button && button->isVisible() && button->isEnabled(), "the control is not there to tap");
    QTest::mouseClick(button, Qt::LeftButton);
}

// Leaving the order means that the page stack shows the tables overview again. The wait keeps
// polling while there is no stack, and returns false after ten seconds.
bool actionsLeft(const TableOrderScreenRig &rig)
{
    return QTest::qWaitFor(
        [&rig] { return rig.stack && rig.stack->current()->objectName() == QStringLiteral("tablesOverview"); }, 10000);
}

// Dialogs appear after the action has started, sometimes after a request, so the window is
// searched again until one turns up. Returns null when ten seconds pass without it. The dialog
// belongs to the window and is not the caller's to delete.
template<typename T>
T *actionsWaitFor(TableOrderScreenRig &rig)
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = rig.window->findChild<T *>()) != nullptr; }, 10000);
    return found;
}

// The controller's announcements caught by the spy that named the part.
int actionsAnnounced(const QSignalSpy &changed, TableOrderScreenController::Part part)
{
    // Counts announcements, not parts: one that names several parts adds 1 if the wanted part is
    // among them, and one that names others adds nothing.
    int n = 0;
    for (const QList<QVariant> &args : changed)
        if (args.at(0).value<TableOrderScreenController::Parts>() & part)
            ++n;
    return n;
}

// Gives the table another label on the stand-in's floor plan.
void actionsRelabel(standin::Restaurant &restaurant, qint64 tableId, const QString &label)
{
    standin::Json floors = restaurant.floorPlan(std::nullopt)["floors"];
    for (standin::Json &floor : floors)
        for (standin::Json &table : floor["tables"])
            if (table["id"] == tableId)
                table["label"] = label.toStdString();
    restaurant.saveFloorPlan(floors);
}

// Reads the screen's own state and not the server's, so a test can see lines marked as sent before
// the answer arrives. The cast to int is for QCOMPARE, which wants the same type on both sides.
int actionsPendingLines(const TableOrderScreen *screen)
{
    return int(screen->controller()->orderState().kitchenPendingLineCount());
}

} // namespace

class TestTableOrderActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment for the whole class, in English, which is also the language of the expected
    // texts in the data tables.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // Kitchen dispatch.

    void dispatchMessage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("printed"); // -1: as the stand-in counts
        QTest::addColumn<QStringList>("rights"); // empty: the owner
        QTest::addColumn<QString>("message");
        const QStringList owner;
        // The count in the message is the one the server reports as printed, not the number of
        // lines that were pending.
        QTest::newRow("printed 3 of 5 pending says 3")
            << 5 << false << 3 << owner << actionsText("order.kitchenSentCount", {{QStringLiteral("n"), 3}});
        // A reported count of 0 falls back to the lines that were pending, so the message says 2
        // rather than 0.
        QTest::newRow("printed 0 after 2 pending says 2")
            << 2 << false << 0 << owner << actionsText("order.kitchenSentCount", {{QStringLiteral("n"), 2}});
        // The lines were seeded as already sent. The request goes out all the same, since the test
        // expects one POST in this row too; only the message differs.
        QTest::newRow("nothing pending") << 2 << true << -1 << owner << actionsText("order.noNewKitchenItems");
        // The right to print decides the wording alone: this row says queued and the next says
        // sent, both with 4 lines and one request.
        QTest::newRow("waiter without print rights queues")
            << 4 << false << -1 << QStringList{QStringLiteral("pos.tables")}
            << actionsText("order.kitchenQueuedCount", {{QStringLiteral("n"), 4}});
        QTest::newRow("kitchen printing right sends")
            << 4 << false << -1 << QStringList{QStringLiteral("pos.print.kitchen")}
            << actionsText("order.kitchenSentCount", {{QStringLiteral("n"), 4}});
    }
    void dispatchMessage()
    {
        QFETCH(int, lines);
        QFETCH(bool, sent);
        QFETCH(int, printed);
        QFETCH(QStringList, rights);
        QFETCH(QString, message);
        TableOrderScreenRig rig;
        rig.seedOrder(lines, sent);
        if (printed >= 0)
            rig.f.restaurant.setDispatchPrintedCount(printed);
        TableOrderScreenRig::Open how;
        if (!rights.isEmpty())
            how.perms = TableOrderScreenRig::staff(rights);
        TableOrderScreen *screen = rig.open(how);
        // Opening the screen makes requests of its own; clearing them makes the counts below those
        // of the tap.
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        QTRY_COMPARE(rig.snackText(), message);
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/dispatch"))).size(), 1);
        // The lines no longer count as pending in any row, the one whose lines wait in the print
        // queue included.
        QCOMPARE(actionsPendingLines(screen), 0);
        QVERIFY(!screen->controller()->dispatching());
    }

    // A kitchen send that must wait for the server says so in words. An order begun here while
    // the server is out of reach has no number yet and cannot reach the kitchen before the server
    // has it: its lines stay to be sent. An order the server has waits in the queue, shown as sent.
    void kitchenSendThatWaitsForTheServerSaysSo_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("order begun offline") << false;
        QTest::newRow("order on the server") << true;
    }
    void kitchenSendThatWaitsForTheServerSaysSo()
    {
        QFETCH(bool, onServer);
        TableOrderScreenRig rig;
        // Without a seeded order the table starts empty, and the offline branch below begins the
        // order on the screen itself.
        if (onServer)
            rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        // The server goes away only after the screen has opened, so the screen already holds an
        // order that the server knows.
        if (onServer) {
            rig.f.takeNetworkDown();
            rig.f.takeServerDown();
        } else {
            QVERIFY(rig.addKebabAndFalafelOffline());
        }
        // Beginning an order offline may already have put work in the queue, so the checks compare
        // with the length before the tap instead of with zero.
        const int queued = int(runTask(rig.f.ServicesFixture::store->loadPending()).size());
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        if (onServer) {
            // The server knows this order, so the send can be replayed later: exactly one entry
            // joins the queue and both lines show as sent.
            QTRY_COMPARE(rig.snackText(), actionsText("order.kitchenQueuedForServer"));
            QCOMPARE(actionsPendingLines(screen), 0);
            QCOMPARE(runTask(rig.f.ServicesFixture::store->loadPending()).size(), queued + 1);
        } else {
            // Nothing is queued here: the two lines stay pending so that a later send can take
            // them, and the queue keeps the length it had.
            QTRY_COMPARE(rig.snackText(), actionsText("order.kitchenWaitsForServer"));
            QCOMPARE(actionsPendingLines(screen), 2);
            QCOMPARE(runTask(rig.f.ServicesFixture::store->loadPending()).size(), queued);
        }
        QTRY_VERIFY(!screen->controller()->dispatching());
    }

    void dispatchRefusedRestoresTheLines()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        QCOMPARE(actionsPendingLines(screen), 2);
        // A 422 with a message is a refusal by the server, not a lost connection, so the lines
        // must come back instead of waiting in the queue.
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/dispatch")),
                              standin::Response::json(standin::Json{{"message", "Kitchen <b>closed</b>"}}, 422));
        // Attached after opening, so that the announcements made while the screen loads are not in
        // the count.
        QSignalSpy changed(screen->controller(), &TableOrderScreenController::changed);
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        // Shown as sent at once, before the answer.
        QCOMPARE(actionsPendingLines(screen), 0);
        // The tags must appear as typed characters. The message comes from the server, and the
        // plain-text check at the end looks over the whole window for the same rule.
        QTRY_COMPARE(rig.snackText(), QStringLiteral("Kitchen <b>closed</b>"));
        QCOMPARE(actionsPendingLines(screen), 2);
        QVERIFY(rig.waitShown());
        // One announcement when the lines are marked as sent (2 pending to 0) and one when the
        // refusal restores them (0 to 2). More would mean needless redrawing, fewer a screen that
        // shows an old state.
        QCOMPARE(actionsAnnounced(changed, TableOrderScreenController::Part::orderPresence), 2);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // The second tap lands while the first send is still under way. The control stays enabled
    // meanwhile, since actionsTap insists on that, so it is the action that drops the second tap
    // and not the button.
    void dispatchDoubleTapSendsOnce()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2, false);
        rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        QTRY_COMPARE(rig.snackText(), actionsText("order.kitchenSentCount", {{QStringLiteral("n"), 2}}));
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/dispatch"))).size(), 1);
    }

    // Sent again before the kitchen printed the tickets: nothing new goes, and the message says so
    // instead of counting the lines already sent.
    void sendingAgainWithNothingNewSaysSo()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        QTRY_COMPARE(rig.snackText(), actionsText("order.kitchenSentCount", {{QStringLiteral("n"), 2}}));
        // A tap during the first send would be dropped, as the double tap test shows, so the
        // second one has to wait until dispatching has ended.
        QTRY_VERIFY(!screen->controller()->dispatching());
        // Having tickets at all gives the last comparison its meaning: the second send must leave
        // this number as it is.
        const int tickets = rig.f.restaurant.queuedPrintJobCount();
        QVERIFY(tickets > 0);
        actionsTap(rig, TableOrderToolbarAction::sendKitchen);
        QTRY_COMPARE(rig.snackText(), actionsText("order.noNewKitchenItems"));
        // The second tap does send a request; the server's answer is that nothing new went out. So
        // there are 2 requests but still one set of tickets.
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/dispatch"))).size(), 2);
        QCOMPARE(rig.f.restaurant.queuedPrintJobCount(), tickets);
    }

    // Busy and line busy are separate flags on the controller, and either one alone must hold back
    // a dispatch.
    void dispatchIgnoredWhileBusy_data()
    {
        QTest::addColumn<bool>("lineBusy");
        QTest::newRow("busy") << false;
        QTest::newRow("line busy") << true;
    }
    void dispatchIgnoredWhileBusy()
    {
        QFETCH(bool, lineBusy);
        TableOrderScreenRig rig;
        rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        if (lineBusy)
            screen->controller()->setLineBusy(true);
        else
            screen->controller()->setBusy(true);
        // Called directly instead of tapped, so that the action's own check is tested whatever the
        // toolbar does with its button. The task has finished on return, so the checks below need
        // no waiting.
        runTask(screen->orderActions()->dispatchTable());
        QCOMPARE(actionsPendingLines(screen), 2);
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/dispatch"))).isEmpty());
        // An ignored dispatch stays silent: no message, no request, and both lines still pending.
        QCOMPARE(rig.snackText(), QString());
    }

    // Cancel.

    void cancelAsksReasonAndLeaves_data()
    {
        // The count column is the text of the dialog's item label; it is empty when there is no
        // order.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("count");
        QTest::newRow("3 lines") << 3 << actionsText("order.cancelTableItems", {{QStringLiteral("n"), 3}});
        // Without an order the table is released all the same.
        QTest::newRow("no order") << 0 << QString();
    }
    void cancelAsksReasonAndLeaves()
    {
        QFETCH(int, lines);
        QFETCH(QString, count);
        TableOrderScreenRig rig;
        if (lines > 0)
            rig.seedOrder(lines);
        rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::cancel);
        auto *dialog = actionsWaitFor<TableReleaseDialog>(rig);
        QVERIFY(dialog);
        // The dialog has no item label when there is nothing to count, and a null pointer is read
        // here as the empty text of that row.
        QCOMPARE(dialog->itemsLabel() ? dialog->itemsLabel()->text() : QString(), count);
        // The spaces at both ends are there to be trimmed: the request below must carry "guest
        // left".
        QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("  guest left  "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(actionsLeft(rig));
        const auto release = rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release")));
        QCOMPARE(release.size(), 1);
        // A missing reason reads as an empty string, so it fails this comparison instead of
        // throwing.
        QCOMPARE(QString::fromStdString(release.first().json().value("reason", std::string())), QStringLiteral("guest left"));
        // The server must hold no order for the table afterwards, in the row that never had one as
        // well.
        QVERIFY(rig.f.serverOrder(TableOrderScreenRig::tableId).is_null());
    }

    void cancelRefusedKeepsTheScreen()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release")),
                              standin::Response::json(standin::Json{{"message", "Order is locked"}}, 409), 1);
        // Watches the busy flag from before the tap, so that both its rise and its fall are
        // caught.
        QSignalSpy busy(screen->controller(), &TableOrderScreenController::busyChanged);
        actionsTap(rig, TableOrderToolbarAction::cancel);
        auto *dialog = actionsWaitFor<TableReleaseDialog>(rig);
        QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("mistake"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), QStringLiteral("Order is locked"));
        // The message may show before the flag falls, so the end of the action is awaited before
        // the signals are counted: one for going busy and one for coming back.
        QTRY_VERIFY(!screen->controller()->busy());
        QCOMPARE(busy.size(), 2);
        // After a refusal the cashier stays on the order and can try again; only a release that
        // succeeds leads back to the overview.
        QCOMPARE(rig.stack->current(), screen);
        // Nothing is sent again.
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release"))).size(), 1);
    }

    // Going back must leave no trace: no release request, no busy flag left behind, and both lines
    // still on the order.
    void cancelDismissedDoesNothing()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::cancel);
        auto *dialog = actionsWaitFor<TableReleaseDialog>(rig);
        QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
        // The dialog goes away in a later turn of the event loop, so its absence is awaited before
        // the other checks.
        QTRY_VERIFY(!rig.window->findChild<TableReleaseDialog *>());
        QVERIFY(!screen->controller()->busy());
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release"))).isEmpty());
        QCOMPARE(screen->controller()->orderState().state()->lines().size(), 2);
    }

    // Free order and guests.

    void hospitalityMessages()
    {
        // The same control turns the free order on and off again, and each direction has its own
        // message. The state is awaited after the first tap because the second one toggles
        // whatever the controller holds by then.
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        actionsTap(rig, TableOrderToolbarAction::hospitality);
        QTRY_COMPARE(rig.snackText(), actionsText("order.hospitalityRestaurant"));
        QTRY_VERIFY(screen->controller()->isHospitality());
        actionsTap(rig, TableOrderToolbarAction::hospitality);
        QTRY_COMPARE(rig.snackText(), actionsText("order.hospitalityCancelled"));
        QVERIFY(!screen->controller()->isHospitality());
    }

    void guestCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sent");
        // 0 and 100 are refused before anything is sent, while 4 goes out as one PATCH.
        QTest::newRow("0 refused") << 0 << false;
        QTest::newRow("100 refused") << 100 << false;
        QTest::newRow("4 sent") << 4 << true;
    }
    void guestCounts()
    {
        QFETCH(int, count);
        QFETCH(bool, sent);
        TableOrderScreenRig rig;
        // Seeded with 3 guests, a number none of the rows asks for, so a refused count (still 3)
        // can be told from an accepted one (4).
        rig.seedOrder(2, true, 3);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        // Called directly, because the plus control moves the count by one and could not ask for 0
        // or 100 here.
        runTask(screen->orderActions()->setGuestCount(count));
        const auto patches = rig.requestsTo(QStringLiteral("PATCH"), TableOrderScreenRig::tablePath(QStringLiteral("/order")));
        QCOMPARE(patches.size(), sent ? 1 : 0);
        QCOMPARE(screen->controller()->guestCount(), sent ? count : 3);
        // A refusal must say something; the wording itself is left open.
        if (!sent)
            QVERIFY(!rig.snackText().isEmpty());
    }

    void guestsPlusFromTheToolbar()
    {
        TableOrderScreenRig rig;
        // Two guests are seeded, so one step up must give 3.
        rig.seedOrder(1, true, 2);
        TableOrderScreen *screen = rig.open();
        screen->runAction(TableOrderToolbarAction::guestsPlus);
        QTRY_COMPARE(screen->controller()->guestCount(), 3);
    }

    // Drawer.

    void drawerOpens_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("opens") << false;
        QTest::newRow("fails") << true;
    }
    void drawerOpens()
    {
        QFETCH(bool, fails);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        rig.f.services->failDrawer = fails;
        QSignalSpy busy(screen->controller(), &TableOrderScreenController::busyChanged);
        actionsTap(rig, TableOrderToolbarAction::drawer);
        // A failure shows the service's own words; success shows the app's translated text.
        QTRY_COMPARE(rig.snackText(),
                     fails ? QStringLiteral("No cashier printer is set up") : actionsText("order.drawerOpened"));
        // The drawer makes the screen busy and frees it again on failure too, which gives two
        // signals in both rows.
        QTRY_COMPARE(busy.size(), 2);
        QVERIFY(!screen->controller()->busy());
        // The counter rises only for a drawer that did open, so the failing row leaves it at 0.
        QCOMPARE(rig.f.services->drawerOpens, fails ? 0 : 1);
    }

    // The quiet way of opening the drawer still tries to open it, but shows neither success nor
    // failure and never blocks the screen. The test passes true for it; openCashDrawer without an
    // argument is the spoken way.
    void quietDrawerNeverBusyNorShown_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("opens") << false;
        QTest::newRow("fails") << true;
    }
    void quietDrawerNeverBusyNorShown()
    {
        QFETCH(bool, fails);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        rig.f.services->failDrawer = fails;
        QSignalSpy busy(screen->controller(), &TableOrderScreenController::busyChanged);
        runTask(screen->orderActions()->openCashDrawer(true));
        QCOMPARE(rig.f.services->drawerOpens, fails ? 0 : 1);
        // Even a rise and fall within the call would leave signals in the spy, so this catches a
        // busy flag that is already down again.
        QVERIFY(busy.isEmpty());
        QCOMPARE(rig.snackText(), QString());
    }

    // Every gated action checks the right itself: called without it, nothing is sent or opened.
    void gatedActionsWithoutTheRight_data()
    {
        // The action travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("action");
        QTest::newRow("cancel") << int(TableOrderToolbarAction::cancel);
        QTest::newRow("hospitality") << int(TableOrderToolbarAction::hospitality);
        QTest::newRow("partial print") << int(TableOrderToolbarAction::partialPrint);
        QTest::newRow("discount") << int(TableOrderToolbarAction::discount);
        QTest::newRow("transfer") << int(TableOrderToolbarAction::transfer);
        QTest::newRow("drawer") << int(TableOrderToolbarAction::drawer);
    }
    void gatedActionsWithoutTheRight()
    {
        QFETCH(int, action);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreenRig::Open how;
        // These two rights are enough to work at a table and settle it, but include none that the
        // listed actions ask for.
        how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.tables"), QStringLiteral("pos.tables.settle")});
        TableOrderScreen *screen = rig.open(how);
        rig.forgetRequests();
        // The methods are called past the toolbar, so each must find the missing right by itself.
        // A new row in the table needs a case here, or the default fails it.
        switch (TableOrderToolbarAction(action)) {
        case TableOrderToolbarAction::cancel: runTask(screen->orderActions()->cancelTable()); break;
        case TableOrderToolbarAction::hospitality: runTask(screen->orderActions()->toggleHospitality(true)); break;
        case TableOrderToolbarAction::partialPrint: screen->orderActions()->togglePartialPrintMode(); break;
        case TableOrderToolbarAction::discount: runTask(screen->orderActions()->applyDiscount()); break;
        case TableOrderToolbarAction::transfer: runTask(screen->orderActions()->transferLines()); break;
        case TableOrderToolbarAction::drawer: runTask(screen->orderActions()->openCashDrawer()); break;
        default: QFAIL("not a gated action");
        }
        // The log was cleared after opening, so it must be empty altogether, which also rules out
        // reads such as the floor plan for a transfer.
        QVERIFY(rig.f.server.requests().isEmpty());
        QVERIFY(PosOverlay::openIn(rig.window.get()).isEmpty());
        QVERIFY(!screen->controller()->partialPrintMode());
        QCOMPARE(rig.f.services->drawerOpens, 0);
    }

    void partialPrintToggles()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        QSignalSpy changed(screen->controller(), &TableOrderScreenController::changed);
        actionsTap(rig, TableOrderToolbarAction::partialPrint);
        QVERIFY(screen->controller()->partialPrintMode());
        QVERIFY(rig.waitShown());
        // Turning the mode on redraws the cart once. The count is taken after the screen has shown
        // the change.
        QCOMPARE(actionsAnnounced(changed, TableOrderScreenController::Part::cart), 1);
        // A line is marked for printing by hand. Leaving the mode must clear such marks, or the
        // next partial print would start with lines chosen earlier.
        screen->flow()->session()->printLineIds.insert(1);
        actionsTap(rig, TableOrderToolbarAction::partialPrint);
        QVERIFY(!screen->controller()->partialPrintMode());
        QVERIFY(screen->flow()->session()->printLineIds.isEmpty());
    }

    // Discount.

    void discountOnTheScreen_data()
    {
        QTest::addColumn<bool>("fixedChip");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        // An empty value and a value below zero both mean removing the discount, and that is a
        // request as well. The limit of 100 holds for percent only: 150 is sent as a fixed amount,
        // but as a percentage it is stopped before any request.
        QTest::newRow("10 percent") << false << "10" << actionsText("order.discountApplied") << 1;
        QTest::newRow("empty removes") << false << "" << actionsText("order.discountRemoved") << 1;
        QTest::newRow("-5 removes") << false << "-5" << actionsText("order.discountRemoved") << 1;
        QTest::newRow("150 fixed sent") << true << "150" << actionsText("order.discountApplied") << 1;
        // The last text is a marker and not what the screen shows; the test treats a message that
        // starts with "discount." as a refusal.
        QTest::newRow("150 percent refused") << false << "150" << QString("discount.percent_max") << 0;
    }
    void discountOnTheScreen()
    {
        QFETCH(bool, fixedChip);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, requests);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::discount);
        auto *dialog = actionsWaitFor<DiscountDialog>(rig);
        QVERIFY(dialog);
        if (fixedChip)
            QTest::mouseClick(dialog->fixedChip(), Qt::LeftButton);
        QTest::keyClicks(dialog->valueField(), typed);
        // Attached once the dialog is open, so the two signals expected below come from applying
        // the value and not from opening the dialog.
        QSignalSpy busy(screen->controller(), &TableOrderScreenController::busyChanged);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        // For a refusal, some message other than the success text is enough; the exact words are
        // not compared.
        if (message.startsWith(QLatin1String("discount.")))
            QTRY_VERIFY(!rig.snackText().isEmpty() && rig.snackText() != actionsText("order.discountApplied"));
        else
            QTRY_COMPARE(rig.snackText(), message);
        // Two signals are expected in the refused row too, so the flag must fall again even though
        // nothing was sent.
        QTRY_COMPARE(busy.size(), 2);
        const auto sent = rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/discount")));
        QCOMPARE(sent.size(), requests);
        // Removals carry no type worth comparing, so the body is read only where a discount was
        // applied. The chip decides between fixed and percent, and percent is what the dialog
        // starts with.
        if (requests == 1 && message == actionsText("order.discountApplied")) {
            const standin::Json body = sent.first().json();
            QCOMPARE(QString::fromStdString(body.value("discount_type", std::string())),
                     fixedChip ? QStringLiteral("fixed") : QStringLiteral("percent"));
        }
    }

    // The flags can change while the dialog is open, so the action has to look at them again once
    // a value is confirmed. The dialog still closes, but nothing is sent or shown.
    void discountDroppedWhenAnotherActionStarted_data()
    {
        QTest::addColumn<bool>("settling");
        QTest::newRow("busy") << false;
        QTest::newRow("settling") << true;
    }
    void discountDroppedWhenAnotherActionStarted()
    {
        QFETCH(bool, settling);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        actionsTap(rig, TableOrderToolbarAction::discount);
        auto *dialog = actionsWaitFor<DiscountDialog>(rig);
        QTest::keyClicks(dialog->valueField(), QStringLiteral("10"));
        // Set after the value is typed and before it is applied, as if another action had started
        // behind the dialog.
        if (settling)
            screen->controller()->setSettling(true);
        else
            screen->controller()->setBusy(true);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.window->findChild<DiscountDialog *>());
        // One more turn of the event loop, so that a request started by the closing dialog would
        // be in the log before it is read.
        QTest::qWait(0);
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/discount"))).isEmpty());
        QCOMPARE(rig.snackText(), QString());
    }

    // One screen: the display cannot open and the control says so.
    void customerDisplayUnavailableOnOneScreen()
    {
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.marketCounter = true;
        TableOrderScreen *screen = rig.open(how);
        // A precondition of the test: with a second screen the display could open and the message
        // below would not come.
        QCOMPARE(QGuiApplication::screens().size(), 1);
        actionsTap(rig, TableOrderToolbarAction::customerDisplay);
        QTRY_COMPARE(rig.snackText(), actionsText("order.customerDisplayUnavailable"));
        // The display stays bound to the screen even though it could not be opened.
        QVERIFY(screen->customerDisplay()->bound());
    }

    // Two taps on an action that fetches before it shows anything (the settings, the floor plan):
    // one dialog. Once the first has ended, a tap starts the action again.
    void aSecondTapWhileStartingIsIgnored_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("print") << int(TableOrderToolbarAction::print);
        QTest::newRow("transfer") << int(TableOrderToolbarAction::transfer);
    }

    void aSecondTapWhileStartingIsIgnored()
    {
        QFETCH(int, action);
        const auto a = TableOrderToolbarAction(action);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        // Runs the action as the toolbar would, without a mouse click, so an overlay lying over
        // the button cannot get in the way.
        const auto tap = [&] { screen->runAction(a); };
        tap();
        // No event is handled between the two calls, so the second comes before the first has
        // anything to show.
        tap();
        QTRY_COMPARE_WITH_TIMEOUT(PosOverlay::openIn(rig.window.get()).size(), 1, 10000);
        // A second dialog could arrive late, after its own fetch. These extra rounds give it the
        // chance before the count is checked again.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 1);
        PosOverlay::closeAll(rig.window.get());
        // Closing the overlay does not end the action at once. The mark must be gone before the
        // next tap, or that tap would be ignored like the second one.
        QTRY_VERIFY(!screen->controller()->actionUnderWay(a));
        tap();
        QTRY_COMPARE_WITH_TIMEOUT(PosOverlay::openIn(rig.window.get()).size(), 1, 10000);
        PosOverlay::closeAll(rig.window.get());
        // Awaited here as well, so that the action does not run on into a rig that is being
        // destroyed.
        QTRY_VERIFY(!screen->controller()->actionUnderWay(a));
    }

    // Transfer.

    void transferAllLinesClosesTheScreen()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        rig.open();
        actionsTap(rig, TableOrderToolbarAction::transfer);
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        QVERIFY(picker);
        TransferTableTile *target = nullptr;
        for (TransferTableTile *tile : picker->visibleTiles()) {
            // A table must not be offered as the target of its own transfer. The ids in the picker
            // are strings, hence the conversion.
            QVERIFY(tile->table().id() != QString::number(TableOrderScreenRig::tableId));
            if (tile->table().label() == QLatin1String("5"))
                target = tile;
        }
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(actionsLeft(rig));
        // Both lines are now on table 5 and the old table has no order left, which is why the
        // screen closes by itself.
        QCOMPARE(rig.f.serverLines(5).size(), 2);
        QVERIFY(rig.f.serverOrder(TableOrderScreenRig::tableId).is_null());
    }

    void transferOneLineKeepsTheScreen()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(3);
        TableOrderScreen *screen = rig.open();
        const qint64 first = screen->controller()->orderState().state()->lines().first().id();
        // The list names the lines to move; without one the whole order moves. The task is held
        // here because it waits for the picker, and is finished only after a table has been
        // chosen.
        auto run = screen->orderActions()->transferLines(QList<qint64>{first});
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        // choose() takes the table's id as a string and stands for a tap on its tile.
        picker->choose(QStringLiteral("5"));
        runTask(std::move(run));
        QCOMPARE(rig.snackText(), actionsText("order.transferred", {{QStringLiteral("label"), QStringLiteral("5")}}));
        QCOMPARE(rig.stack->current(), screen);
        QCOMPARE(screen->controller()->orderState().state()->lines().size(), 2);
        QCOMPARE(rig.f.serverLines(5).size(), 1);
        QVERIFY(!screen->controller()->busy());
    }

    // The moved message says "table" once, whatever label the server's answer gives the table, or
    // the floor plan when the answer stalled and the table was read back.
    void transferMessageNamesTheTableOnce_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<PosLocale>("locale");
        // A bare number and three labels that already contain a word for table, in Arabic, English
        // and Turkish. Each is tried in both screen languages, answered and stalled, which gives 4
        // x 2 x 2 = 16 rows.
        const QStringList labels{QStringLiteral("5"), QStringLiteral("طاولة 5"), QStringLiteral("Table 5"),
                                 QStringLiteral("Masa 5")};
        for (const QString &label : labels)
            for (const bool stall : {false, true})
                for (const PosLocale locale : {PosLocale::en, PosLocale::ar})
                    QTest::addRow("%s, %s, %s", qPrintable(label), stall ? "stalled" : "answered",
                                  qPrintable(PosLocales::code(locale)))
                        << label << stall << locale;
    }
    void transferMessageNamesTheTableOnce()
    {
        QFETCH(QString, label);
        QFETCH(bool, stall);
        QFETCH(PosLocale, locale);
        TableOrderScreenRig rig;
        actionsRelabel(rig.f.restaurant, 5, label);
        // A short limit for each attempt, so that the stalled rows give up after 300 ms instead of
        // holding up the run.
        rig.f.api->client->setAttemptTimeout(std::chrono::milliseconds(300));
        rig.seedOrder(2);
        TableOrderScreenRig::Open how;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        const QString transfer = TableOrderScreenRig::tablePath(QStringLiteral("/transfer"));
        // The client sees the start of an answer and then nothing, so it cannot tell from the
        // response whether the lines moved and has to read the table back.
        if (stall)
            rig.f.server.setFault(QStringLiteral("POST"), transfer, standin::Response::statusLineThenStall(), 1);
        auto run = screen->orderActions()->transferLines();
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        QVERIFY(picker);
        picker->choose(QStringLiteral("5"));
        runTask(std::move(run));
        // Whatever the label, the number alone goes into the message: "Table 5" must come out as
        // "5", since the message supplies the word itself. The text is looked up after opening, in
        // the row's language.
        QCOMPARE(rig.snackText(), actionsText("order.transferred", {{QStringLiteral("label"), QStringLiteral("5")}}));
        // A stalled transfer must not be posted again, as the first attempt may already have moved
        // the lines. Table 5 holds both of them in the stalled rows too.
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), transfer).size(), 1);
        QCOMPARE(rig.f.serverLines(5).size(), 2);
    }

    // The note tile's editor: a changed note is saved once and the tile follows; an unchanged one
    // (also with only spaces around it) sends nothing.
    void tableNoteEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("patches");
        QTest::addColumn<QString>("tile");
        // The typed text starts with a space because it is added directly behind the note that is
        // already there.
        QTest::newRow("changed") << QStringLiteral(" and a high chair") << 1 << QStringLiteral("window seat and a high chair");
        QTest::newRow("unchanged") << QStringLiteral("  ") << 0 << QStringLiteral("window seat");
    }
    void tableNoteEditor()
    {
        QFETCH(QString, typed);
        QFETCH(int, patches);
        QFETCH(QString, tile);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        // The note is put on the server's order before the screen opens, so the editor has
        // something to start from.
        rig.f.restaurant.updateOrder(TableOrderScreenRig::tableId, std::nullopt, QStringLiteral("window seat"),
                                     std::nullopt);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        // Stands for a tap on the note tile; the screen's own handler opens the editor.
        emit screen->tableNoteEditorRequested();
        auto *dialog = actionsWaitFor<TableNoteDialog>(rig);
        QVERIFY(dialog);
        QCOMPARE(dialog->noteField()->text(), QStringLiteral("window seat"));
        // The editor takes the focus by itself shortly after opening. Typing waits for that, and
        // the End key then puts the cursor behind the old text, so the new text is added and
        // replaces nothing.
        QTRY_VERIFY(dialog->noteField()->editor()->hasFocus());
        QTest::keyClick(dialog->noteField()->editor(), Qt::Key_End);
        QTest::keyClicks(dialog->noteField()->editor(), typed);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Only a changed note is confirmed with a message, so the unchanged row has none to wait
        // for.
        if (patches)
            QTRY_COMPARE(rig.snackText(), actionsText("order.tableNoteSaved"));
        QTRY_VERIFY(!rig.window->findChild<TableNoteDialog *>());
        QTRY_VERIFY(!screen->controller()->busy());
        QCOMPARE(rig.requestsTo(QStringLiteral("PATCH"), TableOrderScreenRig::tablePath(QStringLiteral("/order"))).size(),
                 patches);
        // The tile and the order state are compared separately, as both must follow the saved
        // note.
        QCOMPARE(screen->controller()->tableNote()->text().trimmed(), tile);
        QCOMPARE(screen->controller()->orderState().state()->notes().trimmed(), tile);
    }

    // A line card's transfer button moves that line only.
    void lineTransferButtonMovesItsLine()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(3);
        TableOrderScreen *screen = rig.open();
        const qint64 first = screen->controller()->orderState().state()->lines().first().id();
        // The signal carries the ids to move. The screen starts the transfer itself, so there is
        // no task to run to its end and the results are awaited instead.
        emit screen->lineTransferRequested({first});
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        QVERIFY(picker);
        picker->choose(QStringLiteral("5"));
        QTRY_COMPARE(rig.f.serverLines(5).size(), 1);
        QTRY_COMPARE(screen->controller()->orderState().state()->lines().size(), 2);
        // The transfer still writes its local copy after the lines show; the rig must outlive it.
        QTRY_VERIFY(!screen->controller()->busy());
    }

    void transferRefusedMovesNothing()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        // The server refuses the move, so its message is shown and both sides stay as they were:
        // two lines on this table and no order on table 5.
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/transfer")),
                              standin::Response::json(standin::Json{{"message", "Target table is closed"}}, 422));
        auto run = screen->orderActions()->transferLines();
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        picker->choose(QStringLiteral("5"));
        runTask(std::move(run));
        QCOMPARE(rig.snackText(), QStringLiteral("Target table is closed"));
        QCOMPARE(rig.stack->current(), screen);
        QCOMPARE(rig.f.serverLines(TableOrderScreenRig::tableId).size(), 2);
        QVERIFY(rig.f.serverOrder(5).is_null());
        QVERIFY(!screen->controller()->busy());
    }

    void transferPickerOverTheGeneratedPlan()
    {
        TableOrderScreenRig rig;
        // Returns the id of a table that is alone on its floor. The order is seeded on that table,
        // so the picker leaves it out and its floor ends up with nothing to offer.
        const qint64 lone = rig.f.restaurant.seedTransferFloorPlan();
        rig.seedOrder(1, true, 1, lone);
        TableOrderScreenRig::Open how;
        how.table = lone;
        how.label = QStringLiteral("V1");
        TableOrderScreen *screen = rig.open(how);
        auto run = screen->orderActions()->transferLines();
        auto *picker = actionsWaitFor<TransferTablePickerDialog>(rig);
        QVERIFY(picker);
        const QStringList sections = picker->visibleSectionTitles();
        // The blank floor under the default name; the floor holding only this table is absent.
        QVERIFY(sections.contains(actionsText("order.transferDineDefault")));
        QVERIFY(!sections.contains(QStringLiteral("VIP")));
        QVERIFY(sections.contains(actionsText("delivery.title")));
        // The number follows from the generated plan without the table being moved from, so a
        // change to that plan has to change it here.
        QCOMPARE(picker->visibleTiles().size(), 203);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        // Closing the picker without a choice ends the transfer. The task can then finish, and the
        // screen must not be left busy.
        PosOverlay::closeAll(rig.window.get());
        runTask(std::move(run));
        QVERIFY(!screen->controller()->busy());
    }
};

POS_TEST(TestTableOrderActions)
#include "test_table_order_actions.moc"
