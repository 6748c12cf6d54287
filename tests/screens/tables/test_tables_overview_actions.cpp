/*
 * Drives the tables overview screen against a scripted POS server, through real button clicks and
 * through direct calls on its actions object, then checks what went over the wire, what message
 * was shown and what state was left. Tests build a TablesScreenRig, which holds the server, the
 * page stack and the screen, shape the server's data or faults, open the screen and usually forget
 * the requests made so far, so that only the action's own are counted. The actions are coroutines:
 * runTask waits for one to end, while posRunDetached and clicks return at once and need the QTRY
 * checks. The data functions supply the expected outcome for their rows, with messages translated
 * in the locale that initTestCase sets.
 */
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_screen.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "support/async_test.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/widget_test_env.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Counts recorded API requests by exact method and by path prefix, so one call covers every
// register id and any path below it.
int actionRequests(const TablesScreenRig &rig, const QString &method, const QString &prefix)
{
    int n = 0;
    for (const standin::Request &r : rig.f.apiRequests())
        n += r.method == method && r.path.startsWith(prefix) ? 1 : 0;
    return n;
}

// Translates at the moment of the call, so the language has to be set before a data function
// builds its rows with it.
QString actionText(const char *key)
{
    return posL10n().t(QString::fromLatin1(key));
}

} // namespace

