#include "../shell/shell_rig.h"
#include "core/pos_detached.h"
#include "domain/mappers/app_order_mapper.h"
#include "home_screen_rig.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/app_order_reject_dialog.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/app_orders/app_orders_stats_row.h"
#include "screens/app_orders/pos_home_screen_controller.h"
#include "screens/shell/pos_shell_tab_placeholder.h"
#include "screens/sign_in/login_screen.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "util/app_error.h"
#include "widgets/app_order_card.h"
#include "widgets/app_order_card_grid.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The rig's waiting orders: a dine-in order for table 7 (1st) and a delivery (2nd).
QList<qint64> homePendingIds(const HomeScreenRig &rig)
{
    // The ids keep the store's order, which the tests rely on: first() or at(0) is the dine-in
    // order and at(1) the delivery. An order without an id is listed as 0. The result is a
    // snapshot, so a caller may change the orders while looping over it.
    QList<qint64> ids;
    for (const PosOrderSummaryEntity &order : rig.orders->pending())
        ids << order.id().value_or(0);
    return ids;
}

// Gives null when the order has no card or the card has no button of that name. The tests look the
// button up again for each click instead of keeping the pointer, since a card may build its
// content anew between clicks.
QPushButton *homeCardButton(PosHomeScreen *screen, qint64 orderId, const QString &name)
{
    AppOrderCard *card = screen->list()->card(orderId);
    return card ? card->findChild<QPushButton *>(name) : nullptr;
}

// Gives null while no reject dialog is open. That makes it usable both for polling until the
// dialog appears after a click and for proving that a tap opened none.
AppOrderRejectDialog *homeRejectDialog(QWidget *window)
{
    // The dialog is searched for inside the window's open overlays, so an overlay holding
    // something else is passed over.
    for (PosOverlay *overlay : PosOverlay::openIn(window))
        if (auto *dialog = overlay->findChild<AppOrderRejectDialog *>())
            return dialog;
    return nullptr;
}

// When the order was placed, as the card reads it.
QDateTime homeCreatedAt(const PosOrderSummaryEntity &order)
{
    // The time is taken from the mapped order. A missing or non-text value gives an invalid
    // QDateTime, which the caller has to check before doing arithmetic on it. toLocalTime()
    // changes only how the instant is expressed, not the instant itself.
    const std::optional<Json> at = AppOrderMapper::fromEntity(order).createdAt;
    return at && at->is_string()
               ? QDateTime::fromString(QString::fromStdString(at->get<std::string>()), Qt::ISODateWithMs).toLocalTime()
               : QDateTime();
}

// The card's label of that name; the content a rebuild replaced is hidden until it is deleted.
const QLabel *homeShownLabel(const AppOrderCard *card, const QString &name)
{
    // findChildren() also returns labels of replaced content that still awaits deletion, so the
    // first match may be stale. isVisibleTo(card) asks only about hiding between the label and the
    // card, so the answer does not depend on whether the card itself is on screen.
    for (const QLabel *label : card->findChildren<QLabel *>(name))
        if (label->isVisibleTo(card))
            return label;
    return nullptr;
}

// The expected age text comes from the same translations as the interface, so the comparison does
// not depend on a fixed wording.
QString homeMinutesAgo(qint64 minutes)
{
    return posL10n().t(QStringLiteral("orders.timeMinutes"), {{QStringLiteral("n"), minutes}});
}

// The text of the card's time chip; empty without one.
QString homeCardAge(AppOrderCard *card)
{
    // The age is read from the chip's accessible name. A missing card and a missing chip both give
    // an empty string, which then fails a comparison with a real age instead of crashing the test.
    const QWidget *chip = card ? card->findChild<QWidget *>(QStringLiteral("time")) : nullptr;
    return chip ? chip->accessibleName() : QString();
}

} // namespace

