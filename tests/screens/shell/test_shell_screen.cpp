#include "core/pos_detached.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_refused_changes.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/settings/pos_settings_reports_screen.h"
#include "screens/shell/app_update_gate.h"
#include "screens/shell/pos_new_order_overlay.h"
#include "screens/shell/pos_shell_nav_bar.h"
#include "screens/shell/pos_shell_tab_placeholder.h"
#include "screens/sign_in/login_screen.h"
#include "offline/pos_offline_context.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/pos_api.h"
#include "widgets/pos_progress_ring.h"
#include "shell_rig.h"
#include "support/async_test.h"
#include "support/manual_wakes.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "widgets/app_order_format.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kShellPollPath = QStringLiteral("/api/v1/pos/orders/poll");
const QString kShellMenuPath = QStringLiteral("/api/v1/pos/menu");

QString shellTabNames(const QList<PosShellTab> &tabs)
{
    QStringList names;
    for (const PosShellTab tab : tabs)
        names << PosShellTabs::labelKey(tab).section(QLatin1Char('.'), 1);
    return names.join(QLatin1Char(','));
}

// What fills the shell: its tabs, the settings and reports screen, or the no-permissions page.
QString shellContentKind(const PosShellScreen *shell)
{
    if (shell->settingsScreen())
        return QStringLiteral("settings");
    if (shell->noPermissionsPage())
        return QStringLiteral("none");
    return shell->updateGate() ? QStringLiteral("tabs") : QStringLiteral("?");
}

QString shellT(const char *key)
{
    return posL10n().t(QString::fromLatin1(key));
}

PosShellTabPlaceholder *shellPlaceholder(const PosShellScreen *shell, PosShellTab tab)
{
    return qobject_cast<PosShellTabPlaceholder *>(shell->tabPage(tab));
}

// A tap in the middle of the toast's text, away from its close button.
void tapShellToast(PosNewOrderOverlay *toast)
{
    QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(toast->width() / 3, toast->height() / 2));
}

// A text as read, without the invisible marks that keep each part's direction.
QString shellWithoutIsolates(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

// A cash settlement of the table's order in dinars, with an English receipt.
TableSettleArgs shellCashSettlement(const QString &key, qint64 orderId, const QString &id)
{
    TableSettleArgs settle;
    settle.tableKey = key;
    settle.orderId = orderId;
    settle.settlementType = QStringLiteral("cash");
    settle.settleCurrency = QStringLiteral("IQD");
    settle.receiptLang = QStringLiteral("en");
    settle.settlementId = id;
    return settle;
}

// The visible text in the window that holds `words`, without the invisible direction marks;
// empty when none does.
QString shellShownTextWith(const ShellRig &rig, const QString &words)
{
    for (QLabel *label : rig.window->findChildren<QLabel *>()) {
        const QString text = shellWithoutIsolates(label->text());
        if (label->isVisible() && text.contains(words))
            return text;
    }
    return QString();
}

} // namespace

