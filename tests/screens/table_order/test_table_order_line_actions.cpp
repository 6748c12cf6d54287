// The cart's line actions on the screen against the stand-in over loopback: each one driven from
// its card control and its dialog, and checked in the stand-in's request record.
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "screens/table_order/line_note_prompt.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/void_line_dialog.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "util/pos_currency_display.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/widget_test_env.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The text is looked up when called, so the expected string is in whatever locale is active at
// that moment; the tests compare against keys instead of hard-coded wording.
QString lineActionText(const char *key, const PosL10nParams &params = {})
{
    return posL10n().t(QString::fromLatin1(key), params);
}

// One line on the rig's table as the kitchen knows it: `sent` of it dispatched, the rest pending.
qint64 seedActionLine(TableOrderScreenRig &rig, qint64 item, double qty, double sent, const QString &notes = QString())
{
    // The order of steps makes the split. For qty 3 and sent 2, the order opens with 2, those are
    // dispatched, and the update to 3 leaves 1 pending. With sent 0 the line opens at its full
    // quantity and nothing is dispatched.
    standin::Restaurant &r = rig.f.restaurant;
    const qint64 table = TableOrderScreenRig::tableId;
    const qint64 orderId = rig.f.openOrder(table, {{item, sent > 0 ? sent : qty}});
    const Json order = rig.f.serverOrder(table);
    // The new line is taken to be the last in the order. Tests that seed two lines on the same
    // table depend on this to get the right id from each call.
    const qint64 lineId = order["items"].back()["id"].get<qint64>();
    if (sent > 0)
        r.dispatch(table, orderId, rig.f.owner());
    // Raising has to follow the dispatch, otherwise the extra portion would go to the kitchen too.
    // An unsent line needs no update because it already opened at qty.
    if (qty > sent && sent > 0)
        r.updateLine(table, lineId, qty, std::nullopt);
    if (!notes.isEmpty())
        r.updateLine(table, lineId, std::nullopt, notes);
    return lineId;
}

QString linePath(qint64 lineId, const QString &rest = QString())
{
    return TableOrderScreenRig::tablePath(QStringLiteral("/items/%1%2").arg(lineId).arg(rest));
}

// Searches the cards the panel holds right now and gives null when the panel or the line is
// absent. Tests call it again at every step instead of keeping the pointer, so a card replaced by
// a refresh does no harm.
CartLineCard *cardOf(TableOrderScreenRig &rig, qint64 lineId)
{
    auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
    if (!panel)
        return nullptr;
    for (CartLineCard *card : panel->lineList()->cards())
        if (card->line().id() == lineId)
            return card;
    return nullptr;
}

// Returns -1 when there is no cart panel, which keeps that case apart from an empty cart with 0
// cards.
int cardCount(TableOrderScreenRig &rig)
{
    auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
    return panel ? int(panel->lineList()->cards().size()) : -1;
}

// Polls for up to 5 seconds with the event loop running, because the dialog opens from a task
// started by the click. Gives null on timeout, so callers verify the pointer before using it.
template<typename D>
D *waitDialog(TableOrderScreenRig &rig)
{
    D *dialog = nullptr;
    // The assignment inside the condition is deliberate: the poll that succeeds also leaves the
    // found dialog in the result.
    QTest::qWaitFor([&] { return (dialog = rig.window->findChild<D *>()) != nullptr; }, 5000);
    return dialog;
}

double serverQty(TableOrderScreenRig &rig, qint64 lineId)
{
    const Json order = rig.f.serverOrder(TableOrderScreenRig::tableId);
    for (const Json &line : order["items"])
        if (line["id"].get<qint64>() == lineId)
            return line["qty"].get<double>();
    return 0;
}

} // namespace