// The online-orders tab against the stand-in over loopback: what it shows from the store, accept
// and reject with their failures, the guard against a second tap, and a tab closed meanwhile.
class TestHomeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // QtTest calls this before each test function and before each data row, so a locale set by one
    // row does not carry over into the next environment.
    void init() { m_env = std::make_unique<WidgetTestEnv>(); }
    // Rigs are locals of the test functions and are already destroyed here, so the environment
    // outlives the widgets built in it.
    void cleanup() { m_env.reset(); }

    void showsTheStore()
    {
        // The rig starts with two waiting orders and none active, which is where the counts 2 and
        // 0 below come from.
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        // The open screen reports itself as the foreground screen; the last check of this test
        // expects that name to be gone once the screen is deleted.
        QCOMPARE(rig.tracker.foregroundScreen(), QStringLiteral("app_orders"));
        QCOMPARE(homePendingIds(rig).size(), 2);
        QVERIFY(screen->pendingPill()->isVisible());
        QVERIFY(screen->pendingPill()->text().contains(QLatin1Char('2')));
        QCOMPARE(screen->list()->grid()->visibleCards().size(), 2);
        QCOMPARE(screen->statsRow()->button(0)->count(), 2);
        QCOMPARE(screen->statsRow()->button(1)->count(), 0);
        // The owner sees both settings buttons.
        QVERIFY(screen->reportsButton() && screen->settingsButton());
        // Nothing waits any more: no pill, both segments still there.
        for (qint64 id : homePendingIds(rig))
            rig.f.restaurant.rejectOnlineOrder(id, QString());
        rig.refresh();
        QVERIFY(!screen->pendingPill()->isVisible());
        QVERIFY(screen->statsRow()->button(0)->isVisible() && screen->statsRow()->button(1)->isVisible());
        QVERIFY(screen->list()->emptyPanel());
        // Segment 1 shows the active orders.
        QTest::mouseClick(screen->statsRow()->button(1), Qt::LeftButton);
        QCOMPARE(screen->controller()->segment(), 1);
        QCOMPARE(screen->list()->segment(), 1);
        // Deleting the screen has to clear the tracker as well, otherwise a closed tab would still
        // count as the one in front.
        delete screen;
        QCOMPARE(rig.tracker.foregroundScreen(), QString());
    }

    // The cards' ages move on with the clock: the list's one timer is set for the minute at which
    // the first visible age changes, and the chips follow without a card being built again; a poll
    // that hands the same orders back brings them up to the clock as well.
    void agesFollowTheClock()
    {
        HomeScreenRig rig;
        const PosOrderSummaryEntity order = rig.orders->pending().first();
        const qint64 id = order.id().value_or(0);
        const QDateTime created = homeCreatedAt(order);
        QVERIFY(created.isValid());
        // 65 seconds after the order was placed the age reads 1 minute. The clock has to be set
        // before the screen opens, since the first ages and the first timer interval are worked
        // out from it.
        rig.clock = created.addSecs(65);
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        AppOrderCard *card = screen->list()->card(id);
        QVERIFY(card);
        QCOMPARE(homeCardAge(card), homeMinutesAgo(1));
        // A QPointer turns null when its widget is deleted, so the comparison at the end fails if
        // the chip was replaced, even by one with the same text.
        const QPointer<QWidget> chip = card->findChild<QWidget *>(QStringLiteral("time"));
        QVERIFY(rig.timeTimer && rig.timeTimer->isActive());
        // This order's age changes next at 120 seconds, which is 120 - 65 = 55 seconds away. The
        // interval may be shorter, because another visible card can change sooner, but a longer
        // one would leave this card showing an old age.
        QVERIFY(rig.timeTimer->intervals.last() > 0 && rig.timeTimer->intervals.last() <= 55'000);

        // 9 * 60 + 5 = 545 seconds, so the age reads 9 whole minutes. Moving the clock changes
        // nothing by itself; firing the timer is what makes the cards read it.
        rig.clock = created.addSecs(9 * 60 + 5);
        QVERIFY(rig.timeTimer->fire());
        QCOMPARE(homeCardAge(card), homeMinutesAgo(9));
        // The timer has to be running again after it fired, or the ages would stop after a single
        // step.
        QVERIFY(rig.timeTimer->isActive());

        // This time the timer is not fired: at 605 seconds the refresh alone has to bring the age
        // to 10 minutes.
        rig.clock = created.addSecs(10 * 60 + 5);
        rig.refresh();
        // Same card, same chip and no rebuild counted: the new age was written into the existing
        // widgets.
        QCOMPARE(screen->list()->card(id), card);
        QCOMPARE(homeCardAge(card), homeMinutesAgo(10));
        QCOMPARE(card->findChild<QWidget *>(QStringLiteral("time")), chip.data());
        QCOMPARE(card->rebuildsForChanges(), 0);
    }

    void rightsShapeTheHeader()
    {
        // The screen is opened twice with different rights: first with orders only, to look at the
        // header, then with tables only, to try an accept.
        HomeScreenRig rig;
        const PosPermissions orders = HomeScreenRig::staff({QStringLiteral("pos.orders")});
        PosHomeScreen *screen = rig.open(orders);
        QVERIFY(screen);
        QVERIFY(!screen->reportsButton());
        // The expectation is taken from the permission object itself, so this checks that button
        // and rule agree rather than fixing whether this right includes settings.
        QCOMPARE(bool(screen->settingsButton()), orders.canOpenSettingsMenu());
        // Without the orders right nothing is sent.
        rig.close();
        // close() ended the first screen, so the pointer is replaced here before it is used again.
        screen = rig.open(HomeScreenRig::staff({QStringLiteral("pos.tables")}));
        const qint64 id = homePendingIds(rig).first();
        // accept() is called directly instead of through a click, so the right is tested in the
        // action itself, whether or not the card offers a button.
        runTask(screen->accept(rig.orders->pending().first()));
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("accept"))).size(), 0);
    }

    // Where an accepted order's table opens.
    void accept_data()
    {
        // QtTest runs the function of the same name without _data once per row, and the column
        // names here have to match its QFETCH names exactly.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("answer"); // server, or bare (no table, no order)
        QTest::addColumn<QString>("tab");    // cashier, delivery or none
        QTest::newRow("delivery: its delivery table") << "delivery" << "server" << "delivery";
        QTest::newRow("dine-in: the guest's table") << "dine_in" << "server" << "cashier";
        QTest::newRow("no table anywhere") << "delivery" << "bare" << "none";
    }

    void accept()
    {
        // One accept is followed from the click to the tab that opens. All rows end in the active
        // segment without a message; they differ only in which table list is filled.
        QFETCH(QString, service);
        QFETCH(QString, answer);
        QFETCH(QString, tab);
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        const qint64 id = homePendingIds(rig).at(service == QLatin1String("delivery") ? 1 : 0);
        // The bare row replaces the server's answer for one request with a message alone, so the
        // answer names no table. The accept still counts as a success, but there is nothing to
        // open.
        if (answer == QLatin1String("bare"))
            rig.f.server.setFault(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("accept")),
                                  standin::Response::json(Json{{"message", "Order accepted."}}), 1);
        // The spy is connected before the click, since a signal emitted earlier would not be
        // recorded. wait() fits here because the accept needs a network answer and so cannot
        // finish inside the click.
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("accept")), Qt::LeftButton);
        QVERIFY(done.wait());
        QCOMPARE(screen->controller()->segment(), 1);
        QCOMPARE(rig.snackText(), QString());
        if (tab == QLatin1String("delivery")) {
            // Only the number is checked: the table is chosen by the server during the accept and
            // is not known beforehand.
            QCOMPARE(rig.deliveryTables.size(), 1);
            QVERIFY(rig.cashierTables.isEmpty());
            // The delivery table the server gave; the card now stands in the active segment.
            QTRY_VERIFY(screen->list()->card(id));
            QCOMPARE(screen->list()->card(id)->mode(), QStringLiteral("active"));
        } else if (tab == QLatin1String("cashier")) {
            // Table 7 is the one the waiting dine-in order already carries.
            QCOMPARE(rig.cashierTables, QList<qint64>{7});
            QVERIFY(rig.deliveryTables.isEmpty());
        } else {
            // With no table in the answer neither tab may open, although the segment has switched
            // all the same.
            QVERIFY(rig.cashierTables.isEmpty() && rig.deliveryTables.isEmpty());
        }
    }

    // A failed accept: a dine-in order with its table opens that table silently; others say why.
    void failedAccept_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("opensTable");
        QTest::newRow("dine-in at table 7") << "dine_in" << true;
        QTest::newRow("delivery") << "delivery" << false;
    }

    void failedAccept()
    {
        // Both rows get the same 409 answer; whether it is shown depends on whether the order
        // already has a table to open.
        QFETCH(QString, service);
        QFETCH(bool, opensTable);
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        const qint64 id = homePendingIds(rig).at(service == QLatin1String("delivery") ? 1 : 0);
        rig.f.server.setFault(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("accept")),
                              standin::Response::json(Json{{"message", "The order was already handled."}}, 409), 1);
        // Taken before the click, so that a higher number afterwards proves a new read of the
        // waiting orders.
        const int pendingGets = rig.f.gets(HomeScreenRig::pendingPath);
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("accept")), Qt::LeftButton);
        QVERIFY(done.wait());
        if (opensTable) {
            // The refusal itself names no table, so 7 can only come from the order as the store
            // held it.
            QCOMPARE(rig.cashierTables, QList<qint64>{7});
            QCOMPARE(rig.snackText(), QString());
            // Checked without polling: by the time actionFinished has arrived, the waiting orders
            // have already been requested again.
            QVERIFY(rig.f.gets(HomeScreenRig::pendingPath) > pendingGets);
        } else {
            QVERIFY(rig.cashierTables.isEmpty() && rig.deliveryTables.isEmpty());
            // A waiting delivery has no table to fall back on, so the server's own message reaches
            // the cashier.
            QCOMPARE(rig.snackText(), QStringLiteral("The order was already handled."));
        }
        // The busy mark has to be lifted after a failure too, or the order could not be tapped
        // again.
        QVERIFY(!screen->isBusyWith(id));
    }

    // The reason: blank sends {}, a reason goes trimmed; cancel and a tap beside send nothing.
    void reject_data()
    {
        // The last column also steers the checks: an empty text means that no request may be sent,
        // while "{}" means a request with an empty object.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("close"); // reject, cancel or beside
        QTest::addColumn<QString>("sent");  // the body sent, empty: nothing sent
        QTest::newRow("blank") << "   " << "reject" << "{}";
        QTest::newRow("empty") << "" << "reject" << "{}";
        QTest::newRow("reason trimmed") << "  Out of kunafa \n" << "reject" << R"({"reason":"Out of kunafa"})";
        QTest::newRow("cancel") << "Closed" << "cancel" << "";
        QTest::newRow("tap beside") << "Closed" << "beside" << "";
    }

    void reject()
    {
        // One reject is followed through its dialog, which ends by its own button, by cancel or by
        // a click on the overlay around it.
        QFETCH(QString, typed);
        QFETCH(QString, close);
        QFETCH(QString, sent);
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        const qint64 id = homePendingIds(rig).first();
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("reject")), Qt::LeftButton);
        // The dialog need not be there as soon as the click returns, so its appearance is polled
        // before the pointer is fetched.
        QTRY_VERIFY(homeRejectDialog(rig.window.get()));
        AppOrderRejectDialog *dialog = homeRejectDialog(rig.window.get());
        QVERIFY(dialog->frame()->findChild<QLabel *>(QStringLiteral("title"))->text().contains(QString::number(id)));
        dialog->reasonEdit()->setPlainText(typed);
        if (close == QLatin1String("reject")) {
            QTest::mouseClick(dialog->rejectButton(), Qt::LeftButton);
        } else if (close == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else {
            PosOverlay *overlay = PosOverlay::of(dialog);
            // A point 4 pixels from the overlay's corner lies outside the dialog's frame, so the
            // click lands on the overlay itself.
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        }
        // actionFinished also comes when the dialog is cancelled. The absence of a request is
        // therefore checked after the action has ended, not merely before it had time to send.
        QVERIFY(done.wait());
        const QList<standin::Request> posts = rig.f.server.requestsTo(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("reject")));
        if (sent.isEmpty()) {
            QCOMPARE(posts.size(), 0);
            QCOMPARE(homePendingIds(rig).size(), 2);
        } else {
            QCOMPARE(posts.size(), 1);
            // Both sides are compared as parsed JSON, so spacing in the body does not matter; the
            // trimmed reason does.
            QCOMPARE(posts.first().json(), Json::parse(sent.toStdString()));
            // The store drops the order through a later update, so this is polled rather than
            // expected at once.
            QTRY_VERIFY(!homePendingIds(rig).contains(id));
            QCOMPARE(rig.snackText(), QString());
        }
    }

    void failedRejectSaysWhy()
    {
        // The dialog is confirmed with no reason typed, and the one planted 409 has to come back
        // as a snack bar with the server's words.
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        const qint64 id = homePendingIds(rig).first();
        rig.f.server.setFault(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("reject")),
                              standin::Response::json(Json{{"message", "The order was already handled."}}, 409), 1);
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("reject")), Qt::LeftButton);
        QTRY_VERIFY(homeRejectDialog(rig.window.get()));
        QTest::mouseClick(homeRejectDialog(rig.window.get())->rejectButton(), Qt::LeftButton);
        QVERIFY(done.wait());
        QCOMPARE(rig.snackText(), QStringLiteral("The order was already handled."));
    }

    // The server takes the first send and its answer is cut: the send goes once more and is refused
    // as already handled. The order is read, and what the server did is what the tab shows.
    void aRepeatRefusedAsHandledShowsWhatTheServerDid_data()
    {
        // Service picks which waiting order is used, and action serves both as the button's name
        // and as the last part of the request path.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("action");
        QTest::newRow("accept, dine-in at table 7") << "dine_in" << "accept";
        QTest::newRow("accept, delivery") << "delivery" << "accept";
        QTest::newRow("reject") << "delivery" << "reject";
    }

    void aRepeatRefusedAsHandledShowsWhatTheServerDid()
    {
        QFETCH(QString, service);
        QFETCH(QString, action);
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        const qint64 id = homePendingIds(rig).at(service == QLatin1String("delivery") ? 1 : 0);
        const QString path = HomeScreenRig::actionPath(id, action);
        // The fault covers one request only: the server carries out the first send and then closes
        // the connection without an answer. The repeat meets no fault and is refused by the
        // server's normal handling, because the order is no longer waiting.
        rig.f.server.setFault(QStringLiteral("POST"), path, standin::Response::closeAfterRoute(), 1);
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, action), Qt::LeftButton);
        if (action == QLatin1String("reject")) {
            QTRY_VERIFY(homeRejectDialog(rig.window.get()));
            QTest::mouseClick(homeRejectDialog(rig.window.get())->rejectButton(), Qt::LeftButton);
        }
        QVERIFY(done.wait());
        // Sent twice: the repeat was refused as already handled.
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), path).size(), 2);
        // The refusal of the repeat is not shown as an error, since the first send did what the
        // cashier asked.
        QCOMPARE(rig.snackText(), QString());
        QTRY_VERIFY(!homePendingIds(rig).contains(id));
        // A rejected order has no table to open, so the test ends here for that row.
        if (action == QLatin1String("reject")) {
            QVERIFY(rig.cashierTables.isEmpty() && rig.deliveryTables.isEmpty());
            return;
        }
        // Opened as accepted: the active segment, the order's table in its tab.
        QCOMPARE(screen->controller()->segment(), 1);
        QTRY_VERIFY(screen->list()->card(id));
        QCOMPARE(screen->list()->card(id)->mode(), QStringLiteral("active"));
        // The table the server gave the order, as its list of accepted orders reads.
        std::optional<qint64> serverTable;
        // The expected table is looked up in the store's active orders by id, so the check below
        // holds for whichever table the server assigned to a delivery.
        for (const PosOrderSummaryEntity &order : rig.orders->active())
            if (order.id() == id)
                serverTable = AppOrderMapper::fromEntity(order).posFloorTableId;
        // A missing or non-positive table would make the comparisons below meaningless, so it is
        // ruled out first.
        QVERIFY(serverTable && *serverTable > 0);
        if (service == QLatin1String("dine_in")) {
            QCOMPARE(rig.cashierTables, QList<qint64>{*serverTable});
            QVERIFY(rig.deliveryTables.isEmpty());
        } else {
            QCOMPARE(rig.deliveryTables, QList<qint64>{*serverTable});
            QVERIFY(rig.cashierTables.isEmpty());
        }
    }

    // While an accept is held, a second tap (accept or reject) sends nothing; after the answer the
    // order is accepted once.
    void secondTapWhileHeld()
    {
        // The order of steps matters: the first tap has to be waiting at the server before the
        // next ones are made, and the answer is released only after those have been turned away.
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        const qint64 id = homePendingIds(rig).at(1);
        const QString path = HomeScreenRig::actionPath(id, QStringLiteral("accept"));
        // The request gets no answer until releaseHeld(), which keeps the order busy for as long
        // as the test needs.
        rig.f.server.setFault(QStringLiteral("POST"), path, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("accept")), Qt::LeftButton);
        QVERIFY(held.wait());
        QVERIFY(screen->isBusyWith(id));
        // Connected only after the first tap, and that tap's action ends last. The two ignored
        // taps give counts 1 and 2; the held accept gives 3 after its release.
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("accept")), Qt::LeftButton);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("reject")), Qt::LeftButton);
        // Polled by count instead of wait(), because an ignored tap can finish inside the click
        // itself, and wait() would then miss its signal.
        QTRY_COMPARE(done.count(), 2);
        QVERIFY(!homeRejectDialog(rig.window.get()));
        rig.f.server.releaseHeld();
        QTRY_COMPARE(done.count(), 3);
        // Three taps have to leave exactly one accept and no reject at the server.
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), path).size(), 1);
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("reject"))).size(), 0);
        QCOMPARE(rig.deliveryTables.size(), 1);
        QCOMPARE(rig.snackText(), QString());
    }

    // The tab closes while an accept is held: no tab switch, no refresh and no message follow.
    void closedWhileAccepting()
    {
        // The screen is deleted between the request and its answer, so whatever continues the
        // accept must not touch the screen or act for it.
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        const qint64 id = homePendingIds(rig).at(0);
        rig.f.server.setFault(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("accept")),
                              standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QTest::mouseClick(homeCardButton(screen, id, QStringLiteral("accept")), Qt::LeftButton);
        QVERIFY(held.wait());
        // The request has reached the server by now, so the deletion falls in the middle of the
        // accept and not before it.
        delete screen;
        // Counted after the deletion, so that reads made while the screen was open are not
        // mistaken for a refresh that followed the answer.
        const int pendingGets = rig.f.gets(HomeScreenRig::pendingPath);
        QSignalSpy answered(&rig.f.server, &standin::Server::requestReceived);
        rig.f.server.releaseHeld();
        // The accept went through on the server.
        QTRY_VERIFY(rig.f.restaurant.pendingOrders()["orders"].size() == 1);
        // These two steps give late events a chance to run. Without them the checks below could
        // pass simply because nothing had been delivered yet.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(rig.f.gets(HomeScreenRig::pendingPath), pendingGets);
        QVERIFY(rig.cashierTables.isEmpty() && rig.deliveryTables.isEmpty());
        QCOMPARE(rig.snackText(), QString());
    }

    // The store's failed reload shows the error view; its retry brings the list back.
    void failedRefreshShowsTheErrorView()
    {
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        // No count is given, so the fault stays in force until clearFaults() and repeated reads
        // fail in the same way.
        rig.f.server.setFault(QStringLiteral("GET"), HomeScreenRig::pendingPath,
                              standin::Response::json(Json{{"message", "Down"}}, 500));
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->controller()->loading());
        QVERIFY(screen->controller()->error());
        QTRY_VERIFY(screen->errorView() && screen->errorView()->isVisible());
        QVERIFY(!screen->list()->isVisible());
        // The fault has to go before the retry is clicked, otherwise the retry would meet the same
        // 500 again.
        rig.f.server.clearFaults();
        QTest::mouseClick(screen->errorView()->retryButton(), Qt::LeftButton);
        // Both conditions are needed: the loading has to have ended, and the earlier error must be
        // gone as well.
        QTRY_VERIFY(!screen->controller()->loading() && !screen->controller()->error());
        QTRY_VERIFY(screen->list()->isVisible());
    }

    // The active orders cannot be read in time: the tab says that the server did not answer, in
    // the cashier's language, never that a change may not have reached it (a read changes nothing).
    void aReadThatTimesOutSaysTheServerDidNotAnswer_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("Arabic") << int(PosLocale::ar);
        QTest::newRow("English") << int(PosLocale::en);
    }

    void aReadThatTimesOutSaysTheServerDidNotAnswer()
    {
        QFETCH(int, locale);
        // Set before the rig and its screen exist, so the screen is built in the language under
        // test from the start.
        m_env->setLocale(PosLocale(locale));
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        // The short limit is set after the screen has opened, so the first load keeps the normal
        // one and only the refresh below runs into 300 milliseconds.
        rig.f.api->client->setAttemptTimeout(std::chrono::milliseconds(300));
        rig.f.server.setFault(QStringLiteral("GET"), HomeScreenRig::activePath, standin::Response::hang());
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        // The 300 milliseconds apply to one attempt, so ten seconds leave room for several
        // attempts before the load gives up.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->controller()->loading(), 10000);
        const std::exception_ptr error = screen->controller()->error();
        QVERIFY(error);
        const PosL10n &l10n = posL10n();
        // The words used for a change whose fate is unknown; they would be misleading for a read.
        const QString changeWords = l10n.t(QStringLiteral("error.mayNotHaveReached"));
        // The failure's text, as a snack bar or a message shows it.
        QCOMPARE(posErrorText(error), l10n.t(QStringLiteral("error.timeoutBody")));
        QTRY_VERIFY(screen->errorView() && screen->errorView()->isVisible());
        PosAppErrorState *view = screen->errorView();
        QCOMPARE(view->title(), l10n.t(QStringLiteral("error.timeoutTitle")));
        QCOMPARE(view->body(), l10n.t(QStringLiteral("error.timeoutBody")));
        QVERIFY(!view->detail());
        // All labels of the view are searched, hidden ones too, so neither the wrong warning nor
        // the raw English timeout text can sit in a part not checked above.
        for (const QLabel *label : view->findChildren<QLabel *>()) {
            QVERIFY(!label->text().contains(changeWords));
            QVERIFY(!label->text().contains(QLatin1String("Request timed out")));
        }
    }

    // An active dine-in order opens in the cashier tab, a delivery one in the delivery tab.
    void openActiveOrder_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("tab");
        QTest::newRow("delivery") << "delivery" << "delivery";
        QTest::newRow("dine in") << "dine_in" << "cashier";
    }

    void openActiveOrder()
    {
        // The order is placed and accepted on the server before the screen opens, so the active
        // segment can show it without an accept on screen.
        QFETCH(QString, service);
        QFETCH(QString, tab);
        HomeScreenRig rig;
        // The dine-in order is placed at a table, while the delivery is placed without one and
        // carries a phone number and an address instead.
        const qint64 id = service == QLatin1String("delivery") ? rig.place(service, std::nullopt, 13, QStringLiteral("0770 555 0101"), QStringLiteral("Karrada, street 62"))
                                                               : rig.place(service, 4, 2);
        rig.f.restaurant.setGuestNotes(id, QStringLiteral("Ring twice"));
        rig.acceptOnServer(id);
        PosHomeScreen *screen = rig.open();
        QTest::mouseClick(screen->statsRow()->button(1), Qt::LeftButton);
        QTRY_VERIFY(screen->list()->card(id));
        QPushButton *open = homeCardButton(screen, id, QStringLiteral("openTable"));
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        // The two lists swap roles with the expected tab: the right one holds exactly one table,
        // the other none.
        QCOMPARE(tab == QLatin1String("cashier") ? rig.cashierTables.size() : rig.deliveryTables.size(), 1);
        QCOMPARE(tab == QLatin1String("cashier") ? rig.deliveryTables.size() : rig.cashierTables.size(), 0);
        // The store's next poll keeps the card and its expanded flag.
        AppOrderCard *card = screen->list()->card(id);
        card->setExpanded(true);
        // The status is changed before the poll, so the card has to take in a real difference and
        // still remain the same widget, expanded as before.
        rig.f.restaurant.setOnlineOrderStatus(id, QStringLiteral("preparing"));
        rig.refresh();
        QCOMPARE(screen->list()->card(id), card);
        QVERIFY(card->isExpanded());
    }

    // A server that writes its figures as text ("12500.00", table "7"): the cards read as with
    // numbers and the guest's table opens on accept. With a total that is no number every order
    // still has its card, which says so and can be rejected; its accept says why it failed.
    void figuresAsText_data()
    {
        // The two rows share the first half of the test, then part: readable figures end with a
        // successful accept, an unreadable total with a failed accept and a working reject.
        QTest::addColumn<bool>("readable");
        QTest::newRow("decimal text") << true;
        QTest::newRow("total not a number") << false;
    }
    void figuresAsText()
    {
        QFETCH(bool, readable);
        HomeScreenRig rig;
        PosHomeScreen *screen = rig.open();
        QVERIFY(screen);
        const QList<qint64> ids = homePendingIds(rig);
        QCOMPARE(ids.size(), 2);
        // The amounts are noted while the server still sends numbers; they are the expected texts
        // once it sends the same figures as text.
        QMap<qint64, QString> amounts;
        for (qint64 id : ids)
            amounts[id] = screen->list()->card(id)->findChild<QLabel *>(QStringLiteral("amount"))->text();
        rig.f.restaurant.setOnlineOrderFigures(readable ? standin::Restaurant::OnlineFigures::text
                                                        : standin::Restaurant::OnlineFigures::unreadableTotal);
        rig.refresh();
        // Proves that the store now really holds a text total. Without this the comparisons below
        // would also pass if the switch had no effect.
        QVERIFY(rig.orders->pending().first().order()["total"].is_string());
        QCOMPARE(screen->list()->grid()->visibleCards().size(), 2);
        for (qint64 id : ids) {
            AppOrderCard *card = screen->list()->card(id);
            QVERIFY(card);
            QVERIFY(card->findChild<QPushButton *>(QStringLiteral("accept")));
            // The change of figures can make a card rebuild its content, so the label still shown
            // is wanted, not a replaced one that findChild() might return first.
            const QLabel *amount = homeShownLabel(card, QStringLiteral("amount"));
            const QLabel *unreadable = homeShownLabel(card, QStringLiteral("unreadable"));
            // Exactly one of the two labels may be shown: the same amount as before, or the notice
            // that stands in its place.
            if (readable) {
                QVERIFY(amount && !unreadable);
                QCOMPARE(amount->text(), amounts.value(id));
            } else {
                QVERIFY(!amount && unreadable);
                QCOMPARE(unreadable->text(), QStringLiteral("Could not read server response."));
            }
        }
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        QSignalSpy done(screen, &PosHomeScreen::actionFinished);
        const qint64 dineIn = ids.first();
        QTest::mouseClick(homeCardButton(screen, dineIn, QStringLiteral("accept")), Qt::LeftButton);
        // Polled by count, because the accept of an unreadable order sends nothing and can
        // therefore end before a wait() would begin.
        QTRY_COMPARE(done.count(), 1);
        const QString acceptPath = HomeScreenRig::actionPath(dineIn, QStringLiteral("accept"));
        if (readable) {
            QCOMPARE(rig.cashierTables, QList<qint64>{7});
            QCOMPARE(rig.snackText(), QString());
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 1);
            return;
        }
        QVERIFY(!rig.snackText().isEmpty());
        // The accept failed before anything was sent, so the order is still waiting on the server
        // and can be rejected next.
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 0);
        QTest::mouseClick(homeCardButton(screen, dineIn, QStringLiteral("reject")), Qt::LeftButton);
        QTRY_VERIFY(homeRejectDialog(rig.window.get()));
        QTest::mouseClick(homeRejectDialog(rig.window.get())->rejectButton(), Qt::LeftButton);
        // The same spy goes on counting: 1 for the failed accept, 2 for the reject.
        QTRY_COMPARE(done.count(), 2);
        QTRY_VERIFY(!homePendingIds(rig).contains(dineIn));
        QVERIFY(!screen->list()->card(dineIn));
    }

    // A token the server no longer takes: the accept ends on the login page, without a message.
    void revokedTokenEndsOnLogin()
    {
        ShellRig rig;
        // The factory has to be set before the shell opens. Only the online-orders tab gets its
        // real screen; other tabs get placeholders. The inputs are moved into whichever page is
        // built, so they are used up in one branch only.
        rig.options.makeTab = [](PosShellTab tab, PosShellTabInputs inputs) -> std::unique_ptr<PosShellTabPage> {
            if (tab == PosShellTab::appOrders)
                return std::make_unique<PosHomeScreen>(std::move(inputs));
            return PosShellTabPlaceholder::create(tab, std::move(inputs));
        };
        PosShellScreen *shell = rig.open(ShellRig::staff({QStringLiteral("pos.tables"), QStringLiteral("pos.orders")}));
        QVERIFY(shell);
        rig.placeOrder(QStringLiteral("delivery"), std::nullopt);
        shell->goToAppOrders();
        auto *tab = qobject_cast<PosHomeScreen *>(shell->tabPage(PosShellTab::appOrders));
        QVERIFY(tab);
        QTRY_VERIFY(!tab->controller()->loading());
        // The end of loading alone is not enough for a click: a visible card is needed, as its
        // accept button is looked up next.
        QTRY_VERIFY(!tab->list()->grid()->visibleCards().isEmpty());
        const qint64 id = rig.orders->pending().first().id().value_or(0);
        // With no count the 401 holds for repeated sends too, so a retry cannot succeed and hide
        // the revoked token.
        rig.f.server.setFault(QStringLiteral("POST"), HomeScreenRig::actionPath(id, QStringLiteral("accept")),
                              standin::Response::json({{"message", "Unauthenticated."}}, 401));
        QTest::mouseClick(homeCardButton(tab, id, QStringLiteral("accept")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(rig.currentPage()));
        // The login page has to be the only page left, so there is no way back to the shell with
        // the old session.
        QCOMPARE(rig.pageCount(), 1);
        // The shell goes away some time after the login page appears, so its end is polled before
        // looking for messages it might have left.
        QTRY_VERIFY(!rig.shell);
        QCoreApplication::processEvents();
        PosSnackBar *bar = PosSnackBar::current(rig.window.get());
        // Either no snack bar exists or an existing one is hidden; both mean that the cashier sees
        // no message.
        QVERIFY(!bar || !bar->isVisible());
    }
};

// The class is declared with Q_OBJECT in this source file, so the generated moc code has to be
// included after it for its slots to be found and run.
POS_TEST(TestHomeScreen)

#include "test_home_screen.moc"