// The header actions: counter tables of the register, invoice recall, menu refresh, settings and
// the shift summary; which controls show for which rights, and that each action checks its right
// again and ignores repeats while it runs.
class TestTablesOverviewActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // English is fixed for the whole class: expected texts go through the same translations, and
    // the literal server messages are compared as written.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // An empty snack means that no message may appear, and an empty request that nothing may be
    // sent to the registers. The request text is tested for emptiness only; counterTables() spells
    // out the exact paths itself.
    void counterTables_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("openTables");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("request");
        QTest::newRow("add without a register") << false << true << 0 << actionText("register.setupRequired") << QString();
        QTest::newRow("remove without a register") << false << false << 0 << actionText("register.setupRequired")
                                                   << QString();
        QTest::newRow("add") << true << true << 0 << QString() << QStringLiteral("POST /registers/1/tables");
        QTest::newRow("remove, the last one open") << true << false << 1 << QString()
                                                   << QStringLiteral("DELETE second");
        // Three open orders fill all three counter tables, which leaves none to remove.
        QTest::newRow("remove, all open") << true << false << 3 << actionText("register.noEmptyTable") << QString();
    }
    void counterTables()
    {
        QFETCH(bool, bound);
        QFETCH(bool, add);
        QFETCH(int, openTables);
        QFETCH(QString, snack);
        QFETCH(QString, request);
        TablesScreenRig rig;
        if (bound)
            rig.bindRegister(1);
        // Two more counter tables for register 1; a bound register then lists three, which the
        // index arithmetic below counts on.
        rig.f.restaurant.addCounterTable(1);
        rig.f.restaurant.addCounterTable(1);
        auto in = rig.inputs();
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        // The ids before the action are the baseline for telling which table went away.
        QList<qint64> ids = rig.tableIds();
        if (bound) {
            QCOMPARE(ids.size(), 3);
            // The last ones first: with one open, the second is the last removable.
            for (int i = 0; i < openTables; ++i)
                rig.f.openOrder(ids[2 - i], {{101, 1.0}});
            if (openTables > 0) {
                // The orders were opened on the server directly, so the screen has to load again
                // before the action can see which tables are taken.
                runTask(screen->controller()->load(false, true));
                rig.settle();
            }
        }
        // Drops the requests of opening and loading, so that the counts below belong to the add or
        // remove alone.
        rig.f.forgetRequests();
        runTask(add ? screen->actions()->addParkTable() : screen->actions()->removeParkTable());
        rig.settle();
        QCOMPARE(rig.snackText(), snack);
        // The task has ended by now, so busy must be cleared on the refused paths as well as on
        // the successful ones.
        QVERIFY(!screen->controller()->busy());
        if (request.isEmpty()) {
            // The refusals are decided on the terminal: neither method may reach any register
            // path.
            QCOMPARE(actionRequests(rig, QStringLiteral("POST"), QStringLiteral("/api/v1/pos/registers")), 0);
            QCOMPARE(actionRequests(rig, QStringLiteral("DELETE"), QStringLiteral("/api/v1/pos/registers")), 0);
            return;
        }
        if (add) {
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/registers/1/tables")).size(), 1);
            // Three tables before, four after, as the reloaded plan shows them.
            QCOMPARE(rig.tableIds().size(), 4);
        } else {
            // ids[2] has the open order, so the removal takes ids[1], the last empty one, although
            // ids[0] is empty too.
            QCOMPARE(rig.f.server
                         .requestsTo(QStringLiteral("DELETE"),
                                     QStringLiteral("/api/v1/pos/registers/1/tables/%1").arg(ids[1]))
                         .size(),
                     1);
            QCOMPARE(rig.tableIds(), (QList<qint64>{ids[0], ids[2]}));
        }
        // Reloaded, forced: two fetches besides the call's own.
        QCOMPARE(rig.waits.last(), 350);
    }

    // Two quick taps add one table: busy is set before the binding is read.
    void twoQuickAddsAddOne()
    {
        TablesScreenRig rig;
        rig.bindRegister(1);
        auto in = rig.inputs();
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        rig.f.forgetRequests();
        // Neither call is awaited, so the second starts while the first is still waiting for its
        // answer. Without the early busy flag both would go on to send a POST.
        posRunDetached(screen->actions()->addParkTable(), QStringLiteral("test: "));
        posRunDetached(screen->actions()->addParkTable(), QStringLiteral("test: "));
        QTRY_VERIFY(!screen->controller()->busy());
        // Settles before counting, so that a late second POST would still be seen.
        rig.settle();
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/registers/1/tables")).size(), 1);
    }

    // Each kind selects both the number given to the recall prompt and the end expected in
    // recall().
    void recall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cancelled") << QStringLiteral("cancelled");
        QTest::newRow("with its table") << QStringLiteral("table");
        QTest::newRow("without a table id") << QStringLiteral("noTable");
        QTest::newRow("refused") << QStringLiteral("refused");
    }
    // The rig answers the number prompt with recallNumber and counts in recallAsked how often it
    // was asked. The order is settled on table 5 beforehand, so a successful reopen leads back to
    // that table.
    void recall()
    {
        QFETCH(QString, kind);
        TablesScreenRig rig;
        const qint64 orderId = rig.settledOrder(5);
        // The server still reopens the order; only the table id is taken out of its answer, so the
        // screen learns that it worked but not which table to open.
        if (kind == QLatin1String("noTable"))
            rig.f.server.decorate(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/orders/reopen"),
                                  [](standin::Response answer) {
                                      // Parsed without exceptions: a body that is not JSON gives a
                                      // discarded value, which is_object() turns away before the
                                      // erase.
                                      Json body = Json::parse(answer.body.toStdString(), nullptr, false);
                                      if (body.is_object())
                                          body.erase("table_id");
                                      answer.body = QByteArray::fromStdString(body.dump());
                                      return answer;
                                  });
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        QVERIFY(screen->recallButton());
        // No value means the prompt was cancelled; 424242 is a number the server has no order for;
        // the other kinds give the settled order's own number.
        rig.recallNumber = kind == QLatin1String("cancelled") ? std::nullopt
                           : kind == QLatin1String("refused") ? std::optional<qint64>(424242)
                                                              : std::optional<qint64>(orderId);
        rig.f.forgetRequests();
        // Watches from before the click, because a cancelled recall must not make the controller
        // announce any change, not even a short busy spell.
        QSignalSpy changes(screen->controller(), &FloorOverviewController::changed);
        QTest::mouseClick(screen->recallButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.recallAsked, 1);
        const int reopens = kind == QLatin1String("cancelled") ? 0 : 1;
        QTRY_COMPARE(int(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/orders/reopen")).size()),
                     reopens);
        if (kind == QLatin1String("cancelled")) {
            // A cancelled recall leaves nothing to wait for, so pending work is settled first;
            // otherwise the zero counts would be read too early.
            rig.settle();
            QCOMPARE(changes.count(), 0);
            QVERIFY(!rig.tableOrderPage());
            return;
        }
        if (kind == QLatin1String("table")) {
            QTRY_VERIFY(rig.tableOrderPage());
            // The recall lasts as long as the table's page is open: the screen stays busy under
            // it, and the message comes only after the page is closed.
            QVERIFY(screen->controller()->busy());
            QCOMPARE(rig.opened.first().tableId, 5);
            QCOMPARE(rig.opened.first().taxesByDefault, true);
            rig.closeTableOrder();
            QTRY_COMPARE(rig.snackText(), posL10n().t(QStringLiteral("tables.recalledInvoice"),
                                                      {{QStringLiteral("id"), orderId}}));
        } else if (kind == QLatin1String("noTable")) {
            // Without a table there is no page to open, and the message is the general one,
            // without the order number.
            QTRY_COMPARE(rig.snackText(), actionText("tables.recalled"));
            QVERIFY(rig.opened.isEmpty());
        } else {
            // The server's own words are shown for a refusal, not a translated text.
            QTRY_COMPARE(rig.snackText(), QStringLiteral("Order not found."));
        }
        // Busy has to end on success and refusal alike, or the header actions would stay blocked.
        QTRY_VERIFY(!screen->controller()->busy());
    }

    // The server reopens the invoice and the answer is cut: the reopen goes once more and is refused,
    // the order being open now, or its answer is cut too. The shift's open orders are read, and what
    // the server did is shown.
    void aRepeatedRecall_data()
    {
        // The kinds differ in which of the two reopen requests reach the server and in whether the
        // table can be found and read afterwards.
        QTest::addColumn<QString>("kind");
        QTest::newRow("answer cut: its table opens") << QStringLiteral("cut");
        QTest::newRow("both answers cut: its table opens") << QStringLiteral("bothCut");
        QTest::newRow("answer cut, its table not on this plan") << QStringLiteral("elsewhere");
        QTest::newRow("answer cut, its table does not read") << QStringLiteral("unread");
        QTest::newRow("first never arrived, repeat refused") << QStringLiteral("refused");
        QTest::newRow("neither arrived") << QStringLiteral("unreached");
    }
    void aRepeatedRecall()
    {
        QFETCH(QString, kind);
        TablesScreenRig rig;
        const qint64 orderId = rig.settledOrder(5);
        const QString reopen = QStringLiteral("/api/v1/pos/orders/reopen");
        const QString notSettled = QStringLiteral("Only settled orders can be reopened.");
        // Whether the server really reopened the order: true for every kind in which a request was
        // routed, even when its answer was lost. The last check compares this with the server's
        // own shift report.
        const bool reopened = kind != QLatin1String("refused") && kind != QLatin1String("unreached");
        if (kind == QLatin1String("refused")) {
            // The two faults are used up in this order, once each: the first reopen is reset
            // before it is carried out, and the repeat gets the 422. The order therefore stays
            // settled, and the refusal is genuine.
            rig.f.server.setFault(QStringLiteral("POST"), reopen, standin::Response::reset(), 1);
            rig.f.server.setFault(QStringLiteral("POST"), reopen,
                                  standin::Response::json(Json{{"message", notSettled.toStdString()}}, 422), 1);
        } else if (kind == QLatin1String("unreached")) {
            // Both the first reopen and its repeat are reset, so the server never acts on either.
            rig.f.server.setFault(QStringLiteral("POST"), reopen, standin::Response::reset(), 2);
        } else {
            // Here the request is carried out and only then is the connection closed. With a count
            // of 1 the repeat reaches the real route, which refuses an order that is already open;
            // with 2 the repeat's answer is lost as well.
            rig.f.server.setFault(QStringLiteral("POST"), reopen, standin::Response::closeAfterRoute(),
                                  kind == QLatin1String("bothCut") ? 2 : 1);
        }
        // The order is found among the open ones, but reading table 5 fails, so its page cannot be
        // opened.
        if (kind == QLatin1String("unread"))
            rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/5"),
                                  standin::Response::json(Json{{"message", "Busy."}}, 503));
        // Gives every open table in the shift report a label that the plan does not have, so the
        // reopened order cannot be matched to a table on it.
        if (kind == QLatin1String("elsewhere"))
            rig.f.server.decorate(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/reports/shift-tables"),
                                  [](standin::Response answer) {
                                      Json body = Json::parse(answer.body.toStdString(), nullptr, false);
                                      for (Json &row : body["dine_in"]["open"]["tables"])
                                          row["table_label"] = "Terrace 9";
                                      answer.body = QByteArray::fromStdString(body.dump());
                                      return answer;
                                  });
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        rig.recallNumber = orderId;
        QTest::mouseClick(screen->recallButton(), Qt::LeftButton);
        // Exactly the first request and one repeat; the kinds part only after that.
        QTRY_COMPARE(int(rig.f.server.requestsTo(QStringLiteral("POST"), reopen).size()), 2);
        // Ends just like a plain recall: the cashier does not notice that an answer was lost.
        if (kind == QLatin1String("cut") || kind == QLatin1String("bothCut")) {
            QTRY_VERIFY(rig.tableOrderPage());
            QCOMPARE(rig.opened.first().tableId, 5);
            QCOMPARE(rig.opened.first().taxesByDefault, true);
            rig.closeTableOrder();
            QTRY_COMPARE(rig.snackText(), posL10n().t(QStringLiteral("tables.recalledInvoice"),
                                                      {{QStringLiteral("id"), orderId}}));
        } else if (kind == QLatin1String("elsewhere") || kind == QLatin1String("unread")) {
            // The reopening is still reported as done, since the server did it, but with no page
            // and no order number.
            QTRY_COMPARE(rig.snackText(), actionText("tables.recalled"));
            QVERIFY(rig.opened.isEmpty());
        } else {
            // A refusal of an order that is not open after all is shown in the server's words;
            // when nothing got through, the connection is named instead.
            QTRY_COMPARE(rig.snackText(), kind == QLatin1String("refused") ? notSettled : actionText("login.connectionError"));
            QVERIFY(rig.opened.isEmpty());
        }
        QTRY_VERIFY(!screen->controller()->busy());
        // Reads the server's data rather than the screen, so a message that claims a recall must
        // match an order that is really open.
        QCOMPARE(rig.f.restaurant.shiftTables()["dine_in"]["open"]["count"].get<int>(), reopened ? 1 : 0);
    }

    void menuRefresh_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<QString>("snack");
        QTest::newRow("refreshed") << false << actionText("tables.refreshMenuDone");
        QTest::newRow("offline") << true << actionText("tables.refreshMenuFailed");
    }
    void menuRefresh()
    {
        QFETCH(bool, transient);
        QFETCH(QString, snack);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        // Set after the screen has opened, so that the fault meets the refresh and not the first
        // load.
        if (transient)
            rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/menu"), standin::Response::reset());
        rig.f.forgetRequests();
        // The click only starts the refresh; the flag checked below must already be set when it
        // returns, and that is also what turns the second press away.
        QTest::mouseClick(screen->refreshMenuButton(), Qt::LeftButton);
        // A second press while it runs is ignored.
        posRunDetached(screen->actions()->refreshMenu(), QStringLiteral("test: "));
        QVERIFY(screen->controller()->menuRefreshing());
        QTRY_COMPARE(rig.snackText(), snack);
        QTRY_VERIFY(!screen->controller()->menuRefreshing());
        // One refresh: one fetch when the server answers.
        if (!transient)
            QCOMPARE(rig.f.gets(QStringLiteral("/api/v1/pos/menu")), 1);
    }

    // The names in shown stand in the order in which headerControls() looks for the controls,
    // since the lists are compared with their order.
    void headerControls_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("market");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{QStringLiteral("refresh"), QStringLiteral("recall"), QStringLiteral("reports"),
                              QStringLiteral("settings"), QStringLiteral("options"), QStringLiteral("summary")};
        QTest::newRow("owner") << QStringList{QStringLiteral("owner")} << false << QStringLiteral("dine_in") << all;
        // Even the owner gets neither recall nor the shift summary in the delivery section.
        QTest::newRow("owner, delivery") << QStringList{QStringLiteral("owner")} << false << QStringLiteral("delivery")
                                         << QStringList{QStringLiteral("refresh"), QStringLiteral("reports"),
                                                        QStringLiteral("settings"), QStringLiteral("options")};
        QTest::newRow("tables only") << QStringList{QStringLiteral("pos.tables")} << false << QStringLiteral("dine_in")
                                     << QStringList{QStringLiteral("refresh"), QStringLiteral("summary")};
        // Same right as the row above, but the market counter swaps the shift summary for the
        // options control.
        QTest::newRow("market cashier") << QStringList{QStringLiteral("pos.tables")} << true << QStringLiteral("dine_in")
                                        << QStringList{QStringLiteral("refresh"), QStringLiteral("options")};
        // These rights bring recall, reports and settings, but not the options.
        QTest::newRow("reopen, reports, orders")
            << QStringList{QStringLiteral("pos.tables.reopen"), QStringLiteral("pos.reports"), QStringLiteral("pos.orders")}
            << false << QStringLiteral("dine_in")
            << QStringList{QStringLiteral("refresh"), QStringLiteral("recall"), QStringLiteral("reports"),
                           QStringLiteral("settings"), QStringLiteral("summary")};
    }
    void headerControls()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, market);
        QFETCH(QString, section);
        QFETCH(QStringList, shown);
        TablesScreenRig rig;
        // "owner" alone is a marker for the full owner permissions; any other list is passed on as
        // a staff member's rights.
        const PosPermissions perms = rights == QStringList{QStringLiteral("owner")} ? TablesScreenRig::owner()
                                                                                     : TablesScreenRig::staff(rights);
        auto in = rig.inputs(perms);
        in.marketCounter = market;
        in.section = section;
        TablesOverviewScreen *screen = rig.open(in);
        QStringList actual;
        // Refresh and summary are judged by visibility, while recall, reports, settings and
        // options are judged by whether the button exists at all, so a button created but hidden
        // would count as shown.
        if (screen->refreshMenuButton() && screen->refreshMenuButton()->isVisible())
            actual << QStringLiteral("refresh");
        if (screen->recallButton())
            actual << QStringLiteral("recall");
        if (screen->settingsReportsButton())
            actual << QStringLiteral("reports");
        if (screen->settingsButton())
            actual << QStringLiteral("settings");
        if (screen->optionsButton())
            actual << QStringLiteral("options");
        if (screen->header()->shiftSummaryButton()->isVisible())
            actual << QStringLiteral("summary");
        QCOMPARE(actual, shown);
        // No onOpenRegisterSetup is given here, unlike in registerSetup(), so this button must be
        // missing whatever the rights.
        QVERIFY(!screen->registerSetupButton());

        // Actions whose control is hidden send and open nothing.
        rig.f.forgetRequests();
        // Calls the action directly, past the missing button: it has to stop before even asking
        // for a number.
        if (!shown.contains(QStringLiteral("recall")))
            runTask(screen->actions()->recallInvoice());
        QCOMPARE(rig.recallAsked, 0);
        // Both buttons lead to the same screen, so either one allows the action; it must do
        // nothing only when both are missing. A stack count of 1 is the overview alone.
        if (!shown.contains(QStringLiteral("reports")) && !shown.contains(QStringLiteral("settings"))) {
            screen->actions()->openSettingsReports();
            rig.settle();
            QCOMPARE(rig.stack->count(), 1);
        }
        if (!shown.contains(QStringLiteral("summary"))) {
            screen->openShiftSummary();
            rig.settle();
            QVERIFY(PosOverlay::openIn(screen).isEmpty());
        }
        // Left out for the market row, where adding and removing counter tables is a real action,
        // covered by counterTables().
        if (!market) {
            runTask(screen->actions()->addParkTable());
            runTask(screen->actions()->removeParkTable());
        }
        rig.settle();
        // Counts every API request, not just the ones expected from these actions, so any stray
        // call of a forbidden action fails the row.
        QCOMPARE(rig.f.apiRequests().size(), 0);
    }

    // Both settings controls push the settings and reports screen; the overview does not wait.
    void settingsPushed()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        QTest::mouseClick(screen->settingsButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.stack->count(), 2);
        QVERIFY(qobject_cast<PosSettingsReportsScreen *>(rig.stack->current()));
    }

    // The register setup goes to the host; refused while busy.
    void registerSetup()
    {
        TablesScreenRig rig;
        int asked = 0;
        auto in = rig.inputs();
        in.onOpenRegisterSetup = [&asked] { ++asked; };
        TablesOverviewScreen *screen = rig.open(in);
        QVERIFY(screen->registerSetupButton());
        QTest::mouseClick(screen->registerSetupButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        // Busy is set by hand, without an action running. The disabled button alone would not
        // prove the refusal, so openRegisterSetup() is also called directly and the count must
        // stay at 1.
        screen->controller()->setBusy(true);
        rig.settle();
        QVERIFY(!screen->registerSetupButton()->isEnabled());
        screen->actions()->openRegisterSetup();
        QCOMPARE(asked, 1);
    }
};

// The .moc include below has to stay: a Q_OBJECT class defined in a .cpp needs its moc output
// compiled in that same file.
POS_TEST(TestTablesOverviewActions)

#include "test_tables_overview_actions.moc"