// Every test builds its own rig, so orders, faults and recorded requests do not carry over. What
// the tests share is the widget environment and the application's locale, so a test that switches
// language has to switch it back.
class TestTableOrderLineActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    // Releases the environment while the test run is still active, without leaving it to the
    // destruction of the test object.
    void cleanupTestCase() { m_env.reset(); }

    // The picker's lower limit is the quantity already sent, once there is any. For an unsent line
    // it depends on the item: 0.001 for the weighed item 103 and 0.25 for the piece item 101.
    void qtyPickerMinimum_data()
    {
        QTest::addColumn<qint64>("item");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("sent");
        QTest::addColumn<double>("minimum");
        QTest::newRow("weight line not sent") << qint64(103) << 1.25 << 0.0 << 0.001;
        QTest::newRow("piece line not sent") << qint64(101) << 2.0 << 0.0 << 0.25;
        QTest::newRow("sent 2 of 3") << qint64(101) << 3.0 << 2.0 << 2.0;
        // With 0.5 sent out of 0.5 the limit equals the current quantity, so this line can be
        // raised but not lowered.
        QTest::newRow("weight line sent whole") << qint64(103) << 0.5 << 0.5 << 0.5;
    }
    void qtyPickerMinimum()
    {
        QFETCH(qint64, item);
        QFETCH(double, qty);
        QFETCH(double, sent);
        QFETCH(double, minimum);
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, item, qty, sent);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        cardOf(rig, lineId)->qtyButton()->click();
        auto *picker = waitDialog<LineQtyPickerDialog>(rig);
        QVERIFY(picker);
        QCOMPARE(picker->minQty(), minimum);
        picker->cancelButton()->click();
    }

    // 1.5 is under the 2 already sent, so confirming leaves the picker open with an error naming
    // the minimum. Cancelling then ends the action with no PATCH, and the server still has 3.
    void qtyBelowWhatTheKitchenHasIsRefused()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 3, 2);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        // Empties the request record after the screen has loaded, so the checks below see just
        // what the action sends.
        rig.forgetRequests();
        // The spy is set up before the click so that the signal cannot fire unnoticed.
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->qtyButton()->click();
        auto *picker = waitDialog<LineQtyPickerDialog>(rig);
        QVERIFY(picker);
        picker->field()->setText(QStringLiteral("1.5"));
        picker->confirm();
        // The minimum goes into the message as "2", with no trailing decimals.
        QCOMPARE(picker->errorText(), lineActionText("order.qtyBelowKitchenSent", {{QStringLiteral("min"), QStringLiteral("2")}}));
        picker->cancelButton()->click();
        // The signal also comes after a cancelled action, so waiting for it makes the check for no
        // request meaningful: nothing is still on its way.
        QVERIFY(ended.wait(5000));
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId)).isEmpty());
        QCOMPARE(serverQty(rig, lineId), 3.0);
    }

    // The PATCH carries the new total, not the difference: going from 2 to 3 sends 3, even though
    // 2 are already with the kitchen.
    void raisingASentLineSendsTheWholeQuantity()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 2, 2);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->qtyButton()->click();
        auto *picker = waitDialog<LineQtyPickerDialog>(rig);
        QVERIFY(picker);
        picker->field()->setText(QStringLiteral("3"));
        picker->confirm();
        QVERIFY(ended.wait(10000));
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["qty"].get<double>(), 3.0);
        QCOMPARE(serverQty(rig, lineId), 3.0);
        // The card is compared once, without retrying, so the screen must have caught up first.
        QVERIFY(rig.waitShown());
        // The expected text goes through the same isolating helper as the card's text; a bare "×
        // 3" would differ by the direction marks.
        QCOMPARE(cardOf(rig, lineId)->qtyText(), PosBidi::isolateLtr(QStringLiteral("× 3")));
        // The busy state has to be released at the end of the action.
        QVERIFY(!rig.screen->controller()->lineBusy());
    }

    void offlineChangeShowsAtOnceAndReachesTheServerLater_data()
    {
        QTest::addColumn<bool>("note");
        QTest::newRow("quantity") << false;
        QTest::newRow("note") << true;
    }
    void offlineChangeShowsAtOnceAndReachesTheServerLater()
    {
        QFETCH(bool, note);
        TableOrderScreenRig rig;
        // With an empty preset list the note button opens the plain text prompt; with presets it
        // would open the picker sheet, and the wait for the prompt would time out.
        rig.f.restaurant.updateSettings(Json{{"pos_item_note_presets", Json::array()}});
        const qint64 lineId = seedActionLine(rig, 101, 1, 0);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        // The network goes down after the cart has loaded, so the fault hits the line change and
        // not the opening of the screen.
        rig.f.takeNetworkDown();
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        if (note) {
            cardOf(rig, lineId)->noteButton()->click();
            auto *prompt = waitDialog<LineNotePrompt>(rig);
            QVERIFY(prompt);
            // The spaces around the note are there to be trimmed: both the card and the server
            // must end up with "no onions".
            prompt->field()->setPlainText(QStringLiteral("  no onions "));
            prompt->saveButton()->click();
        } else {
            cardOf(rig, lineId)->qtyButton()->click();
            auto *picker = waitDialog<LineQtyPickerDialog>(rig);
            QVERIFY(picker);
            picker->field()->setText(QStringLiteral("4"));
            picker->confirm();
        }
        // An action that could not reach the server still ends, and the empty snack text checked
        // next means the cashier sees no error for it.
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.snackText(), QString());
        QVERIFY(rig.waitShown());
        // Shown at once, nothing reached the server.
        if (note)
            QCOMPARE(cardOf(rig, lineId)->noteText(), QStringLiteral("no onions"));
        else
            QCOMPARE(cardOf(rig, lineId)->qtyText(), PosBidi::isolateLtr(QStringLiteral("× 4")));
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId)).isEmpty());

        // The fault must be lifted before the replay, or the queued change would fail again.
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId));
        // Exactly one PATCH: the queued change is delivered, and not twice.
        QCOMPARE(sent.size(), 1);
        const Json line = rig.f.serverOrder(TableOrderScreenRig::tableId)["items"][0];
        if (note)
            QCOMPARE(QString::fromStdString(line["notes"].get<std::string>()), QStringLiteral("no onions"));
        else
            QCOMPARE(line["qty"].get<double>(), 4.0);
    }

    // An unsent line needs neither a dialog nor the void right. The card goes before the server
    // replies, and the request voids the full quantity without a reason.
    void unsentLineVanishesAtOnceAndIsVoidedWhole()
    {
        TableOrderScreenRig rig;
        const qint64 keep = seedActionLine(rig, 102, 1, 0);
        const qint64 lineId = seedActionLine(rig, 101, 2, 0);
        TableOrderScreenRig::Open how;
        // An empty rights list means staff with no rights at all, unlike leaving perms unset.
        how.perms = TableOrderScreenRig::staff({});
        rig.open(how);
        QTRY_COMPARE(cardCount(rig), 2);
        rig.forgetRequests();
        // The void reaches the server but its answer is held back, which opens a gap where the
        // cart can be checked before any reply. The last argument limits the fault to one request.
        rig.f.server.setFault(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void")), standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->deleteButton()->click();
        // Once the request is held the action is known to have started, and it cannot finish until
        // releaseHeld is called below.
        QVERIFY(held.wait(10000));
        // Gone before the server answered, and no dialog asked anything.
        QCOMPARE(cardCount(rig), 1);
        QVERIFY(cardOf(rig, keep));
        QVERIFY(!rig.window->findChild<VoidLineDialog *>());
        rig.f.server.releaseHeld();
        QVERIFY(ended.wait(10000));
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void")));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["qty"].get<double>(), 2.0);
        // The reason key must be missing altogether, not sent as an empty string.
        QVERIFY(!sent.first().json().contains("reason"));
        QCOMPARE(ApplicationFixture::orderLines(rig.f.serverOrder(TableOrderScreenRig::tableId)).size(), 1);
        QCOMPARE(cardCount(rig), 1);
    }

    // The card is removed ahead of the reply, so a refusal has to put it back: the cart returns to
    // 2 cards and the server's message is shown as it came.
    void unsentLineComesBackWhenTheServerRefuses()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 1, 0);
        seedActionLine(rig, 102, 1, 0);
        rig.open();
        QTRY_COMPARE(cardCount(rig), 2);
        rig.f.server.setFault(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void")),
                              standin::Response::json(Json{{"message", "Line is locked"}}, 422), 1);
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->deleteButton()->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.snackText(), QStringLiteral("Line is locked"));
        // Polled, because the card may return a little after the action has ended.
        QTRY_COMPARE(cardCount(rig), 2);
        QVERIFY(cardOf(rig, lineId));
    }

    // An empty rights list keeps the rig's default permissions, the owner row. Staff who may void
    // but lack pos.print.kitchen get the message that the print was queued to the station; the
    // other rows expect no message.
    void sentLineVoidedThroughTheDialog_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("stationMessage");
        QTest::newRow("owner") << QStringList() << false;
        QTest::newRow("void and kitchen printing") << QStringList{"pos.tables.void", "pos.print.kitchen"} << false;
        QTest::newRow("void without printing") << QStringList{"pos.tables.void"} << true;
    }
    void sentLineVoidedThroughTheDialog()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, stationMessage);
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 3, 3);
        TableOrderScreenRig::Open how;
        // Passing the empty list on to staff() would take every right away, so the owner row has
        // to skip this.
        if (!rights.isEmpty())
            how.perms = TableOrderScreenRig::staff(rights);
        rig.open(how);
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->deleteButton()->click();
        auto *dialog = waitDialog<VoidLineDialog>(rig);
        QVERIFY(dialog);
        // Voiding 2 of the 3 sent leaves 1, which both the server and the card must show.
        dialog->setVoidQty(2);
        // The reason is trimmed before it is sent, so the request must hold "spilled".
        dialog->reasonField()->setPlainText(QStringLiteral("  spilled  "));
        dialog->submit();
        QVERIFY(ended.wait(10000));
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void")));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["qty"].get<double>(), 2.0);
        QCOMPARE(QString::fromStdString(sent.first().json()["reason"].get<std::string>()), QStringLiteral("spilled"));
        QCOMPARE(serverQty(rig, lineId), 1.0);
        QTRY_COMPARE(cardOf(rig, lineId)->qtyText(), PosBidi::isolateLtr(QStringLiteral("× 1")));
        QCOMPARE(rig.f.services->voidAnswers.size(), 1);
        QCOMPARE(rig.snackText(), stationMessage ? lineActionText("order.printQueuedToStation") : QString());
    }

    // The missing right is checked at two levels: the card has no delete button, and calling the
    // action directly opens no dialog and sends no request.
    void voidOfASentLineWithoutTheRightSendsNothing()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 1, 1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.print.all")});
        rig.open(how);
        QTRY_VERIFY(cardOf(rig, lineId));
        QVERIFY(!cardOf(rig, lineId)->deleteButton());
        rig.forgetRequests();
        runTask(rig.screen->lineActions()->voidLine(lineId));
        // Free items need a right of their own, which this staff member lacks too, so the same
        // call pattern must stay silent here.
        runTask(rig.screen->lineActions()->toggleLineHospitality(lineId, true));
        QVERIFY(!rig.window->findChild<VoidLineDialog *>());
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void"))).isEmpty());
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/hospitality"))).isEmpty());
    }

    // A dish added in English, asked about after the till switched to Arabic: the void dialog and
    // the note picker name it as the cart does, in Arabic.
    void dialogsNameTheDishAsTheCartDoes_data()
    {
        QTest::addColumn<bool>("note");
        QTest::newRow("void") << false;
        QTest::newRow("note") << true;
    }
    void dialogsNameTheDishAsTheCartDoes()
    {
        QFETCH(bool, note);
        TableOrderScreenRig rig;
        standin::Caller english = rig.f.owner();
        // The caller's language decides the name stored with the line, here the English one, which
        // is confirmed below before the language is switched.
        english.lang = QStringLiteral("en");
        const qint64 table = TableOrderScreenRig::tableId;
        const Json added = rig.f.restaurant.addItems(table, {{101, 2, std::nullopt}}, std::nullopt, english);
        const qint64 lineId = added["order"]["items"].back()["id"].get<qint64>();
        QCOMPARE(QString::fromStdString(added["order"]["items"].back()["name"].get<std::string>()), QStringLiteral("Lamb kebab"));
        // The two cases need opposite states. The void dialog appears for a sent line, since an
        // unsent one is removed without asking, while the note can be edited only as long as
        // something is still pending.
        if (!note)
            rig.f.restaurant.dispatch(table, added["order"]["id"].get<qint64>(), rig.f.owner());
        TableOrderScreen *screen = rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        // Changing the language makes the controller load again, so the spy has to exist before
        // the switch.
        QSignalSpy loaded(screen->controller(), &TableOrderScreenController::loadEnded);
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QVERIFY(loaded.wait(15000));
        // The card may be missing for a moment during the reload, so its pointer is tested before
        // its name is read.
        QTRY_VERIFY(cardOf(rig, lineId) && PosCurrencyDisplay::isArabicScript(cardOf(rig, lineId)->nameText()));
        const QString cartName = cardOf(rig, lineId)->nameText();
        QWidget *dialog = nullptr;
        QString shown;
        if (note) {
            cardOf(rig, lineId)->noteButton()->click();
            auto *sheet = waitDialog<ItemNotePickerSheet>(rig);
            dialog = sheet;
            auto *title = sheet ? sheet->frame()->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
            // The sheet's title contains the name inside a longer sentence, so the whole title is
            // compared with the translated template filled with the cart's name. Without a match,
            // shown stays empty and the comparison below fails.
            if (title && title->text() == lineActionText("note.titleItem", {{QStringLiteral("name"), cartName}}))
                shown = cartName;
        } else {
            cardOf(rig, lineId)->deleteButton()->click();
            auto *voidDialog = waitDialog<VoidLineDialog>(rig);
            dialog = voidDialog;
            if (auto *name = voidDialog ? voidDialog->findChild<QLabel *>(QStringLiteral("voidItemName")) : nullptr)
                shown = name->text();
        }
        QVERIFY(dialog);
        QCOMPARE(shown, cartName);
        // The dialog is closed first, then English is restored, because the other tests expect it.
        PosOverlay::closeAll(rig.window.get());
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
    }

    // Note editing is locked when the full quantity has been sent. The button is disabled with the
    // reason as its tooltip, and a direct call gives the same text as a snack without opening the
    // sheet.
    void noteLockedOnceTheKitchenHasItAll()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 1, 1);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        QVERIFY(!cardOf(rig, lineId)->noteButton()->isEnabled());
        QCOMPARE(cardOf(rig, lineId)->noteButton()->toolTip(), lineActionText("order.noteLockedKitchenSent"));
        rig.forgetRequests();
        runTask(rig.screen->lineActions()->editLineNote(lineId, QString()));
        QCOMPARE(rig.snackText(), lineActionText("order.noteLockedKitchenSent"));
        QVERIFY(!rig.window->findChild<ItemNotePickerSheet *>());
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId)).isEmpty());

        // Raised: a part is pending, the note may change again.
        runTask(rig.screen->lineActions()->setQty(lineId, 2));
        // At quantity 2 with 1 sent, 1 is pending, which unlocks the note for the line.
        QTRY_VERIFY(cardOf(rig, lineId)->noteButton()->isEnabled());
    }

    // Crosses both note dialogs with both ways out. Clearing sends an empty note, while closing or
    // cancelling sends nothing and keeps "no ice".
    void noteClearedOrKept_data()
    {
        QTest::addColumn<bool>("presets");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("presets: none clears") << true << false << QString();
        QTest::newRow("presets: closed keeps") << true << true << QStringLiteral("no ice");
        QTest::newRow("plain: empty clears") << false << false << QString();
        QTest::newRow("plain: cancel keeps") << false << true << QStringLiteral("no ice");
    }
    void noteClearedOrKept()
    {
        QFETCH(bool, presets);
        QFETCH(bool, cancel);
        QFETCH(QString, expected);
        TableOrderScreenRig rig;
        if (!presets)
            rig.f.restaurant.updateSettings(Json{{"pos_item_note_presets", Json::array()}});
        const qint64 lineId = seedActionLine(rig, 101, 1, 0, QStringLiteral("no ice"));
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->noteButton()->click();
        if (presets) {
            auto *sheet = waitDialog<ItemNotePickerSheet>(rig);
            QVERIFY(sheet);
            if (cancel)
                sheet->frame()->closeButton()->click();
            else
                sheet->noneButton()->click();
        } else {
            auto *prompt = waitDialog<LineNotePrompt>(rig);
            QVERIFY(prompt);
            if (cancel) {
                prompt->cancelButton()->click();
            } else {
                prompt->field()->clear();
                prompt->saveButton()->click();
            }
        }
        QVERIFY(ended.wait(10000));
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId));
        // A cancelled dialog must not even send the unchanged note.
        QCOMPARE(sent.size(), cancel ? 0 : 1);
        // A cleared note travels as an empty string; a null or missing value could not be read as
        // a string here.
        if (!cancel)
            QCOMPARE(QString::fromStdString(sent.first().json()["notes"].get<std::string>()), QString());
        QCOMPARE(QString::fromStdString(rig.f.serverOrder(TableOrderScreenRig::tableId)["items"][0]["notes"].get<std::string>()),
                 expected);
        QTRY_COMPARE(cardOf(rig, lineId)->noteText(), expected);
    }

    // Works on a line already sent, for staff holding just the hospitality right. The same button
    // switches both ways and sends the wanted state explicitly, true and then false.
    void freeItemOnAndOff()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 1, 1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.tables.hospitality")});
        rig.open(how);
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        QSignalSpy ended(rig.screen.data(), &TableOrderScreen::lineActionEnded);
        cardOf(rig, lineId)->hospitalityButton()->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.snackText(), lineActionText("order.itemHospitalityOn"));
        // The second click is expected to send false, so the card must already hold the line as
        // free before it is pressed.
        QTRY_VERIFY(cardOf(rig, lineId)->line().isHospitality());
        cardOf(rig, lineId)->hospitalityButton()->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.snackText(), lineActionText("order.itemHospitalityOff"));
        const QList<standin::Request> sent = rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/hospitality")));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).json()["is_hospitality"].get<bool>(), true);
        QCOMPARE(sent.at(1).json()["is_hospitality"].get<bool>(), false);
        QTRY_VERIFY(!cardOf(rig, lineId)->line().isHospitality());
    }

    // While the order is being settled, quantity changes and voids are dropped: no request goes
    // out, the unsent line keeps its card instead of vanishing at once, and the busy state is not
    // left set.
    void qtyAndVoidDroppedWhileSettling()
    {
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 2, 0);
        rig.open();
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.forgetRequests();
        rig.screen->controller()->setSettling(true);
        runTask(rig.screen->lineActions()->setQty(lineId, 3));
        runTask(rig.screen->lineActions()->voidLine(lineId));
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), linePath(lineId)).isEmpty());
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), linePath(lineId, QStringLiteral("/void"))).isEmpty());
        QVERIFY(cardOf(rig, lineId));
        QVERIFY(!rig.screen->controller()->lineBusy());
    }

    // Choosing lines for a partial print takes pos.print.all or the owner's permissions;
    // pos.print.kitchen alone is not enough.
    void partialPrintSelection_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("owner") << QStringList() << true;
        QTest::newRow("print.all") << QStringList{"pos.print.all"} << true;
        QTest::newRow("kitchen printing only") << QStringList{"pos.print.kitchen"} << false;
    }
    void partialPrintSelection()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, selectable);
        TableOrderScreenRig rig;
        const qint64 lineId = seedActionLine(rig, 101, 1, 1);
        TableOrderScreenRig::Open how;
        if (!rights.isEmpty())
            how.perms = TableOrderScreenRig::staff(rights);
        rig.open(how);
        QTRY_VERIFY(cardOf(rig, lineId));
        rig.screen->flow()->cart()->togglePartialPrintMode();
        // The mode was changed directly on the cart, so the screen is notified before the cards
        // are checked.
        rig.screen->controller()->notifyCartUi();
        QVERIFY(rig.waitShown());
        QCOMPARE(cardOf(rig, lineId)->checkbox()->isVisible(), selectable);
        // Called directly, past the checkbox, so the row without the right also shows that the
        // action itself refuses to add the line.
        rig.screen->lineActions()->togglePrintLine(lineId, true);
        QCOMPARE(rig.screen->flow()->session()->printLineIds.contains(lineId), selectable);
        QVERIFY(rig.waitShown());
        if (selectable) {
            QVERIFY(cardOf(rig, lineId)->checkbox()->isChecked());
            // The click goes to the card itself, near its top left corner. As the line was just
            // selected, it must take the line out of the selection again.
            QTest::mouseClick(cardOf(rig, lineId), Qt::LeftButton, {}, QPoint(4, 4));
            QTRY_VERIFY(!rig.screen->flow()->session()->printLineIds.contains(lineId));
        }
    }
};

// Registers the class with the test runner. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
POS_TEST(TestTableOrderLineActions)
#include "test_table_order_line_actions.moc"
