#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "application/table_remote_editor_hint.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_card.h"
#include "screens/table_order/menu/menu_browser_index.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "screens/table_order/table_order_toolbar_actions.h"
#include "services/permissions/pos_permissions.h"
#include "screens/table_order/table_soft_lock_banner.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "util/pos_currency_display.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Ids as text, in the order the state holds its lines. The list is empty both when there is no
// order state and when the order has no lines, so an empty result does not tell the two apart.
QStringList tableOrderLines(const TableOrderScreen *screen)
{
    QStringList out;
    if (const auto &state = screen->controller()->orderState().state())
        for (const PosOrderLineView &line : state->lines())
            out << QString::number(line.id());
    return out;
}

// Events queued to the screen's listeners have run.
void tableOrderDrain()
{
    // One pass is not enough, since a handler may queue further events; five passes cover short
    // chains. Nothing here waits for time to pass or for the network, so use it to let something
    // unwanted show up before checking that it did not, and use a spy or QTRY for an answer from
    // the server.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Compares pointers only and does not touch the screen, so it can be asked after the page has
// gone.
bool tableOrderOnTop(const TableOrderScreenRig &rig)
{
    return rig.stack && rig.stack->current() == rig.screen.data();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test creates its own rig, so requests, faults and counters start
// afresh; only the environment and the singletons carry over from one test to the next.
class TestTableOrderScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment, in English, serves all the tests. The tests that call setLocale themselves
    // put English back as a step of their own.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // Qt Test calls this after each test and each data row, also when a failed check returned
    // early. The hint instance outlives the rig, so a name left under "3" or "4", the tables
    // opened here, would raise the band in a later test.
    void cleanup()
    {
        for (const QString &key : {QStringLiteral("3"), QStringLiteral("4")})
            TableRemoteEditorHint::instance().setRemoteEditor(key, std::nullopt);
    }

    // Faces.

    void firstLoadUnreachableGivesErrorFaceAndRetryRecovers()
    {
        TableOrderScreenRig rig;
        // The server goes down before the screen opens, so the very first load fails and there is
        // no earlier order or menu to fall back on.
        rig.f.takeServerDown();
        TableOrderScreen *screen = rig.open();
        QCOMPARE(screen->face(), QStringLiteral("error"));
        auto *view = rig.find<PosAppErrorState>(QStringLiteral("loadErrorView"));
        QVERIFY(view && view->isVisible());
        QVERIFY(view->retryButton());
        QVERIFY(rig.find<PosStyledButton>(QStringLiteral("errorBack"))->isVisible());
        POS_VERIFY_PLAIN_TEXT(rig.window.get());

        rig.f.server.clearFaults();
        // The spy is made after the failed load, so its first entry belongs to the retry. It is
        // read straight after the click, which means the controller has to announce loading within
        // the click itself and not from a later event.
        QSignalSpy loading(screen->controller(), &TableOrderScreenController::loadingChanged);
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        QVERIFY(!loading.isEmpty() && loading.first().first().toBool()); // the ring again
        QVERIFY(rig.waitLoaded());
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        QVERIFY(!screen->controller()->menu().categories().isEmpty());
    }

    void errorFaceBackLeaves()
    {
        TableOrderScreenRig rig;
        rig.f.takeServerDown();
        rig.open();
        QTest::mouseClick(rig.find<PosStyledButton>(QStringLiteral("errorBack")), Qt::LeftButton);
        QTRY_VERIFY(rig.stack->current()->objectName() == QStringLiteral("tablesOverview"));
    }

    // Both rows fail a reload of a screen that already shows an order. A dropped connection leaves
    // the ready face up, while a 500 answer brings the error face.
    void backgroundLoadFailures_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<QString>("face");
        QTest::newRow("connection reset keeps ready") << true << QStringLiteral("ready");
        QTest::newRow("server error gives the error face") << false << QStringLiteral("error");
    }
    void backgroundLoadFailures()
    {
        QFETCH(bool, transient);
        QFETCH(QString, face);
        TableOrderScreenRig rig;
        // The order is seeded before opening, so the first load succeeds with two lines and the
        // fault set afterwards hits only the background load.
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        if (transient)
            rig.f.takeServerDown();
        else
            rig.f.server.setFaultForAll(standin::Response::json(standin::Json{{"message", "boom"}}, 500));
        QSignalSpy loading(screen->controller(), &TableOrderScreenController::loadingChanged);
        // runTask returns once the load has finished, so the face and the spy can be read without
        // waiting. Passing true asks for the background load, which must not emit loadingChanged
        // at all, whether it succeeds or fails.
        runTask(screen->controller()->load(true));
        QVERIFY(loading.isEmpty()); // never the ring
        QCOMPARE(screen->face(), face);
        // Holds for the error face too: the face changes, but the order state keeps its two lines.
        QCOMPARE(tableOrderLines(screen).size(), 2);
    }

    void languageChangeKeepsOrderAndReloadsMenu()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(3);
        TableOrderScreen *screen = rig.open();
        const QStringList before = tableOrderLines(screen);
        QCOMPARE(before.size(), 3);
        // Gives the search field something to lose, so the empty field checked at the end shows a
        // reset and not merely a field that was never filled.
        screen->searchField()->setText(QStringLiteral("kebab"));
        const QString englishName = screen->controller()->menu().categories().first().name();
        // Opening has already read the menu once. Forgetting that request lets the count below
        // stand for the reload alone.
        rig.forgetRequests();

        QSignalSpy loaded(screen->controller(), &TableOrderScreenController::loadEnded);
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        // wait() counts only a signal that arrives during the wait, so the reload has to end after
        // the setLocale task has returned. A load that ended inside runTask would leave this
        // waiting until it times out.
        QVERIFY(loaded.wait(15000));
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        QCOMPARE(tableOrderLines(screen), before);
        const auto menus = rig.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/menu"));
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().queryValue(QStringLiteral("lang")), QStringLiteral("ar"));
        QVERIFY2(screen->controller()->menu().categories().first().name() != englishName, qPrintable(englishName + QLatin1Char('/') + screen->controller()->menu().categories().first().name()));
        // Back at the category grid.
        QVERIFY(!screen->controller()->menu().openCategoryId());
        QVERIFY(screen->searchField()->text().isEmpty());
        QCOMPARE(rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.back"))->options().label,
                 posL10n().t(QStringLiteral("common.back")));
        // The locale controller is shared by the whole process; without this step the tests that
        // follow would start in Arabic.
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
    }

    // Lines added while the till spoke Arabic are named as the menu on screen names their items: a
    // Turkish page shows "Lamb kebab" in the cart as in the menu, never the Arabic name; a change
    // of language renames them with the menu.
    void cartNamesFollowTheMenuLanguage_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("turkish") << PosLocale::tr;
        QTest::newRow("english") << PosLocale::en;
    }
    void cartNamesFollowTheMenuLanguage()
    {
        QFETCH(PosLocale, locale);
        TableOrderScreenRig rig;
        rig.seedOrder(2); // named in Arabic, as added from an Arabic page
        TableOrderScreenRig::Open how;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        // Reads the index afresh at each call, so after the language change it gives the new names
        // for the same item ids.
        const auto menuNames = [screen] {
            QHash<qint64, QString> names;
            for (const PosMenuItemView &item : screen->controller()->menu().menuIndex()->items())
                names.insert(item.id(), item.name());
            return names;
        };
        const auto cartNames = [&rig] {
            QStringList names;
            for (const CartLineCard *card : rig.window->findChildren<CartLineCard *>())
                names << card->nameText();
            return names;
        };
        // Walks the order lines and looks each item up in the menu's names. A line without an item
        // id looks up 0 and, unless the menu has such an item, yields an empty name, which the
        // non-empty check on the cards would then catch.
        const auto expected = [screen](const QHash<qint64, QString> &names) {
            QStringList out;
            for (const PosOrderLineView &line : screen->controller()->orderState().state()->lines())
                out << names.value(line.itemId().value_or(0));
            return out;
        };
        // The cards may be built a little after the load ends, so wait for both before comparing.
        // The comparison is by position: cards have to come in the same order as the order's
        // lines.
        QTRY_COMPARE(cartNames().size(), 2);
        QCOMPARE(cartNames(), expected(menuNames()));
        // Equality with the menu alone would pass if both were empty or both still Arabic, so the
        // script of each name is checked as well.
        for (const QString &name : cartNames())
            QVERIFY2(!name.isEmpty() && !PosCurrencyDisplay::isArabicScript(name), qPrintable(name));

        QSignalSpy loaded(screen->controller(), &TableOrderScreenController::loadEnded);
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QVERIFY(loaded.wait(15000));
        // The wait ends with the load, while the cards may be renamed by events still queued;
        // reading them without this could catch the old names.
        tableOrderDrain();
        QCOMPARE(cartNames(), expected(menuNames()));
        for (const QString &name : cartNames())
            QVERIFY2(PosCurrencyDisplay::isArabicScript(name), qPrintable(name));
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
    }

    // At 800x600 the signed-in user's name shows whole in the toolbar (the table segment beside it
    // has room to spare), and the table's title is not repeated under itself.
    void toolbarNamesTheUserWholeAt800_data()
    {
        // Two rows for each supported locale, so both names are measured beside every translation
        // of the toolbar's other text.
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("name");
        for (const PosLocale locale : PosLocales::all) {
            QTest::addRow("%s owner", qPrintable(PosLocales::code(locale))) << locale << QStringLiteral("Layla Owner");
            QTest::addRow("%s cashier", qPrintable(PosLocales::code(locale))) << locale << QStringLiteral("Omar Cashier");
        }
    }
    void toolbarNamesTheUserWholeAt800()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, name);
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.size = QSize(800, 600);
        how.locale = locale;
        // The name shown in the toolbar comes from the permissions handed to the screen, which
        // makes the expected text independent of any signed-in account.
        how.perms = PosPermissions({QStringLiteral("pos.tables")}, QStringLiteral("employee"), name);
        TableOrderScreen *screen = rig.open(how);
        auto *user = screen->toolbar()->findChild<TableOrderToolbarUserSegment *>(QStringLiteral("toolbar.user"));
        QVERIFY(user && user->isVisible());
        QTRY_COMPARE(user->nameLabel()->text(), name);
        // The text check above is not enough, since an elided label can still report its full
        // text; isElided tells whether it was cut when shown. On failure the message gives the
        // width the label got.
        QVERIFY2(!user->nameLabel()->isElided(), qPrintable(QString::number(user->nameLabel()->width())));
        // The role may be left out when space is short, but if it is visible it must have at least
        // the width it asks for.
        QVERIFY(!user->roleLabel()->isVisible() || user->roleLabel()->width() >= user->roleLabel()->sizeHint().width());
        auto *title = screen->toolbar()->tableSegment()->findChild<PosElidedLabel *>(QStringLiteral("title"));
        QVERIFY(title && title->isVisible() && !title->isElided());
        auto *subtitle = screen->toolbar()->tableSegment()->findChild<PosElidedLabel *>(QStringLiteral("subtitle"));
        // No subtitle widget and a hidden one both count as not repeating the title.
        QVERIFY(!subtitle || !subtitle->isVisible());
    }

    // Forces the answers out of order: the Arabic menu is asked first and answered last. The load
    // that is out of date must still end, but must not replace the newer English menu.
    void twoQuickLanguageChangesKeepTheLast()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        const QString englishName = screen->controller()->menu().categories().first().name();
        // The Arabic menu answers only after the English one.
        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/menu"), standin::Response::held(), 1);
        // Both spies are set before the first language change, so neither the held request nor the
        // end of a load can be missed.
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QSignalSpy loaded(screen->controller(), &TableOrderScreenController::loadEnded);
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        // Switching back only once the Arabic request has reached the server makes sure that the
        // held response is spent on it. The fault covers one request, so the English one that
        // follows is answered normally.
        QVERIFY(held.wait(15000));
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
        // Only the English load can end here, because the Arabic one is still held.
        QVERIFY(loaded.wait(15000));
        QCOMPARE(screen->controller()->menu().categories().first().name(), englishName);
        rig.f.server.releaseHeld();
        // Two ends in all: the English load and then the late Arabic one. Waiting for the second
        // is what gives the late menu its chance to do harm before the name is compared again.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 15000);
        tableOrderDrain();
        QCOMPARE(screen->controller()->menu().categories().first().name(), englishName);
        QCOMPARE(screen->face(), QStringLiteral("ready"));
    }

    // Refresh.

    void tickFetchesAndApplies()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        QVERIFY(tableOrderLines(screen).isEmpty());
        // Seeded after the screen opened, so the server knows two lines that the screen does not.
        // Only a fetch can bring them in.
        rig.seedOrder(2);
        rig.forgetRequests();
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString())).size(), 1);
        QCOMPARE(tableOrderLines(screen).size(), 2);
        QVERIFY(screen->controller()->orderHasLines());
        // Periodic: the timer runs again after the tick, every 5 seconds.
        QVERIFY(rig.refreshTimer->isActive());
        QCOMPARE(rig.refreshTimer->intervals.last(), 5000);
    }

    // While settling, a tick still runs to its end, but sends no read of the table and leaves the
    // screen as it was, even though the server has two new lines.
    void noFetchWhileSettling()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        rig.seedOrder(2);
        rig.forgetRequests();
        screen->controller()->setSettling(true);
        QVERIFY(rig.tickAndWait());
        QVERIFY(rig.requestsTo(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString())).isEmpty());
        QVERIFY(tableOrderLines(screen).isEmpty());
    }

    // Settling has to be checked again when the answer arrives, not only when the fetch starts.
    // Here the request leaves before settling begins, so the check made at the tick lets it
    // through and only the later one can drop the two lines.
    void answerAfterSettlingBeganIsDropped()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        rig.seedOrder(2);
        rig.f.server.setFault(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString()), standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
        QVERIFY(rig.tick());
        QVERIFY(held.wait(15000));
        // The request must already be at the server at this point. Setting this before the tick
        // would repeat the previous test and never reach the late answer.
        screen->controller()->setSettling(true);
        rig.f.server.releaseHeld();
        // refreshEnded comes for a dropped answer as well, so it marks the moment after which an
        // unchanged screen means something.
        QVERIFY(ended.wait(15000));
        QVERIFY(tableOrderLines(screen).isEmpty());
    }

    // The line count decides whether an answer replaces an order whose kitchen dispatch is shown
    // ahead of the server. With 2 lines on both sides the screen keeps its 0 pending although the
    // server says 2. With a third line on the server the counts differ, the answer is applied, and
    // all 3 lines are pending again.
    void dispatchRule_data()
    {
        QTest::addColumn<bool>("serverAddsLine");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<int>("pendingAfter");
        QTest::newRow("same count, more pending on the server: kept") << false << 2 << 0;
        QTest::newRow("another count: applied") << true << 3 << 3;
    }
    void dispatchRule()
    {
        QFETCH(bool, serverAddsLine);
        QFETCH(int, linesAfter);
        QFETCH(int, pendingAfter);
        TableOrderScreenRig rig;
        // Passing false seeds lines not yet sent to the kitchen, which is why 2 are pending once
        // the screen is open.
        rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        QCOMPARE(screen->controller()->orderState().kitchenPendingLineCount(), 2);
        // A dispatch shown here that the server has not recorded yet.
        const auto flow = screen->flow();
        QVERIFY(flow->applier()->apply(flow->session()->currentEntity->withOptimisticKitchenDispatch(), true));
        QCOMPARE(screen->controller()->orderState().kitchenPendingLineCount(), 0);
        // Adds to the order already on the table, so the server then holds 3 unsent lines.
        if (serverAddsLine)
            rig.seedOrder(1, false);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(tableOrderLines(screen).size(), linesAfter);
        QCOMPARE(screen->controller()->orderState().kitchenPendingLineCount(), pendingAfter);
    }

    // A fetch answered after a later one was asked is dropped. The later one is a read of its own:
    // this terminal changed the order after the first was sent, so the first's answer could not
    // serve it; it goes on the wire once the first has landed, never beside it.
    void olderFetchAnsweredLateIsDropped()
    {
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        QCOMPARE(screen->controller()->guestCount(), 1);
        const QString table = TableOrderScreenRig::tablePath(QString());
        rig.f.server.setFault(QStringLiteral("GET"), table, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        QVERIFY(rig.tick());
        QVERIFY(held.wait(15000));
        // This write is what sets the two refreshes apart. Without it the second tick could share
        // the held fetch, as refreshesAskedMeanwhileShareTheFetchOnItsWay shows.
        runTask(screen->controller()->setGuestCount(2));
        // Drops the held read from the record, so the counts that follow, 0 now and 1 at the end,
        // concern the second read alone.
        rig.forgetRequests();
        QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
        QVERIFY(rig.tick());
        QCoreApplication::processEvents();
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), table).size(), 0);
        QCOMPARE(screen->controller()->guestCount(), 2);

        // The guest count goes 1 at opening, 2 by this terminal, 5 on the server. A held answer is
        // made up when released, so the first fetch would already bring 5; a screen still showing
        // 2 when it ends proves that its answer was not applied. The 5 may come only from the
        // second read.
        rig.f.restaurant.updateOrder(TableOrderScreenRig::tableId, 5, std::nullopt, orderId);
        rig.f.server.releaseHeld();
        QVERIFY(ended.wait(15000));
        QCOMPARE(screen->controller()->guestCount(), 2); // the first fetch started before the second: dropped
        // The spy was made after the first tick, but that fetch was still held, so both ends are
        // counted.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 15000);
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), table).size(), 1);
        QCOMPARE(screen->controller()->guestCount(), 5);
    }

    // Refreshes asked while one is on its way (the timer's, a sync event's for this table, one
    // for every table) take its answer: the table is read once, and the screen shows what it read.
    void refreshesAskedMeanwhileShareTheFetchOnItsWay()
    {
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        const QString table = TableOrderScreenRig::tablePath(QString());
        rig.f.server.setFault(QStringLiteral("GET"), table, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        // Cleared before the tick, so the held read is itself the one request counted at the end.
        rig.forgetRequests();
        QVERIFY(rig.tick());
        QVERIFY(held.wait(15000));
        // Each of the three requests for a refresh has to end on its own, although they share one
        // answer: one for the tick, one for the table's event and one for the event for all
        // tables.
        QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
        rig.events.notifyReconciled(QString::number(TableOrderScreenRig::tableId));
        rig.events.notifyReconcileAll();
        // The events reach the screen, whose refreshes then wait for the fetch on its way.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Changed while the read is held and still seen as 4 with a single request, so the shared
        // answer reflects the table as it stood at the release.
        rig.f.restaurant.updateOrder(TableOrderScreenRig::tableId, 4, std::nullopt, orderId);
        rig.f.server.releaseHeld();
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), table).size(), 1);
        QCOMPARE(screen->controller()->guestCount(), 4);
    }

    // "3" is the table the rig opens by default and "4" another one. The "*" is only this test's
    // mark for notifyReconcileAll and is never passed on as a table key.
    void syncEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("fetches");
        QTest::newRow("this table reconciled") << QStringLiteral("3") << true;
        QTest::newRow("another table reconciled") << QStringLiteral("4") << false;
        QTest::newRow("reconcile all") << QStringLiteral("*") << true;
    }
    void syncEvents()
    {
        QFETCH(QString, event);
        QFETCH(bool, fetches);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        // The line is put on the server after opening, so it appears on the screen only if the
        // event led to a fetch.
        rig.seedOrder(1);
        rig.forgetRequests();
        QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
        if (event == QLatin1String("*"))
            rig.events.notifyReconcileAll();
        else
            rig.events.notifyReconciled(event);
        if (fetches) {
            QVERIFY(ended.wait(15000));
            QCOMPARE(tableOrderLines(screen).size(), 1);
        } else {
            // There is no signal to wait for when nothing should happen, so queued events are run
            // and then both the spy and the request record must be empty.
            tableOrderDrain();
            QVERIFY(ended.isEmpty());
        }
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString())).size(),
                 fetches ? 1 : 0);
    }

    // The two triggers differ during the first load: a sync event for the table fetches at once, a
    // timer tick does not. Holding the claim keeps the screen in its loading face for as long as
    // the test needs.
    void reconciledDuringLoadingRefreshes()
    {
        TableOrderScreenRig rig;
        rig.f.server.setFault(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QStringLiteral("/claim")),
                              standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        TableOrderScreenRig::Open how;
        // With the claim held, the load cannot finish, so open must not wait for it.
        how.waitForLoad = false;
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(held.wait(15000));
        QCOMPARE(screen->face(), QStringLiteral("loading"));
        QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
        rig.events.notifyReconciled(QStringLiteral("3"));
        QVERIFY(ended.wait(15000));
        // The record was not cleared after opening, so a count of 1 also shows that the load
        // itself had not read the table while its claim was unanswered.
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString())).size(), 1);
        // The tick does not fetch while loading.
        QVERIFY(rig.tick());
        tableOrderDrain();
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString())).size(), 1);
        // Lets the first load finish, which shows that the refresh in the middle of it did not
        // stop it from completing.
        rig.f.server.releaseHeld();
        QVERIFY(rig.waitLoaded());
    }

    // Leaving.

    void toolbarBackLeavesAtOnceAndReleasesTheSession()
    {
        TableOrderScreenRig rig;
        rig.open();
        rig.forgetRequests();
        QTest::mouseClick(rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.back")), Qt::LeftButton);
        QTRY_VERIFY(rig.stack->current()->objectName() == QStringLiteral("tablesOverview"));
        QCOMPARE(rig.releaseDialogs, 0);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/release"))).size(), 1);
    }

    void platformBackWithLinesLeaves_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Alt+Left") << false;
        QTest::newRow("mouse back button") << true;
    }
    void platformBackWithLinesLeaves()
    {
        QFETCH(bool, mouse);
        TableOrderScreenRig rig;
        // One line is enough to avoid the reason dialog that the platform's back opens on an empty
        // table.
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        // Escape belongs to dialogs: the page stays.
        QTest::keyClick(screen, Qt::Key_Escape);
        tableOrderDrain();
        QVERIFY(tableOrderOnTop(rig));
        // The press alone has to be enough for the mouse's back button; no release is sent here.
        // It lands on the cart region, a child of the screen, and must still reach the back
        // handling.
        if (mouse)
            QTest::mousePress(screen->body()->cartRegion(), Qt::BackButton);
        else
            QTest::keyClick(screen, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(rig.stack->current()->objectName() == QStringLiteral("tablesOverview"));
        QCOMPARE(rig.releaseDialogs, 0);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/release"))).size(), 1);
    }

    // The action is carried as an int column and cast back to the enum when it is run.
    void platformBackClosesTheDialogFirst_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::addColumn<int>("action");
        QTest::newRow("Alt+Left in the discount dialog") << false << int(TableOrderToolbarAction::discount);
        QTest::newRow("mouse back in the discount dialog") << true << int(TableOrderToolbarAction::discount);
        QTest::newRow("Alt+Left in the settlement") << false << int(TableOrderToolbarAction::settle);
        QTest::newRow("mouse back in the settlement") << true << int(TableOrderToolbarAction::settle);
    }
    // The platform's back with a dialog open closes that dialog, as its close button would, and
    // the table stays open; the next back, with no dialog, leaves.
    void platformBackClosesTheDialogFirst()
    {
        QFETCH(bool, mouse);
        QFETCH(int, action);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        // The second back removes the page and may delete it, so the pointer has to become null by
        // itself instead of dangling.
        QPointer<TableOrderScreen> screen = rig.open();
        // The target is chosen afresh at each call, as it would be for a real user: with a dialog
        // open the mouse event goes to the topmost dialog's content, otherwise to the cart. Keys
        // go to the widget with focus, or to the screen when none has it.
        const auto back = [&] {
            if (mouse) {
                QWidget *under = PosOverlay::openIn(screen).isEmpty()
                                     ? static_cast<QWidget *>(screen->body()->cartRegion())
                                     : PosOverlay::openIn(screen).last()->content();
                QTest::mousePress(under, Qt::BackButton);
                QTest::mouseRelease(under, Qt::BackButton);
            } else {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : screen, Qt::Key_Left, Qt::AltModifier);
            }
        };
        screen->runAction(TableOrderToolbarAction(action));
        QTRY_COMPARE(PosOverlay::openIn(screen).size(), 1);
        // Clears the record so that the check after the first back covers that back only: closing
        // a dialog must not release the session.
        rig.forgetRequests();
        back();
        QTRY_VERIFY(PosOverlay::openIn(rig.window.get()).isEmpty());
        tableOrderDrain();
        QVERIFY(screen && tableOrderOnTop(rig));
        // The dialog can disappear before the flow behind it has finished. The second back is sent
        // only when settling and busy are both off, so that it meets an idle screen.
        QTRY_VERIFY(!screen->controller()->settling() && !screen->controller()->busy());
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/release"))).isEmpty());
        back();
        QTRY_VERIFY(rig.stack->current()->objectName() == QStringLiteral("tablesOverview"));
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/release"))).size(), 1);
    }

    // An empty reason stands for a cashier who cancels the dialog. Only a given reason that the
    // server accepts leads out of the page; a cancel or a failed release keeps the table open.
    void platformBackOnEmptyTable_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("releaseFails");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("cancelled: stays") << QString() << false << false;
        QTest::newRow("a reason: released and left") << QStringLiteral("wrong table") << false << true;
        QTest::newRow("release fails: retry message, stays") << QStringLiteral("wrong table") << true << false;
    }
    void platformBackOnEmptyTable()
    {
        QFETCH(QString, reason);
        QFETCH(bool, releaseFails);
        QFETCH(bool, leaves);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        // Left unset in the cancelled row, so the rig's dialog hands back no reason.
        if (!reason.isEmpty())
            rig.releaseReason = reason;
        if (releaseFails)
            rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release")),
                                  standin::Response::json(standin::Json{{"message", "no"}}, 500));
        rig.forgetRequests();
        // Called directly and run to its end, so the dialog count and the request record are final
        // when they are read.
        runTask(screen->onPlatformBack());
        QCOMPARE(rig.releaseDialogs, 1);
        QCOMPARE(rig.releaseDialogText, screen->controller()->tableDisplayText());
        // This is the table's own /release, which carries the reason; the /session/release seen in
        // the other tests is a separate request.
        const auto releases = rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/release")));
        QCOMPARE(releases.isEmpty(), reason.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(QString::fromStdString(releases.last().json().value("reason", std::string())), reason);
        if (leaves) {
            QTRY_VERIFY(rig.stack->current()->objectName() == QStringLiteral("tablesOverview"));
        } else {
            tableOrderDrain();
            QVERIFY(tableOrderOnTop(rig));
            // A second back asks again.
            runTask(screen->onPlatformBack());
            QCOMPARE(rig.releaseDialogs, 2);
        }
        // Checked in all rows: only the failed release may leave a message, and its text is the
        // translated retry label. In the rows that stay, this is read after the second back.
        QCOMPARE(rig.snackText(), releaseFails ? posL10n().t(QStringLiteral("common.retry")) : QString());
    }

    // An open screen is counted as activity and has a patch for its table in the floor plan.
    // Whichever way it goes, both must be gone afterwards and the table must be announced exactly
    // once.
    void disposalHandsTheTableBack_data()
    {
        QTest::addColumn<bool>("pushAndClear");
        QTest::newRow("popped") << false;
        QTest::newRow("push-and-clear at sign-out") << true;
    }
    void disposalHandsTheTableBack()
    {
        QFETCH(bool, pushAndClear);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        QCOMPARE(rig.activity.openTableOrderScreens(), 1);
        // Looks for a patch under the rig's table id in the shared floor plan instance, so patches
        // for other tables do not count.
        auto patched = [] {
            for (const auto &[id, patch] : PosFloorPlanLiveSync::instance().patches())
                if (id == TableOrderScreenRig::tableId)
                    return true;
            return false;
        };
        QVERIFY(patched());
        // Opening may announce the table too; clearing leaves only what the disposal announces.
        rig.announced.clear();
        // The checks differ in timing. After leave() the screen is already unmounted, with count
        // and patch taken back, before the widget is deleted. With push-and-clear nothing is
        // checked until the widget has gone, as no leave() is called by the test.
        if (pushAndClear) {
            rig.stack->pushAndClear(new QWidget);
        } else {
            runTask(screen->leave());
            QVERIFY(!screen->isMounted());
            QCOMPARE(rig.activity.openTableOrderScreens(), 0);
            QVERIFY(!patched());
        }
        QTRY_VERIFY(rig.screen.isNull());
        QCOMPARE(rig.activity.openTableOrderScreens(), 0);
        QVERIFY(!patched());
        QTRY_COMPARE(rig.announced, QStringList{QStringLiteral("3")});
        // A second hand-back, for instance one from leave() and another from the deletion, would
        // put "3" in the list twice. Draining first gives a late one time to arrive.
        tableOrderDrain();
        QCOMPARE(rig.announced, QStringList{QStringLiteral("3")});
        QCOMPARE(rig.activity.openTableOrderScreens(), 0);
    }

    // The guard: actions run only when their control is shown and enabled at the call.
    void actionsAreCheckedAtTheCall_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("runs");
        QTest::newRow("with the right") << QStringList{QStringLiteral("pos.tables.settle")} << 1 << false << true;
        QTest::newRow("without the right") << QStringList{QStringLiteral("pos.tables.cancel")} << 1 << false << false;
        QTest::newRow("empty order") << QStringList{QStringLiteral("pos.tables.settle")} << 0 << false << false;
        QTest::newRow("busy") << QStringList{QStringLiteral("pos.tables.settle")} << 1 << true << false;
    }
    void actionsAreCheckedAtTheCall()
    {
        QFETCH(QStringList, rights);
        QFETCH(int, lines);
        QFETCH(bool, busy);
        QFETCH(bool, runs);
        TableOrderScreenRig rig;
        if (lines > 0)
            rig.seedOrder(lines);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff(rights);
        TableOrderScreen *screen = rig.open(how);
        screen->controller()->setBusy(busy);
        rig.forgetRequests();
        // Calls the action directly instead of clicking, which goes past a hidden or disabled
        // button and leaves the check inside runAction as the only barrier.
        screen->runAction(TableOrderToolbarAction::settle);
        QCOMPARE(screen->actionsRun().size(), runs ? 1 : 0);
        // Only an allowed action starts its flow (the settlement: a flow that writes nothing yet).
        QCOMPARE(screen->controller()->settling(), runs);
        tableOrderDrain();
        // Opening the settlement may read but must not write, so any method other than GET fails.
        // A refused action must send nothing at all.
        for (const standin::Request &r : rig.f.apiRequests())
            QCOMPARE(r.method, QStringLiteral("GET"));
        if (!runs)
            QVERIFY(rig.f.apiRequests().isEmpty());
        if (runs)
            QTRY_COMPARE(PosOverlay::openIn(rig.window.get()).size(), 1);
        // The settlement flow lasts as long as its dialog. Closing it and waiting for settling to
        // clear lets the flow finish while the rig still exists.
        PosOverlay::closeAll(rig.window.get());
        QTRY_VERIFY(!screen->controller()->settling());
    }

    // The remote editor band.

    void bandNamesTheOtherCashierUntilTheirSessionEnds()
    {
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        // A short period makes the next heartbeat come within moments, and it is the heartbeat's
        // answers that raise and clear the band.
        how.heartbeatPeriod = std::chrono::milliseconds(30);
        TableOrderScreen *screen = rig.open(how);
        TableSoftLockBanner *band = screen->banner();
        QVERIFY(band->isHidden());
        rig.claimElsewhere();
        QTRY_VERIFY_WITH_TIMEOUT(!band->isHidden(), 15000);
        QCOMPARE(band->text(), QStringLiteral("Another cashier is editing this table: Omar Cashier"));
        QCOMPARE(band->textLabel()->text(), band->text());
        // Toolbar and band may have different parents, so the toolbar's top is mapped into the
        // band's parent before comparing: the band must end above it.
        QVERIFY(band->geometry().bottom() < screen->toolbar()->mapTo(band->parentWidget(), QPoint()).y());
        // Nothing is blocked by it.
        QVERIFY(rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.drawer"))->effectivelyEnabled());

        // A heartbeat answered with success and no editor stands for the other cashier's session
        // having ended, and must take the band away.
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/heartbeat")),
                              standin::Response::json(standin::Json::object(), 200));
        QTRY_VERIFY_WITH_TIMEOUT(band->isHidden(), 15000);
        QCOMPARE(band->height() > 0 && band->isVisible(), false);
    }

    // A 409 heartbeat without a name must clear a name recorded earlier, since the band has nobody
    // to show.
    void conflictWithoutANameLeavesNoBand()
    {
        TableOrderScreenRig rig;
        TableRemoteEditorHint::instance().setRemoteEditor(QStringLiteral("3"), QStringLiteral("Sara"));
        TableOrderScreenRig::Open how;
        how.heartbeatPeriod = std::chrono::milliseconds(30);
        QSignalSpy changed(&TableRemoteEditorHint::instance(), &TableRemoteEditorHint::changed);
        // The fault is in place before the screen opens. Otherwise an early heartbeat could
        // succeed and clear the band, and the test would pass without a conflict ever being
        // handled.
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/session/heartbeat")),
                              standin::Response::json(standin::Json::object(), 409));
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(!screen->banner()->isHidden()); // recorded before the screen opened
        QTRY_VERIFY_WITH_TIMEOUT(screen->banner()->isHidden(), 15000);
    }

    // Hints are kept by table key: table 4 must not show the name recorded for table 3, and
    // opening it must not erase that name either.
    void anotherTableShowsNoBand()
    {
        TableOrderScreenRig rig;
        TableRemoteEditorHint::instance().setRemoteEditor(QStringLiteral("3"), QStringLiteral("Sara"));
        TableOrderScreenRig::Open how;
        how.table = 4;
        how.label = QStringLiteral("4");
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(screen->banner()->isHidden());
        QCOMPARE(TableRemoteEditorHint::instance().editorFor(QStringLiteral("3")), std::optional<QString>(QStringLiteral("Sara")));
    }

    // Messages.

    void snackSizes_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("bar");
        QTest::newRow("desktop: 340 wide") << QSize(1366, 768) << QRect((1366 - 340) / 2, 0, 340, 0);
        QTest::newRow("phone: the width less 16 a side") << QSize(480, 800) << QRect(16, 0, 448, 0);
    }
    void snackSizes()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, bar);
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.size = window;
        TableOrderScreen *screen = rig.open(how);
        // Two messages in a row: the second must take the place of the first. The tags are there
        // to be shown as typed, which the text comparison and the plain text check at the end
        // confirm.
        screen->snack(QStringLiteral("<b>first</b>"));
        screen->snack(QStringLiteral("<b>Kebab</b> is off the menu today, sorry"));
        PosSnackBar *shown = PosSnackBar::current(rig.window.get());
        QVERIFY(shown);
        // Both bars are still children of the window, 2 - 1 = 1, because the replaced one is not
        // deleted at once. That is why the bar on show is taken from current() and not from
        // findChildren.
        QCOMPARE(rig.window->findChildren<PosSnackBar *>().size() - 1, 1); // the first one is going
        QCOMPARE(shown->text(), QStringLiteral("<b>Kebab</b> is off the menu today, sorry"));
        QCOMPARE(shown->x(), bar.x());
        QCOMPARE(shown->width(), bar.width());
        // QRect's bottom() is y + height - 1, so the further 1 is taken off to get the true gap
        // below the bar: 20 in a window narrower than 600, 16 otherwise.
        QCOMPARE(rig.window->height() - shown->geometry().bottom() - 1, window.width() < 600 ? 20 : 16);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // The addition is started without a result to wait for, so the server's refusal has no caller
    // to go to. Its message must reach the cashier through the snack bar, word for word.
    void backgroundAdditionFailureIsShown()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/items")),
                              standin::Response::json(standin::Json{{"message", "Item unavailable"}}, 422));
        screen->flow()->cart()->addItemsFast({Json{{"item_id", 101}, {"qty", 1}}},
                                             {OptimisticAddLineDisplay(QStringLiteral("Kebab"), 5000)}, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), QStringLiteral("Item unavailable"), 15000);
    }

    // A change of this table that the server refuses for good when the queue sends it leaves
    // the screen, also after the next refresh: the dish added while the server could not be
    // reached goes (all of the order when the server has closed it), and lines sent to the
    // kitchen that way show as unsent again. The screen shows the server's order.
    void aChangeRefusedForGoodLeavesTheScreen_data()
    {
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<bool>("settledElsewhere");
        QTest::newRow("addition, order settled elsewhere") << false << true;
        QTest::newRow("addition, five conflicts") << false << false;
        QTest::newRow("kitchen send, five refusals") << true << false;
    }
    void aChangeRefusedForGoodLeavesTheScreen()
    {
        QFETCH(bool, kitchen);
        QFETCH(bool, settledElsewhere);
        TableOrderScreenRig rig;
        // The line starts as unsent only in the kitchen row, which gives it 1 pending line to
        // send. In the addition rows it has already been sent, so pending starts at 0.
        const qint64 orderId = rig.seedOrder(1, !kitchen);
        TableOrderScreen *screen = rig.open();
        // Adds up quantities instead of counting lines, so the result is 2 whether the added dish
        // becomes a line of its own or raises the quantity of an existing one.
        const auto quantity = [screen] {
            double qty = 0;
            if (const auto &state = screen->controller()->orderState().state())
                for (const PosOrderLineView &line : state->lines())
                    qty += line.qty();
            return qty;
        };
        const auto pending = [screen] { return screen->controller()->orderState().kitchenPendingLineCount(); };
        QCOMPARE(quantity(), 1.0);
        QCOMPARE(pending(), kitchen ? 1 : 0);

        // With the network down the change is shown on the screen and goes to the offline queue.
        // The server does not hear of it until the replay.
        rig.f.takeNetworkDown();
        if (kitchen) {
            screen->runAction(TableOrderToolbarAction::sendKitchen);
            QTRY_VERIFY(!screen->controller()->dispatching());
            QCOMPARE(pending(), 0);
        } else {
            screen->flow()->cart()->addItemsFast({Json{{"item_id", 101}, {"qty", 1}}}, {OptimisticAddLineDisplay(QStringLiteral("Kebab"), 5000)},
                                                 orderId);
            QTRY_COMPARE(quantity(), 2.0);
            // Queued, not still on its way.
            QTRY_VERIFY(!screen->flow()->cart()->isBusy());
        }
        // Exactly one queued change has to exist before the replay; otherwise the empty queue
        // checked after it would prove nothing.
        QCOMPARE(runTask(rig.f.offline->store.loadPending()).size(), 1);
        // Must come before the new fault is set, since it clears all faults, and before the
        // replay, which has to reach the server to be refused.
        rig.f.server.clearFaults();
        if (settledElsewhere) {
            rig.f.settleElsewhere(TableOrderScreenRig::tableId, orderId);
        } else {
            rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(kitchen ? QStringLiteral("/dispatch") : QStringLiteral("/items")),
                                  standin::Response::json(standin::Json{{"message", "The table is being changed on another terminal."}}, 409));
        }
        rig.f.replayQueue();
        // The refused change has been given up and removed from the queue, so no later replay can
        // bring it back.
        QVERIFY(runTask(rig.f.offline->store.loadPending()).isEmpty());

        // What the server holds at the end: nothing when the order was settled elsewhere,
        // otherwise the one seeded line without the added dish.
        const double shown = settledElsewhere ? 0.0 : 1.0;
        QTRY_COMPARE(quantity(), shown);
        QTRY_COMPARE(pending(), kitchen ? 1 : 0);
        // The screen has already dropped the change by itself. One more refresh checks that the
        // server's answer agrees and that the refused change does not come back with it.
        QVERIFY(rig.tickAndWait());
        QCOMPARE(quantity(), shown);
        QCOMPARE(pending(), kitchen ? 1 : 0);
        // Lines known to the server have positive ids. An id of 0 or below, or one that is not a
        // number and so converts to 0, would be a leftover of the local addition.
        for (const QString &line : tableOrderLines(screen))
            QVERIFY2(line.toLongLong() > 0, "a line only this screen holds");
    }

    // Money text.

    void fmt_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("1250.4") << 1250.4 << QStringLiteral("1,250");
        QTest::newRow("-1250.5") << -1250.5 << QStringLiteral("-1,251");
        QTest::newRow("0") << 0.0 << QStringLiteral("0");
        QTest::newRow("-0.4") << -0.4 << QStringLiteral("0");
        QTest::newRow("1234567") << 1234567.0 << QStringLiteral("1,234,567");
    }
    void fmt()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(TableOrderScreen::fmt(amount), text);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the generated moc file has to be
// included below; without it the meta-object that Qt Test uses to find the slots would not be
// defined.
POS_TEST(TestTableOrderScreen)

#include "test_table_order_screen.moc"
