/*
 * Drives the cashier and delivery tabs with clicks and keystrokes, then checks what they show and
 * what they request from the server. A test first prepares market mode, registers, faults and the
 * register binding on m_rig, then calls open(), which builds the window and waits for the tab's
 * first resolution. Anything that resolution depends on must therefore be set before open(). Setup
 * tests continue through throughPassword(), and table tests read m_opened and m_consumed, which
 * are filled by callbacks from overviewOptions() and tabInputs(). A new environment and rig are
 * built for every test function and data row.
 */
#include "../tables/tables_screen_rig.h"
#include "app/pos_screen_wiring.h"
#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "devices/pos_table_flow_devices.h"
#include "l10n/pos_locale_controller.h"
#include "screens/cashier/cashier_screen.h"
#include "screens/cashier/pos_owner_password_dialog.h"
#include "screens/cashier/pos_register_setup_screen.h"
#include "screens/table_order/pos_recall_invoice_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/tables/tables_overview_screen.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "support/test_registry.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/widget_test_env.h"

#include <QCoroTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Used both to make the register list fail and to count the requests for it, so the two must name
// the same path.
const QString kCashierRegistersPath = QStringLiteral("/api/v1/pos/registers");

// What the server answers for the register list: the rig's own registers, an empty list, or a 500
// error. The last two differ for the server, but registersExist() is expected to be false for
// both.
enum class CashierRegisters { some, none, failing };

} // namespace

// Lets the enum serve as a test data column and be read by QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CashierRegisters)
Q_DECLARE_METATYPE(PosShellTab)