class TestShellScreen : public QObject
{
    Q_OBJECT

private slots:
    // The tabs of each kind of user, the bar and what fills the page.
    void tabsByRights_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("content");
        const QString staff = QStringLiteral("cashier");
        QTest::newRow("tables and orders") << staff << QStringList{"pos.tables", "pos.orders"}
                                           << "cashier,delivery,appOrders" << true << "tabs";
        QTest::newRow("orders only") << staff << QStringList{"pos.orders"} << "appOrders" << false << "tabs";
        QTest::newRow("a table right") << staff << QStringList{"pos.tables.settle"} << "cashier,delivery" << true
                                       << "tabs";
        QTest::newRow("orders.manage") << staff << QStringList{"orders.manage"} << "cashier,delivery,appOrders"
                                       << true << "tabs";
        QTest::newRow("owner") << PosPermissions::ownerRole << QStringList{} << "cashier,delivery,appOrders" << true
                               << "tabs";
        QTest::newRow("reports only") << staff << QStringList{"pos.reports"} << "" << false << "settings";
        QTest::newRow("settings only") << staff << QStringList{"pos.settings"} << "" << false << "settings";
        QTest::newRow("nothing") << staff << QStringList{} << "" << false << "none";
        QTest::newRow("web reports right") << staff << QStringList{"reports.view"} << "" << false << "none";
    }
    void tabsByRights()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(QString, tabs);
        QFETCH(bool, bar);
        QFETCH(QString, content);
        ShellRig rig;
        PosShellScreen *shell = rig.open(PosPermissions(rights, role, QStringLiteral("Omar")));
        QCOMPARE(shellTabNames(shell->tabs()), tabs);
        QCOMPARE(shell->navBar() != nullptr, bar);
        QCOMPARE(shellContentKind(shell), content);
        if (bar)
            QCOMPARE(shell->navBar()->destination(0)->text(), QStringLiteral("Cashier"));
        for (const PosShellTab tab : shell->tabs()) {
            PosShellTabPlaceholder *page = shellPlaceholder(shell, tab);
            QVERIFY(page);
            // The hand-over: what the tab page is given.
            QCOMPARE(page->inputs().repositories, rig.bundle);
            QCOMPARE(page->inputs().restaurantName, QStringLiteral("مطعم فيلمورا"));
            QCOMPARE(page->inputs().permissions, shell->permissions());
            QVERIFY(bool(page->inputs().signOut));
            QCOMPARE(bool(page->inputs().goToCashierTable), tab == PosShellTab::appOrders);
            QCOMPARE(bool(page->inputs().onOpenTableConsumed), tab != PosShellTab::appOrders);
        }
        if (content == QLatin1String("none")) {
            auto *text = shell->findChild<QLabel *>(QStringLiteral("shellNoPermissionsText"));
            QVERIFY(text);
            QCOMPARE(text->text().count(QLatin1Char('\n')), 2);
        }
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // Market mode: the cashier tab alone with "pos.tables", no bar and no toast; no tab otherwise.
    void marketMode_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("tabs");
        QTest::newRow("tables") << QStringList{"pos.tables", "pos.orders"} << "cashier";
        QTest::newRow("orders only") << QStringList{"pos.orders"} << "";
    }
    void marketMode()
    {
        QFETCH(QStringList, rights);
        QFETCH(QString, tabs);
        ShellRig rig;
        rig.f.restaurant.setMarketMode(true);
        PosShellScreen *shell = rig.open(ShellRig::staff(rights));
        QVERIFY(shell->marketMode());
        QCOMPARE(shellTabNames(shell->tabs()), tabs);
        QVERIFY(!shell->navBar());
        rig.placeOrder(QStringLiteral("dine_in"), 3);
        QVERIFY(rig.orders->alertVisible());
        QTest::qWait(0);
        QVERIFY(!shell->toast());
    }

    // The menu answers market mode after the cashier moved to the delivery tab: [cashier], shown.
    void marketModeArrivingLate()
    {
        ShellRig rig;
        rig.f.server.setFault(QStringLiteral("GET"), kShellMenuPath, standin::Response::held(), 1);
        PosShellScreen *shell = rig.open(ShellRig::staff({"pos.tables", "pos.orders"}), QSize(1280, 800), false);
        QTRY_COMPARE(rig.f.server.requestsTo(QStringLiteral("GET"), kShellMenuPath).size(), 1);
        QVERIFY(shell->navBar());
        QTest::mouseClick(shell->navBar()->destination(1), Qt::LeftButton);
        QCOMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::delivery));
        rig.f.restaurant.setMarketMode(true);
        QSignalSpy resolved(shell, &PosShellScreen::marketModeResolved);
        rig.f.server.releaseHeld();
        QVERIFY(resolved.wait());
        QCOMPARE(shellTabNames(shell->tabs()), QStringLiteral("cashier"));
        QCOMPARE(shell->selectedIndex(), 0);
        QCOMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::cashier));
        QTRY_VERIFY(shell->tabPage(PosShellTab::cashier) && shell->tabPage(PosShellTab::cashier)->isVisible());
        QVERIFY(!shell->navBar());
    }

    // Choosing online orders polls at once; the badge shows the pending count only above 0; a
    // page that was hidden comes back with its state.
    void barAndBadge()
    {
        ShellRig rig;
        PosShellScreen *shell = rig.open(ShellRig::staff({"pos.tables", "pos.orders"}));
        PosShellNavBar *bar = shell->navBar();
        QVERIFY(bar);
        QCOMPARE(bar->badgeText(), QString());
        const int polls = rig.f.server.requestsTo(QStringLiteral("GET"), kShellPollPath).size();
        QTest::mouseClick(bar->destination(2), Qt::LeftButton);
        QCOMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::appOrders));
        QTRY_COMPARE(rig.f.server.requestsTo(QStringLiteral("GET"), kShellPollPath).size(), polls + 1);

        rig.placeOrder(QStringLiteral("delivery"), std::nullopt);
        QTRY_COMPARE(bar->badgeText(), QStringLiteral("1"));
        rig.placeOrder(QStringLiteral("delivery"), std::nullopt);
        QTRY_COMPARE(bar->badgeText(), QStringLiteral("2"));

        PosShellTabPlaceholder *cashier = shellPlaceholder(shell, PosShellTab::cashier);
        QTest::mouseClick(bar->destination(0), Qt::LeftButton);
        QVERIFY(cashier->isVisible());
        QCOMPARE(cashier->timesShownAgain(), 1);
        QCOMPARE(shellPlaceholder(shell, PosShellTab::cashier), cashier);
    }

    // A tap on the toast: a dine-in order of the web (or no channel) with a table is accepted and
    // its table handed to the cashier tab; anything else shows the online orders. The alert goes.
    void toastTap_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<std::optional<qint64>>("table");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("web dine-in") << "dine_in" << std::optional<qint64>(3) << "web" << true;
        QTest::newRow("web in capitals") << "dine_in" << std::optional<qint64>(3) << " WEB " << true;
        QTest::newRow("other channel") << "dine_in" << std::optional<qint64>(3) << "talabat" << false;
        QTest::newRow("delivery") << "delivery" << std::optional<qint64>() << "web" << false;
        QTest::newRow("dine-in without table") << "dine_in" << std::optional<qint64>() << "web" << false;
    }
    void toastTap()
    {
        QFETCH(QString, service);
        QFETCH(std::optional<qint64>, table);
        QFETCH(QString, channel);
        QFETCH(bool, accepted);
        ShellRig rig;
        PosShellScreen *shell = rig.open(ShellRig::owner());
        const qint64 id = rig.placeOrder(service, table, channel);
        QTRY_VERIFY(shell->toast());
        PosNewOrderOverlay *toast = shell->toast();
        QVERIFY(toast->isVisible());
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        tapShellToast(toast);
        // A second tap while it leaves changes nothing.
        if (toast->isVisible())
            tapShellToast(toast);
        const QString acceptPath = QStringLiteral("/api/v1/pos/orders/%1/accept").arg(id);
        if (accepted) {
            QTRY_VERIFY(shell->cashierTableToOpen().has_value());
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 1);
            QCOMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::cashier));
            PosShellTabPlaceholder *cashier = shellPlaceholder(shell, PosShellTab::cashier);
            QCOMPARE(cashier->tableToOpen(), table);
            // The overview reports the table opened: the shell forgets it.
            cashier->inputs().onOpenTableConsumed();
            QVERIFY(!shell->cashierTableToOpen());
            QVERIFY(!cashier->tableToOpen());
        } else {
            QTRY_COMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::appOrders));
            QTest::qWait(0);
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 0);
            QVERIFY(!shell->cashierTableToOpen());
        }
        QVERIFY(!rig.orders->alertVisible());
        QTRY_VERIFY(!shell->toast());
    }

    // A guest's table order from a server that writes its figures as text ("12500.00", table "3"):
    // the toast shows it as it shows numbers and its tap accepts it and opens the table. With a
    // total that is no number the toast still comes, says so, and its tap shows the online orders.
    void toastOfFiguresAsText_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("decimal text") << true;
        QTest::newRow("total not a number") << false;
    }
    void toastOfFiguresAsText()
    {
        QFETCH(bool, readable);
        using Figures = standin::Restaurant::OnlineFigures;
        ShellRig rig;
        PosShellScreen *shell = rig.open(ShellRig::owner());
        rig.f.restaurant.setOnlineOrderFigures(readable ? Figures::text : Figures::unreadableTotal);
        const qint64 id = rig.placeOrder(QStringLiteral("dine_in"), 3);
        QTRY_VERIFY(shell->toast());
        PosNewOrderOverlay *toast = shell->toast();
        QVERIFY(toast->isVisible());
        QVERIFY(toast->titleLabel()->text().contains(QString::number(id)));
        rig.f.restaurant.setOnlineOrderFigures(Figures::numbers);
        const Json asNumbers = rig.f.restaurant.pendingOrders()["orders"][0];
        const double total = asNumbers["total"].get<double>();
        QVERIFY(total > 0);
        QCOMPARE(toast->detailLabel()->text(),
                 readable ? PosBidi::isolateLtr(QStringLiteral("0770 123 4567")) + QStringLiteral(" · ")
                                + AppOrderFormat::amountLabel(total, QString::fromStdString(asNumbers["currency"].get<std::string>()),
                                                              toast->layoutDirection())
                          : QStringLiteral("Could not read server response."));
        tapShellToast(toast);
        const QString acceptPath = QStringLiteral("/api/v1/pos/orders/%1/accept").arg(id);
        if (readable) {
            QTRY_COMPARE(shell->cashierTableToOpen(), std::optional<qint64>(3));
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 1);
        } else {
            QTRY_COMPARE(shell->currentTab(), std::optional<PosShellTab>(PosShellTab::appOrders));
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), acceptPath).size(), 0);
        }
        QTRY_VERIFY(!shell->toast());
    }

    // The toast leaves by itself 14 seconds after it came, and the alert with it.
    void toastHidesAfterItsTime()
    {
        ShellRig rig;
        PosShellScreen *shell = rig.open(ShellRig::owner());
        rig.placeOrder(QStringLiteral("delivery"), std::nullopt);
        QTRY_VERIFY(shell->toast());
        QTRY_VERIFY(shell->toast()->animation()->state() != QAbstractAnimation::Running);
        ManualPollTimer *hide = rig.runningTimer(14'000);
        QVERIFY(hide);
        QVERIFY(hide->fire());
        QTRY_VERIFY(!rig.orders->alertVisible());
        QTRY_VERIFY(!shell->toast());
    }

    // A 401 on any request of the session: pollers stopped, caches and stored rights cleared, a
    // new login page alone on the stack, and no logout sent.
    void sessionExpiry()
    {
        ShellRig rig;
        runTask(PosPermissions::saveFromActor(Json{{"role", "cashier"}, {"permissions", {"pos.tables"}}}));
        QVERIFY(rig.f.secure->values.contains(PosPermissions::roleKey));
        rig.open(ShellRig::staff({"pos.tables", "pos.orders", "pos.print.kitchen"}));
        QVERIFY(rig.orders->isRunning());
        // Its timer is armed once its start-up (recovery pass, printer list) is over.
        QTRY_VERIFY_WITH_TIMEOUT(PosPrintQueuePoller::instance().isRunning(), 60'000);
        QVERIFY(PosCloseGuard::isInstalled(rig.window.get()));
        QVERIFY(runTask(rig.bundle->cachedQueries.getPosSettings()).snapshot().snapshot().is_object());

        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/orders/pending"),
                              standin::Response::json({{"message", "Unauthenticated."}}, 401));
        QVERIFY(taskError(rig.bundle->api->pendingOrders()));
        QTRY_VERIFY(qobject_cast<LoginScreen *>(rig.currentPage()));
        QCOMPARE(rig.pageCount(), 1);
        QTRY_VERIFY(!rig.shell);
        QVERIFY(!rig.orders->isRunning());
        QVERIFY(!PosPrintQueuePoller::instance().isRunning());
        QVERIFY(!PosCloseGuard::isInstalled(rig.window.get()));
        QVERIFY(!rig.f.secure->values.contains(PosPermissions::roleKey));
        QVERIFY(!rig.bundle->api->client->hasToken());
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), ShellRig::logoutPath).size(), 0);
        // The cached settings went with the session: the next read asks the server.
        rig.f.server.clearFaults();
        const int gets = rig.f.gets(CacheFixture::settingsPath);
        (void)taskError(rig.bundle->cachedQueries.getPosSettings());
        QCOMPARE(rig.f.gets(CacheFixture::settingsPath), gets + 1);
    }

    // Sign-out tells the server once, whatever the number of taps, and ends as expiry does.
    void signOutOnce()
    {
        ShellRig rig;
        PosShellScreen *shell = rig.open(ShellRig::staff({"pos.tables", "pos.orders"}));
        PosShellTabPlaceholder *cashier = shellPlaceholder(shell, PosShellTab::cashier);
        cashier->inputs().signOut();
        cashier->inputs().signOut();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(rig.currentPage()));
        QCOMPARE(rig.pageCount(), 1);
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), ShellRig::logoutPath).size(), 1);
        QVERIFY(!rig.orders->isRunning());
        QVERIFY(!rig.bundle->api->client->hasToken());
    }

    // While the server hears of the sign-out the ring turns over the shell, which takes no tap; a
    // settlement still in the queue is named there and again over the login page: it goes after
    // the next sign-in.
    void signOutShowsItsRingAndTheWaitingSettlements_data()
    {
        QTest::addColumn<bool>("settlementWaits");
        QTest::newRow("a settlement waits") << true;
        QTest::newRow("nothing waits") << false;
    }
    void signOutShowsItsRingAndTheWaitingSettlements()
    {
        QFETCH(bool, settlementWaits);
        ShellRig rig;
        if (settlementWaits) {
            const QString id = QStringLiteral("7d0b4c0e-2f4e-4f7a-9f57-3c2a8f1e5b10");
            runTask(rig.bundle->api->engine->context()->store.enqueue(PosMutationRecord::create(
                id, PosMutationType::settleOrder, Json{{"table", "3"}, {"order_id", 41}, {"settlement_id", id.toStdString()}},
                QDateTime::currentDateTimeUtc())));
        }
        PosShellScreen *shell = rig.open(ShellRig::staff({"pos.tables", "pos.orders"}));
        rig.f.server.setFault(QStringLiteral("POST"), ShellRig::logoutPath, standin::Response::held(), 1);
        shellPlaceholder(shell, PosShellTab::cashier)->inputs().signOut();
        QTRY_COMPARE(rig.f.server.heldCount(), 1);
        auto *cover = shell->findChild<QWidget *>(QStringLiteral("signOutCover"));
        QVERIFY(cover && cover->isVisible());
        QCOMPARE(cover->geometry(), shell->rect());
        auto *ring = cover->findChild<PosProgressRing *>();
        QVERIFY(ring && ring->isVisible() && ring->isAnimating());
        auto *title = cover->findChild<QLabel *>(QStringLiteral("signOutTitle"));
        QCOMPARE(title->text(), shellT("shell.signingOut"));
        QVERIFY(title->isVisible() && title->height() >= title->sizeHint().height());
        const QString note = shellT("shell.settlementsWaitForSignIn");
        auto *noteLabel = cover->findChild<QLabel *>(QStringLiteral("signOutNote"));
        QCOMPARE(noteLabel->isVisible(), settlementWaits);
        if (settlementWaits) {
            QCOMPARE(noteLabel->text(), note);
            QVERIFY(noteLabel->height() >= noteLabel->heightForWidth(noteLabel->width()));
        }
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        // A tap meanwhile lands on the cover, not on the page under it.
        QWidget *under = shell->childAt(QPoint(2, 2));
        QVERIFY(under == cover || cover->isAncestorOf(under));

        rig.f.server.releaseHeld();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(rig.currentPage()));
        PosSnackBar *told = PosSnackBar::current(rig.window.get());
        if (settlementWaits) {
            QVERIFY(told);
            QCOMPARE(told->text(), note);
        } else {
            QVERIFY(!told || told->text() != note);
        }
    }

    // Two quick presses of the close button close once; with a kitchen right the print agent is
    // made sure of first, without one it is never started.
    void closeButton_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("launchesAtStart");
        QTest::newRow("kitchen printing") << QStringList{"pos.tables", "pos.print.kitchen"} << 1;
        QTest::newRow("all printing") << QStringList{"pos.orders", "pos.print.all"} << 1;
        QTest::newRow("no printing") << QStringList{"pos.tables"} << 0;
    }
    void closeButton()
    {
        QFETCH(QStringList, rights);
        QFETCH(int, launchesAtStart);
        ShellRig rig;
        int launchesAtQuit = -1;
        rig.options.quit = [&rig, &launchesAtQuit](QWidget *) {
            ++rig.quits;
            launchesAtQuit = int(rig.agentLaunches.size());
        };
        PosShellScreen *shell = rig.open(ShellRig::staff(rights));
        QTRY_COMPARE(rig.agentLaunches.size(), launchesAtStart);
        QSignalSpy closing(shell, &PosShellScreen::windowClosing);
        // The first press is held; the second comes while the first is still closing (or after the
        // guard was lifted for the program's end).
        QVERIFY(!rig.window->close());
        rig.window->close();
        QTRY_COMPARE(rig.quits, 1);
        QCOMPARE(closing.count(), 1);
        QCOMPARE(launchesAtQuit, 2 * launchesAtStart);
        QCOMPARE(rig.agentLaunches.size(), 2 * launchesAtStart);
        if (launchesAtStart)
            QCOMPARE(rig.agentLaunches.last(), runTask(rig.bundle->api->getToken()));
        QVERIFY(!PosCloseGuard::isInstalled(rig.window.get()));
    }

    // A launch that never ends does not hold the window past the bound.
    void hangingAgentLaunch()
    {
        ShellRig rig;
        rig.hangAgentLaunch = true;
        rig.open(ShellRig::staff({"pos.tables", "pos.print.kitchen"}));
        QVERIFY(!rig.window->close());
        QTRY_COMPARE(rig.quits, 1);
    }

    // The activity tick runs every 5 seconds for the shell's life.
    void activityTick()
    {
        ShellRig rig;
        rig.open(ShellRig::staff({"pos.tables"}));
        ManualPollTimer *tick = rig.runningTimer(PosShellScreen::activityTickMs);
        QVERIFY(tick);
        QVERIFY(tick->fire());
        QVERIFY(tick->isActive());
        QCOMPARE(tick->intervals.size(), 2);
    }

    // A change the server took but this till could not record is told to the cashier in the
    // interface language, as a failure that must not be taken for one to repeat.
    void deliveredButNotSaved_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << PosLocale::en
                            << QStringLiteral("The change reached the server but could not be saved on this device. It will be saved "
                                              "automatically; do not make it again.");
        QTest::newRow("ar") << PosLocale::ar
                            << QStringLiteral("وصلت العملية إلى الخادم، لكن تعذّر حفظها على هذا الجهاز. سيتم حفظها تلقائياً، فلا تكررها.");
    }
    void deliveredButNotSaved()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, text);
        ShellRig rig(locale);
        rig.open(ShellRig::staff({"pos.tables"}));
        QCOMPARE(PosSnackBar::current(rig.window.get()), nullptr);
        rig.events.notifyDeliveredNotSaved(QStringLiteral("3"));
        QTRY_VERIFY(PosSnackBar::current(rig.window.get()));
        PosSnackBar *snack = PosSnackBar::current(rig.window.get());
        QCOMPARE(snack->kind(), PosSnackBar::Kind::failure);
        QCOMPARE(snack->text(), text);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // The refused queued change: an addition, a line edit, a transfer or a kitchen send made at
    // table D2 while the server did not answer is refused when the queue sends it: because the
    // order was settled on another terminal meanwhile, as a conflict, or as invalid (422). Where
    // the server's state wins it is sent once, else five times. The cashier reads it over
    // whatever page is in front, in the interface language: what it was, its table and the
    // server's words. It stays, through a restart too, until the cashier taps OK.
    void theRefusedQueuedChange_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status"); // 0: the order settled on another terminal; -1: made naming no order
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("shown");
        const QString closed = QStringLiteral("The order is no longer open on this table.");
        const QString conflict = QStringLiteral("The table is being changed on another terminal.");
        const QString invalid = QStringLiteral("The kitchen does not take orders now.");
        QTest::newRow("en, addition, settled elsewhere") << PosLocale::en << "addition" << 0 << 1 << QStringLiteral("Addition — Table D2 — ") + closed;
        QTest::newRow("en, addition, five conflicts") << PosLocale::en << "addition" << 409 << 5 << QStringLiteral("Addition — Table D2 — ") + conflict;
        QTest::newRow("ar, addition, settled elsewhere") << PosLocale::ar << "addition" << 0 << 1 << QStringLiteral("إضافة أصناف — طاولة D2 — ") + closed;
        QTest::newRow("en, addition, 422") << PosLocale::en << "addition" << 422 << 1 << QStringLiteral("Addition — Table D2 — ") + invalid;
        QTest::newRow("en, line edit, 422") << PosLocale::en << "edit" << 422 << 1 << QStringLiteral("Edit — Table D2 — ") + invalid;
        QTest::newRow("en, transfer, 422") << PosLocale::en << "transfer" << 422 << 5 << QStringLiteral("Transfer — Table D2 — ") + invalid;
        QTest::newRow("en, kitchen send, 422") << PosLocale::en << "kitchen" << 422 << 5 << QStringLiteral("Kitchen send — Table D2 — ") + invalid;
        // A settlement whose order was paid elsewhere: set aside at once, told in the cashier's words.
        QTest::newRow("en, settlement, settled elsewhere")
            << PosLocale::en << "settlement" << 0 << 1
            << QStringLiteral("Settlement — Table D2 — its order is no longer open at the table; nothing was paid onto another order");
        QTest::newRow("ar, settlement, settled elsewhere")
            << PosLocale::ar << "settlement" << 0 << 1
            << QStringLiteral("محاسبة — طاولة D2 — لم يعد طلبها مفتوحاً على الطاولة، ولم يُدفع شيء على طلب آخر");
        // A settlement that names no order it could be matched to: never sent, and not said to
        // be gone, since nobody asked the server.
        QTest::newRow("en, settlement, names no order")
            << PosLocale::en << "settlement" << -1 << 0
            << QStringLiteral("Settlement — Table D2 — its order could not be matched, so nothing was paid; check the table before the guests leave");
        QTest::newRow("ar, settlement, names no order")
            << PosLocale::ar << "settlement" << -1 << 0
            << QStringLiteral("محاسبة — طاولة D2 — تعذّرت مطابقة طلبها فلم يُدفع شيء؛ راجع الطاولة قبل مغادرة الضيوف");
    }
    void theRefusedQueuedChange()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(int, sends);
        QFETCH(QString, shown);
        ShellRig rig(locale);
        rig.open(ShellRig::owner());
        const qint64 tableId = 10; // "D2" on the floor plan
        const QString key = QString::number(tableId);
        const qint64 orderId = rig.f.restaurant.seedTableOrder(tableId, 1, kind != QLatin1String("kitchen"));
        const qint64 lineId = rig.f.restaurant.tableOrder(tableId)["order"]["items"][0]["id"].get<qint64>();

        // Made while the server cannot be reached: queued, shown as done.
        rig.f.takeNetworkDown();
        QString route;
        PosTableOrderResponse queued;
        if (kind == QLatin1String("addition")) {
            route = QStringLiteral("/items");
            queued = runTask(rig.f.api->addTableItems(key, Json::array({Json{{"item_id", 101}, {"qty", 1.0}}}), std::nullopt, orderId));
        } else if (kind == QLatin1String("edit")) {
            route = QStringLiteral("/items/%1").arg(lineId);
            queued = runTask(rig.f.api->updateTableLine(key, lineId, std::nullopt, std::nullopt, 3.0));
        } else if (kind == QLatin1String("transfer")) {
            route = QStringLiteral("/transfer");
            queued = runTask(rig.f.api->transferTableLines(key, QStringLiteral("11"), {lineId}, orderId));
        } else if (kind == QLatin1String("settlement")) {
            route = QStringLiteral("/settle");
            queued = runTask(rig.f.api->settleTable(shellCashSettlement(key, status < 0 ? 0 : orderId, QStringLiteral("s-d2-refused"))));
        } else {
            route = QStringLiteral("/dispatch");
            queued = runTask(rig.f.api->dispatchTable(key, orderId));
        }
        QCOMPARE(queued.json()["offline_queued"], Json(true));
        QCOMPARE(runTask(rig.f.offline->store.loadPending()).size(), 1);
        const QString method = kind == QLatin1String("edit") ? QStringLiteral("PATCH") : QStringLiteral("POST");
        const QString path = QStringLiteral("/api/v1/pos/tables/%1").arg(tableId) + route;
        rig.f.server.clearFaults();
        if (status == 0)
            rig.f.settleElsewhere(tableId, orderId);
        else if (status > 0)
            rig.f.server.setFault(method, path, standin::Response::json(Json{{"message", shown.section(QStringLiteral(" — "), 2).toStdString()}}, status));

        // The queue sends it again until the server's refusal is final.
        auto replayer = std::make_shared<PosMutationReplayer>(rig.f.api->tables, rig.f.api->kitchen);
        // The worker's clock, moved past every back-off before each pass.
        auto now = std::make_shared<qint64>(1'000'000);
        rig.f.offline->clockMs = [now] { return *now; };
        PosSyncWorker worker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); }, [] { return true; },
                             rig.f.offline);
        for (int pass = 0; pass < 10 && !runTask(rig.f.offline->store.loadPendingWindow(1)).isEmpty(); ++pass) {
            *now += 301'000;
            runTask(worker.flush());
        }
        QCOMPARE(rig.f.server.requestsTo(method, path).size(), sends);
        rig.f.server.clearFaults();

        // Told over the shell, and over a page opened on top of it.
        const QString words = shown.section(QStringLiteral(" — "), 2);
        const auto shownText = [&rig, words] { return shellShownTextWith(rig, words); };
        QTRY_VERIFY(shownText().split(QLatin1Char('\n')).contains(shown));
        // Never sent, so not called refused by the server.
        const QString title = shellT(status < 0 ? "sync.checkTitle" : "sync.refusedTitle");
        QVERIFY(!shellShownTextWith(rig, title + QStringLiteral(" (1)")).isEmpty());
        auto *page = new QWidget;
        posRunDetached([](PosPageStack *stack, QWidget *page) -> QCoro::Task<void> { co_await stack->push(page); }(rig.stack, page),
                       QStringLiteral("test: "));
        QTRY_COMPARE(rig.currentPage(), page);
        QVERIFY(shownText().split(QLatin1Char('\n')).contains(shown));
        POS_VERIFY_PLAIN_TEXT(rig.window.get());

        // Still told after a restart; read, it is told no more.
        rig.open(ShellRig::owner());
        QTRY_VERIFY(shownText().split(QLatin1Char('\n')).contains(shown));
        auto *ok = rig.window->findChild<QPushButton *>(QStringLiteral("refusedChangesOk"));
        QVERIFY(ok && ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(shownText().isEmpty());
        rig.open(ShellRig::owner());
        // The notices read at the start are read by then.
        runTask(PosRefusedChanges::of(rig.f.offline).refresh());
        QTRY_VERIFY(rig.window->findChild<QPushButton *>(QStringLiteral("refusedChangesOk")));
        QVERIFY(!rig.window->findChild<QPushButton *>(QStringLiteral("refusedChangesOk"))->isVisible());
        QVERIFY(shownText().isEmpty());
    }

    // A queued change the server refuses for now is told across the top from that first refusal,
    // in the cashier's language, as waiting to be tried again: which change, at which table, and
    // the server's words. When it goes through at the end of its back-off the sign goes.
    void aRefusalTriedAgainIsToldUntilItGoesThrough_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        const QString kitchen = QStringLiteral("The kitchen is closed for tonight.");
        const QString register_ = QStringLiteral("The cash register of this shift is closed.");
        QTest::newRow("en, kitchen send") << PosLocale::en << "kitchen"
                                          << QStringLiteral("Kitchen send — Table D2 — ") + kitchen + QStringLiteral(" — tried again by itself");
        QTest::newRow("ar, kitchen send") << PosLocale::ar << "kitchen"
                                          << QStringLiteral("إرسال إلى المطبخ — طاولة D2 — ") + kitchen + QStringLiteral(" — ستُعاد المحاولة تلقائياً");
        QTest::newRow("en, settlement") << PosLocale::en << "settlement"
                                        << QStringLiteral("Settlement — Table D2 — ") + register_ + QStringLiteral(" — tried again by itself");
        QTest::newRow("ar, settlement") << PosLocale::ar << "settlement"
                                        << QStringLiteral("محاسبة — طاولة D2 — ") + register_ + QStringLiteral(" — ستُعاد المحاولة تلقائياً");
    }
    void aRefusalTriedAgainIsToldUntilItGoesThrough()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        ShellRig rig(locale);
        rig.open(ShellRig::owner());
        const qint64 tableId = 10; // "D2" on the floor plan
        const QString key = QString::number(tableId);
        const qint64 orderId = rig.f.restaurant.seedTableOrder(tableId, 1, kind == QLatin1String("settlement"));
        rig.f.takeNetworkDown();
        QString route;
        if (kind == QLatin1String("kitchen")) {
            route = QStringLiteral("/dispatch");
            QCOMPARE(runTask(rig.f.api->dispatchTable(key, orderId)).json()["offline_queued"], Json(true));
        } else {
            route = QStringLiteral("/settle");
            QCOMPARE(runTask(rig.f.api->settleTable(shellCashSettlement(key, orderId, QStringLiteral("s-d2")))).json()["offline_queued"],
                     Json(true));
        }
        rig.f.server.clearFaults();
        const QString words = shown.section(QStringLiteral(" — "), 2, 2);
        rig.f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/%1").arg(tableId) + route,
                              standin::Response::json(Json{{"message", words.toStdString()}}, 422));

        ManualWakes wakes;
        rig.f.offline->wakeAfter = wakes.function();
        auto now = std::make_shared<qint64>(1'000'000);
        rig.f.offline->clockMs = [now] { return *now; };
        auto replayer = std::make_shared<PosMutationReplayer>(rig.f.api->tables, rig.f.api->kitchen);
        PosSyncWorker worker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); }, [] { return true; },
                             rig.f.offline);
        runTask(worker.flush());
        QCOMPARE(runTask(rig.f.offline->store.loadPending()).size(), 1);
        QCOMPARE(wakes.armed().size(), 1);

        // The lines of the shown text that holds the server's words.
        const auto lines = [&rig, words]() -> QStringList {
            const QString text = shellShownTextWith(rig, words);
            return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        };
        QTRY_VERIFY(lines().contains(shown));
        QVERIFY(lines().contains(posL10n().t(QStringLiteral("sync.refusedTriedAgainHint"))));
        POS_VERIFY_PLAIN_TEXT(rig.window.get());

        // It goes through at the end of its back-off, with nothing else happening: the sign goes.
        rig.f.server.clearFaults();
        *now += wakes.armed().first().count();
        QCOMPARE(wakes.fire(), 1);
        QTRY_VERIFY(runTask(rig.f.offline->store.loadPending()).isEmpty());
        QTRY_VERIFY(lines().isEmpty());
        auto *ok = rig.window->findChild<QPushButton *>(QStringLiteral("refusedChangesOk"));
        QVERIFY(!ok || !ok->isVisible());
        QTRY_VERIFY(!worker.isFlushing());
    }

    // An addition made at table D2 goes out and nothing of an answer comes (the server froze
    // right after it took it). It is not sent again blind, and the cashier, whatever page is in
    // front, is told that it may not have reached the server: for a moment while the table cannot
    // be read, or on the sign until OK when the table read back cannot tell (another terminal
    // added the same dish meanwhile).
    void aChangeSentWithoutAnAnswer_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en, the table cannot be read")
            << PosLocale::en << true
            << QStringLiteral("Table D2 — The server did not answer this change. It may not have reached it: it is checked with the server "
                              "before it is sent again.");
        QTest::newRow("ar, the table cannot be read")
            << PosLocale::ar << true
            << QStringLiteral("طاولة D2 — لم يردّ الخادم على هذه العملية. ربما لم تصل إليه: سيُتحقق منها لدى الخادم قبل إرسالها مرة أخرى.");
        QTest::newRow("en, another terminal added the same dish")
            << PosLocale::en << false << QStringLiteral("Changes to check (1)\nAddition — Table D2 — may not have reached the server");
        QTest::newRow("ar, another terminal added the same dish")
            << PosLocale::ar << false << QStringLiteral("عمليات تحتاج إلى مراجعة (1)\nإضافة أصناف — طاولة D2 — ربما لم تصل إلى الخادم");
    }
    void aChangeSentWithoutAnAnswer()
    {
        QFETCH(PosLocale, locale);
        QFETCH(bool, readFails);
        QFETCH(QString, shown);
        ShellRig rig(locale);
        rig.open(ShellRig::owner());
        const qint64 tableId = 10; // "D2" on the floor plan
        const QString key = QString::number(tableId);
        const qint64 orderId = rig.f.restaurant.seedTableOrder(tableId, 1, true);
        // The table as this terminal opened it.
        runTask(rig.f.offline->reconciler.saveSnapshot(key, PosTableOrderEntity::fromOrderMap(rig.f.restaurant.tableOrder(tableId)["order"])));
        const QString items = QStringLiteral("/api/v1/pos/tables/%1/items").arg(tableId);
        const QString table = QStringLiteral("/api/v1/pos/tables/%1").arg(tableId);
        rig.f.api->client->setAttemptTimeout(std::chrono::milliseconds(300));
        rig.f.server.setFault(QStringLiteral("POST"), items, standin::Response::silentAfterRoute(), 1);
        if (readFails)
            rig.f.server.setFault(QStringLiteral("GET"), table, standin::Response::hang(), 1);
        else
            connect(&rig.f.server, &standin::Server::requestReceived, this, [&rig, table, tableId](int index) {
                const standin::Request r = rig.f.server.requests().at(index);
                if (r.method == QLatin1String("GET") && r.path == table && rig.f.restaurant.changeLog().size() == 1)
                    rig.f.restaurant.addItems(tableId, {standin::Restaurant::NewItem{101, 1.0, std::nullopt}}, std::nullopt, rig.f.owner());
            });

        runTask(rig.f.api->addTableItems(key, Json::array({Json{{"item_id", 101}, {"qty", 1.0}}}), std::nullopt, orderId));
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), items).size(), 1);
        rig.f.server.clearFaults();

        const auto visibleTexts = [&rig]() {
            QStringList texts;
            for (QLabel *label : rig.window->findChildren<QLabel *>())
                if (label->isVisible())
                    texts << shellWithoutIsolates(label->text());
            return texts;
        };
        if (readFails) {
            QTRY_VERIFY(PosSnackBar::current(rig.window.get()));
            QCOMPARE(shellWithoutIsolates(PosSnackBar::current(rig.window.get())->text()), shown);
        } else {
            const QString title = shown.section(QLatin1Char('\n'), 0, 0);
            const QString line = shown.section(QLatin1Char('\n'), 1);
            QTRY_VERIFY(visibleTexts().contains(title));
            const QStringList texts = visibleTexts();
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                                 [&line](const QString &text) { return text.split(QLatin1Char('\n')).contains(line); }),
                     qPrintable(texts.join(QStringLiteral(" | "))));
        }
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // A dish queued at empty table D2 whose table does not read from the server: the sign tells it
    // from the first failed read, with what waits and why, counted, with no OK (it cannot be
    // dismissed while it waits); when the table reads, the dish goes and the sign goes with it.
    void aTableThatDoesNotReadIsToldUntilItGoes_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << PosLocale::en << QStringLiteral("Changes waiting (1)")
                            << QStringLiteral("Addition — Table D2 — waiting for its table: the table cannot be read from the server now; "
                                              "sent by itself once it can");
        QTest::newRow("ar") << PosLocale::ar << QStringLiteral("عمليات بانتظار الإرسال (1)")
                            << QStringLiteral("إضافة أصناف — طاولة D2 — بانتظار الطاولة: لا يمكن قراءتها من الخادم الآن؛ ستُرسل تلقائياً حين يمكن ذلك");
    }
    void aTableThatDoesNotReadIsToldUntilItGoes()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, title);
        QFETCH(QString, line);
        ShellRig rig(locale);
        rig.open(ShellRig::owner());
        const QString key = QStringLiteral("10"); // "D2" on the floor plan, with no order yet
        rig.f.takeNetworkDown();
        QCOMPARE(runTask(rig.f.api->addTableItems(key, Json::array({Json{{"item_id", 101}, {"qty", 1.0}}}), std::nullopt, std::nullopt))
                     .json()["offline_queued"],
                 Json(true));
        rig.f.server.clearFaults();
        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/10"),
                              standin::Response::json(Json{{"message", "Service Unavailable"}}, 503));

        ManualWakes wakes;
        rig.f.offline->wakeAfter = wakes.function();
        auto now = std::make_shared<qint64>(1'000'000);
        rig.f.offline->clockMs = [now] { return *now; };
        auto replayer = std::make_shared<PosMutationReplayer>(rig.f.api->tables, rig.f.api->kitchen);
        PosSyncWorker worker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); }, [] { return true; },
                             rig.f.offline);
        runTask(worker.flush());
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/10/items")).size(), 0);

        const auto lines = [&rig]() -> QStringList {
            const QString text = shellShownTextWith(rig, posL10n().t(QStringLiteral("sync.waitsForTable")));
            return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        };
        QTRY_VERIFY(lines().contains(line));
        QVERIFY(lines().contains(posL10n().t(QStringLiteral("sync.waitingHint"))));
        QVERIFY(!shellShownTextWith(rig, title).isEmpty());
        auto *ok = rig.window->findChild<QPushButton *>(QStringLiteral("refusedChangesOk"));
        QVERIFY(!ok || !ok->isVisible());
        POS_VERIFY_PLAIN_TEXT(rig.window.get());

        // The table reads again: the dish goes, once, and the sign goes.
        rig.f.server.clearFaults();
        *now += wakes.armed().value(0).count();
        QCOMPARE(wakes.fire(), 1);
        QTRY_VERIFY(runTask(rig.f.offline->store.loadPending()).isEmpty());
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/10/items")).size(), 1);
        QTRY_VERIFY(lines().isEmpty());
        QTRY_VERIFY(!worker.isFlushing());
    }
};

POS_TEST(TestShellScreen)
#include "test_shell_screen.moc"