// The cashier and delivery tabs over a real bundle signed in to the stand-in on loopback: how the
// cashier tab resolves market mode and the setup demand, and the way to the register setup.
class TestCashierScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    // Holds the server, the bundle and the window. The helpers below dereference it unchecked, so
    // they may run only between init() and cleanup().
    std::unique_ptr<TablesScreenRig> m_rig;
    // Owned by the window through its parent. It is set by open() alone, so tests that build their
    // own window must not use it.
    PosPageStack *m_stack = nullptr;
    // Turns null if the page is deleted, which lets the wait in open() test it before asking
    // whether it is loading.
    QPointer<CashierScreen> m_screen;
    // Table ids in the order the overview asked to open them, repeats included, so a table opened
    // twice by mistake shows up as an extra entry.
    QList<qint64> m_opened;
    // How many times the tab reported its table to open as dealt with.
    int m_consumed = 0;
    // Read by tabInputs() when the tab is built, so a test must set it before open(). Empty means
    // no table is asked for.
    std::optional<qint64> m_initialTable;

    // Overview options without real delays and with a table opener that records its calls. The
    // opener captures this, so the overview must not outlive the test object.
    TablesOverviewScreen::Options overviewOptions()
    {
        TablesOverviewScreen::Options options;
        options.tracker = &m_rig->tracker;
        // The overview gets a manually driven timer, so polling does not add floor plan requests
        // that would upset the counts compared in the tests.
        options.timerFactory = [] { return std::unique_ptr<PosPollTimer>(std::make_unique<ManualPollTimer>()); };
        // Ignores the requested duration. The zero sleep still suspends and resumes through the
        // event loop, so the code after a wait runs later, as it does with a real delay.
        options.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
        TablesOverviewOpeners openers = TablesOverviewOpeners::placeholders();
        // Copied before the member is replaced, so that the wrapper calls the earlier opener and
        // not itself.
        auto placeholder = openers.tableOrder;
        // The id is noted before args is moved into the placeholder. The placeholder still opens a
        // page, which the tests pop to play the closing of a table.
        openers.tableOrder = [this, placeholder](QWidget *from, TableOrderScreenArgs args) {
            m_opened.append(args.tableId);
            return placeholder(from, std::move(args));
        };
        options.openers = openers;
        return options;
    }

    // The overview a tab hosts, as the tables screen it is.
    static TablesOverviewScreen *overviewOf(const CashierScreen *screen)
    {
        return qobject_cast<TablesOverviewScreen *>(screen->overview());
    }
    static TablesOverviewScreen *overviewOf(const DeliveryScreen *screen)
    {
        return qobject_cast<TablesOverviewScreen *>(screen->overview());
    }

    // Inputs shared by the tests of both tabs, with the owner's permissions and the table in
    // m_initialTable at the time of the call.
    PosShellTabInputs tabInputs() const
    {
        PosShellTabInputs inputs;
        inputs.repositories = m_rig->bundle;
        inputs.restaurantName = QStringLiteral("Velmora");
        inputs.permissions = TablesScreenRig::owner();
        inputs.tableToOpen = m_initialTable;
        // In a const method the captured this is const, hence the cast. The test object itself is
        // not const, so writing the counter is allowed.
        inputs.onOpenTableConsumed = [this] { ++const_cast<TestCashierScreen *>(this)->m_consumed; };
        return inputs;
    }

    // The cashier tab as the only page of a shown window, after its first resolution; with the
    // program's own openers when asked.
    CashierScreen *open(bool realOpeners = false)
    {
        m_rig->window = posTestWindow(1366, 768);
        auto *column = new QVBoxLayout(m_rig->window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_stack = new PosPageStack(m_rig->window.get());
        column->addWidget(m_stack);
        m_stack->show();
        TablesOverviewScreen::Options overview = overviewOptions();
        // Without openers in the options, the tab falls back on the program's own. Tables opened
        // that way do not reach m_opened.
        if (realOpeners)
            overview.openers.reset();
        CashierScreen::Options options{PosHomeTabs::tablesOverview(overview)};
        m_screen = new CashierScreen(tabInputs(), options);
        m_stack->replace(m_screen);
        // Gives up after Qt's default five seconds. QVERIFY cannot be used here because it returns
        // without a value, so a timeout or a deleted page becomes null and callers must check the
        // result.
        if (!QTest::qWaitFor([this] { return m_screen && !m_screen->isLoading(); }))
            return nullptr;
        return m_screen;
    }

    // Must run before open(), since the tab asks for the registers while it resolves. For "some"
    // nothing is changed and the rig's own registers stay.
    void setRegisters(CashierRegisters registers)
    {
        if (registers == CashierRegisters::none)
            m_rig->f.restaurant.setRegisters({});
        else if (registers == CashierRegisters::failing)
            m_rig->f.server.setFault(QStringLiteral("GET"), kCashierRegistersPath,
                                     standin::Response::json(Json{{"message", "Down"}}, 500));
    }

    // Looks through the open overlays afresh on every call, so it also tells whether the dialog
    // has gone. Null when no open overlay holds one.
    PosOwnerPasswordDialog *passwordDialog() const
    {
        for (PosOverlay *overlay : PosOverlay::openIn(m_rig->window.get()))
            if (auto *dialog = overlay->findChild<PosOwnerPasswordDialog *>())
                return dialog;
        return nullptr;
    }

    // Opens the register setup through the owner password; the setup page once loaded.
    PosRegisterSetupScreen *throughPassword(QPushButton *opener)
    {
        // Works with any button that leads to the setup, the tab's own or one made by a test.
        QTest::mouseClick(opener, Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return passwordDialog(); }))
            return nullptr;
        PosOwnerPasswordDialog *dialog = passwordDialog();
        QTest::keyClicks(dialog->passwordEdit(), standin::Restaurant::kOwnerPassword);
        // Return submits the password, so no button of the dialog is needed.
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        PosRegisterSetupScreen *page = nullptr;
        // The setup page arrives some time after the password is accepted, and then loads. If it
        // never becomes the current page, the cast leaves null for the caller to check.
        QTest::qWaitFor([&] {
            page = qobject_cast<PosRegisterSetupScreen *>(m_stack->current());
            return page && !page->isLoading();
        });
        return page;
    }

private slots:
    // Qt runs this before each test function and before each data row, so counters and the table
    // to open never carry over.
    void init()
    {
        m_env = std::make_unique<WidgetTestEnv>();
        m_rig = std::make_unique<TablesScreenRig>();
        m_opened.clear();
        m_consumed = 0;
        m_initialTable.reset();
    }

    void cleanup()
    {
        // The rig is closed and released while the widget environment still exists, the reverse of
        // the order in init().
        m_rig->close();
        m_rig.reset();
        m_env.reset();
    }

    // The rows follow one rule: an unbound till needs the setup in market mode whatever the
    // register list says, and in restaurant mode only when registers are known to exist. So "none,
    // unbound" gives false for a restaurant and true for a market.
    void resolution_data()
    {
        QTest::addColumn<bool>("market");
        QTest::addColumn<CashierRegisters>("registers");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("setupNeeded");
        QTest::newRow("restaurant, registers, unbound") << false << CashierRegisters::some << false << true;
        QTest::newRow("restaurant, registers, bound") << false << CashierRegisters::some << true << false;
        QTest::newRow("restaurant, none, unbound") << false << CashierRegisters::none << false << false;
        QTest::newRow("restaurant, failing, unbound") << false << CashierRegisters::failing << false << false;
        QTest::newRow("market, registers, unbound") << true << CashierRegisters::some << false << true;
        QTest::newRow("market, none, unbound") << true << CashierRegisters::none << false << true;
        QTest::newRow("market, failing, unbound") << true << CashierRegisters::failing << false << true;
        QTest::newRow("market, registers, bound") << true << CashierRegisters::some << true << false;
    }

    void resolution()
    {
        QFETCH(bool, market);
        QFETCH(CashierRegisters, registers);
        QFETCH(bool, bound);
        QFETCH(bool, setupNeeded);
        m_rig->f.restaurant.setMarketMode(market);
        setRegisters(registers);
        m_rig->bindRegister(bound ? std::optional<qint64>(1) : std::nullopt);
        // Taken before the tab exists, so any later difference comes from its resolution.
        const int planGets = m_rig->floorPlanGets();
        CashierScreen *screen = open();
        QVERIFY(screen);
        // Holds for the failing rows too: a register list that cannot be read is no error of the
        // page, it counts as no registers.
        QVERIFY(!screen->hasError());
        QCOMPARE(screen->isMarketMode(), market);
        QCOMPARE(screen->isSetupNeeded(), setupNeeded);
        QCOMPARE(screen->registersExist(), registers == CashierRegisters::some);
        // The panel and the overview exclude each other: exactly one of them exists after a
        // resolution without error.
        QCOMPARE(bool(screen->setupPanel()), setupNeeded);
        QCOMPARE(bool(overviewOf(screen)), !setupNeeded);
        if (setupNeeded) {
            QVERIFY(screen->configureButton() && screen->setupRetryButton());
            // While the setup is demanded, the floor plan must not be requested at all.
            QCOMPARE(m_rig->floorPlanGets(), planGets);
        } else {
            QVERIFY(overviewOf(screen)->isVisible());
        }
        // Market mode with its register fetches the plan itself before the overview shows.
        if (market && bound)
            QVERIFY(m_rig->floorPlanGets() > planGets);
    }

    // In market mode the plan is fetched during the resolution, so its failure is the page's own
    // error and no overview is built.
    void marketPlanFailureShowsErrorThenRetry()
    {
        m_rig->f.restaurant.setMarketMode(true);
        m_rig->bindRegister(1);
        // The last argument limits the fault to one request: the first fetch fails and the one
        // made by the retry button succeeds without the fault being cleared.
        m_rig->f.server.setFault(QStringLiteral("GET"), TablesScreenRig::floorPlanPath,
                                 standin::Response::json(Json{{"message", "Down"}}, 500), 1);
        CashierScreen *screen = open();
        QVERIFY(screen);
        QVERIFY(screen->hasError());
        QVERIFY(!overviewOf(screen));
        QVERIFY(screen->errorRetryButton());
        QTest::mouseClick(screen->errorRetryButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->isLoading() && overviewOf(screen));
        QVERIFY(!screen->hasError() && screen->isMarketMode());
    }

    // Saving the setup has to return to the same page and resolve it again, this time with a
    // register, so the panel gives way to the overview.
    void setupSavedResolvesAgain()
    {
        m_rig->bindRegister(std::nullopt);
        CashierScreen *screen = open();
        QVERIFY(screen && screen->isSetupNeeded());
        PosRegisterSetupScreen *page = throughPassword(screen->configureButton());
        QVERIFY(page);
        // Registers exist: no cancel.
        QVERIFY(!page->cancelButton());
        // Counted just before the save, so the increase checked below belongs to the new
        // resolution.
        const int planGets = m_rig->floorPlanGets();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_stack->current(), screen);
        QTRY_VERIFY(!screen->isLoading() && overviewOf(screen));
        QVERIFY(!screen->isSetupNeeded());
        QVERIFY(m_rig->floorPlanGets() > planGets);
        // Reads the binding back through the device's own store rather than from the page. A
        // missing register becomes 0 and fails the check.
        QVERIFY(runTask(PosDeviceBinding::load())->registerId.value_or(0) >= 1);
    }

    // Cancelling must leave the tab untouched: the same overview object and no further requests.
    void setupCancelledChangesNothing()
    {
        m_rig->f.restaurant.setRegisters({});
        m_rig->bindRegister(std::nullopt);
        CashierScreen *screen = open();
        QVERIFY(screen && overviewOf(screen));
        // If the overview were deleted, this would turn null and the comparison at the end would
        // fail, so a rebuilt overview cannot pass for the old one.
        QPointer<TablesOverviewScreen> overview = overviewOf(screen);
        // No registers in restaurant mode: the setup offers cancel.
        auto *configure = new QPushButton(QStringLiteral("setup"), screen);
        // With no setup demanded there is no configure button to click, so this one calls the same
        // entry point. Using the page as context drops the connection when the page goes.
        connect(configure, &QPushButton::clicked, screen, [screen] { posRunDetached(screen->openRegisterSetup(), QString()); });
        PosRegisterSetupScreen *page = throughPassword(configure);
        QVERIFY(page);
        QVERIFY(page->cancelButton());
        // Both counts are taken once the setup has loaded, so requests made on the way there are
        // not held against the cancel.
        const int planGets = m_rig->floorPlanGets();
        const int registerGets = m_rig->f.server.requestsTo(QStringLiteral("GET"), kCashierRegistersPath).size();
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(m_stack->current(), screen);
        // Nothing is expected to happen, so there is nothing to wait for. Queued events get one
        // turn before the counts are compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->f.server.requestsTo(QStringLiteral("GET"), kCashierRegistersPath).size(), registerGets);
        QCOMPARE(m_rig->floorPlanGets(), planGets);
        QCOMPARE(overviewOf(screen), overview.data());
    }

    void passwordClosedOpensNothing()
    {
        m_rig->bindRegister(std::nullopt);
        CashierScreen *screen = open();
        QVERIFY(screen && screen->isSetupNeeded());
        QTest::mouseClick(screen->configureButton(), Qt::LeftButton);
        QTRY_VERIFY(passwordDialog());
        QTest::mouseClick(passwordDialog()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!passwordDialog());
        QCoreApplication::processEvents();
        QCOMPARE(m_stack->current(), screen);
        // The page is still the only one on the stack, so no setup page lies beneath or above it.
        QCOMPARE(m_stack->count(), 1);
        QVERIFY(screen->isSetupNeeded());
    }

    // The register-setup panel on screen takes a new interface language.
    void setupPanelFollowsTheLanguage()
    {
        // Fixes the starting language, so that the switch to Arabic below is a real change.
        m_env->setLocale(PosLocale::en);
        m_rig->bindRegister(std::nullopt);
        CashierScreen *screen = open();
        QVERIFY(screen && screen->isSetupNeeded());
        auto *text = screen->setupPanel()->findChild<QLabel *>(QStringLiteral("setupRequiredText"));
        QVERIFY(text);
        // The page's one request, at the size of a block's title, not a caption's.
        QCOMPARE(text->font().pixelSize(), PosTextSize::heading);
        // The same label is read again after the switch, so the panel has to change its texts in
        // place and not be rebuilt.
        const QStringList before{text->text(), screen->configureButton()->text(), screen->setupRetryButton()->text()};
        m_env->setLocale(PosLocale::ar);
        const QStringList after{text->text(), screen->configureButton()->text(), screen->setupRetryButton()->text()};
        // In the same order as the two text lists, since the loop pairs them by index.
        const QStringList keys{"register.setupRequired", "register.configure", "common.retry"};
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(after[i], posL10n().t(keys[i]));
            // A missing translation could make the comparison above pass with the old text, so the
            // text must also differ from the English one.
            QVERIFY2(after[i] != before[i], qPrintable(keys[i]));
        }
    }

    // A second way into the register setup (a second tap, the overview's action) while the
    // password is asked opens no second dialog; once it closed, the button works again.
    void configureTappedTwiceAsksOnce()
    {
        m_rig->bindRegister(std::nullopt);
        CashierScreen *screen = open();
        QVERIFY(screen && screen->isSetupNeeded());
        QPushButton *configure = screen->configureButton();
        QTest::mouseClick(configure, Qt::LeftButton);
        // Calls the entry point directly, as the overview's action would, so the guard is tested
        // in openRegisterSetup() and not merely in the button.
        posRunDetached(screen->openRegisterSetup(), QString());
        QTRY_VERIFY(passwordDialog());
        QCoreApplication::processEvents();
        QCOMPARE(PosOverlay::openIn(m_rig->window.get()).size(), 1);
        QVERIFY(screen->isSettingUp());
        QTest::mouseClick(passwordDialog()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!passwordDialog());
        // The dialog can vanish before the pending setup call has finished. Clicking earlier could
        // be taken for a second request and ignored.
        QTRY_VERIFY(!screen->isSettingUp());
        QTest::mouseClick(configure, Qt::LeftButton);
        QTRY_VERIFY(passwordDialog());
        QCOMPARE(PosOverlay::openIn(m_rig->window.get()).size(), 1);
    }

    void tableToOpenReachesTheOverview()
    {
        m_rig->bindRegister(1);
        // Given before the overview exists: opened once the plan has loaded.
        m_initialTable = 3;
        CashierScreen *screen = open();
        QVERIFY(screen && overviewOf(screen));
        // The table is asked for through the inputs, before any overview exists, and must be
        // opened exactly once.
        QTRY_COMPARE(m_opened, QList<qint64>({3}));
        // Reported consumed once the table's screen has closed.
        m_stack->pop();
        QTRY_COMPARE(m_stack->current(), screen);
        // Waited for, because the report follows the return to the page and need not be there at
        // the same moment.
        QTRY_COMPARE(m_consumed, 1);
        // Given later by the shell, while the overview is shown.
        screen->setTableToOpen(2);
        QTRY_COMPARE(m_opened, QList<qint64>({3, 2}));
        m_stack->pop();
        QTRY_COMPARE(m_stack->current(), screen);
        QTRY_COMPARE(m_consumed, 2);
        // A new resolution keeps the overview and opens nothing again.
        posRunDetached(screen->resolveMode(), QString());
        QTRY_VERIFY(!screen->isLoading());
        QCoreApplication::processEvents();
        // The table was already consumed, so the list stays at 3 and 2. A third entry would mean
        // an old request was replayed.
        QCOMPARE(m_opened.size(), 2);
    }

    void recallAsksThroughTheInvoiceDialog()
    {
        m_rig->bindRegister(1);
        // The program's own openers are needed, as the recall dialog comes from them.
        CashierScreen *screen = open(true);
        QVERIFY(screen && overviewOf(screen) && overviewOf(screen)->recallButton());
        QTest::mouseClick(overviewOf(screen)->recallButton(), Qt::LeftButton);
        QPointer<PosRecallInvoiceDialog> dialog;
        QTRY_VERIFY((dialog = m_rig->window->findChild<PosRecallInvoiceDialog *>()));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // The pointer empties on deletion, so this waits until the dialog is destroyed and not
        // just hidden.
        QTRY_VERIFY(!dialog);
        QCOMPARE(m_stack->current(), screen);
    }

    void aTableOpensWithTheTerminalsDevices()
    {
        m_rig->bindRegister(1);
        m_initialTable = 3;
        CashierScreen *screen = open(true);
        QVERIFY(screen);
        QPointer<TableOrderScreen> page;
        QTRY_VERIFY((page = qobject_cast<TableOrderScreen *>(m_stack->current())));
        // The drawer, the print wakes and the receipt at the table reach the real devices.
        QVERIFY(std::dynamic_pointer_cast<PosTableFlowDevices>(page->options().flow.services));
        // The page is popped only after it has loaded, so the closing is not tested against a
        // half-loaded table.
        QTRY_COMPARE(page->face(), QStringLiteral("ready"));
        m_stack->pop();
        QTRY_COMPARE(m_stack->current(), screen);
    }

    // Market mode without a register makes the cashier tab demand the setup. The delivery tab must
    // show its overview straight away in the same state, with no market counter and no way into
    // the setup.
    void deliveryTab()
    {
        m_rig->f.restaurant.setMarketMode(true);
        m_rig->bindRegister(std::nullopt);
        m_rig->window = posTestWindow(1366, 768);
        auto *column = new QVBoxLayout(m_rig->window.get());
        auto *delivery = new DeliveryScreen(tabInputs(), PosHomeTabs::tablesOverview(overviewOptions()), m_rig->window.get());
        column->addWidget(delivery);
        QVERIFY(overviewOf(delivery));
        QCOMPARE(overviewOf(delivery)->controller()->inputs().section, QStringLiteral("delivery"));
        QVERIFY(!overviewOf(delivery)->controller()->inputs().marketCounter);
        QVERIFY(!overviewOf(delivery)->controller()->inputs().onOpenRegisterSetup);
    }

    // The tabs as the program builds them host the overview the program installed, for their own
    // section.
    void programTabsHostTheirSectionsOverview_data()
    {
        QTest::addColumn<PosShellTab>("tab");
        QTest::addColumn<QString>("section");
        QTest::newRow("cashier") << PosShellTab::cashier << QStringLiteral("dine_in");
        QTest::newRow("delivery") << PosShellTab::delivery << QStringLiteral("delivery");
    }

    void programTabsHostTheirSectionsOverview()
    {
        QFETCH(PosShellTab, tab);
        QFETCH(QString, section);
        // Without a register the cashier row would end at the setup panel and never host an
        // overview.
        m_rig->bindRegister(1);
        m_rig->window = posTestWindow(1366, 768);
        auto *column = new QVBoxLayout(m_rig->window.get());
        const std::unique_ptr<PosShellTabPage> page = PosHomeTabs::create(tab, tabInputs());
        column->addWidget(page->widget());
        TablesOverviewScreen *overview = nullptr;
        // The cashier tab has to resolve before its overview exists, so the search is repeated
        // until it finds one.
        QTRY_VERIFY((overview = page->widget()->findChild<TablesOverviewScreen *>()));
        QCOMPARE(overview->controller()->inputs().section, section);
        QVERIFY(!overview->controller()->inputs().marketCounter);
    }
};

POS_TEST(TestCashierScreen)

#include "test_cashier_screen.moc"
