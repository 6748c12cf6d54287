// The settlement driven on the real screen with QTest clicks against the stand-in over loopback.
#include "application/payment_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_locale_controller.h"
#include "application/cart_flow_handler.h"
#include "domain/models/pos_order_state_model.h"
#include "screens/table_order/receipt_print_dialog.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_options.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/table_order_dialog.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>
#include <QtTest>

namespace {

QString settleT(const QString &key, const PosL10nParams &params = {})
{
    return posL10n().t(key, params);
}

void settleDrain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Steps of the settlement as a cashier taps them.
struct SettleSteps
{
    TableOrderScreenRig &rig;

    QWidget *frame(const char *name) const { return rig.find<QWidget>(QString::fromLatin1(name)); }
    bool waitFrame(const char *name) const
    {
        return QTest::qWaitFor([&] { return frame(name) != nullptr && frame(name)->isVisible(); }, 10000);
    }
    void tap(QWidget *w) const { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    bool tapIn(const char *frameName, const QString &child) const
    {
        if (!waitFrame(frameName))
            return false;
        auto *b = frame(frameName)->findChild<QAbstractButton *>(child);
        if (!b)
            return false;
        tap(b);
        return true;
    }
    bool mode(bool cash) const
    {
        return tapIn("settleModeFrame", cash ? QStringLiteral("settleTile0") : QStringLiteral("settleTile1"));
    }
    // The option whose code is given, among the offered ones.
    bool option(int index) const { return tapIn("settleOptionFrame", QStringLiteral("settleOption%1").arg(index)); }
    bool confirm() const
    {
        if (!waitFrame("settleConfirmFrame"))
            return false;
        auto *b = frame("settleConfirmFrame")->findChild<QPushButton *>(QStringLiteral("confirm"));
        if (!b || !QTest::qWaitFor([b] { return b->property("armed").toBool(); }, 5000))
            return false;
        tap(b);
        return true;
    }
    QList<standin::Request> settles() const
    {
        return rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/settle")));
    }
    int settleChanges() const
    {
        int n = 0;
        for (const auto &c : rig.f.restaurant.changeLog())
            n += c.kind == QLatin1String("settle");
        return n;
    }
};

} // namespace

class TestTableOrderSettlement : public QObject
{
    Q_OBJECT

    WidgetTestEnv m_env;

private slots:
    // Settings with and without settlement currencies, and none at all.
    void currencyOptions_data()
    {
        QTest::addColumn<QStringList>("settle");
        QTest::addColumn<QStringList>("fx"); // exchange currency codes
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("IQD, USD, both") << QStringList{"IQD", "USD", "both"} << QStringList{"USD"} << false
                                        << QStringList{"IQD", "both"};
        QTest::newRow("USD and EUR only") << QStringList{"USD", "EUR"} << QStringList{"USD", "EUR"} << false
                                          << QStringList{"IQD"};
        QTest::newRow("none listed: from the exchange currencies")
            << QStringList{} << QStringList{"USD", "EUR", "GBP"} << false
            << QStringList{"IQD", "both", "both_eur", "both:GBP"};
        QTest::newRow("a single foreign tender and both:eur") << QStringList{"GBP", "both:eur"} << QStringList{"GBP"}
                                                              << false << QStringList{"GBP", "both:eur"};
        QTest::newRow("unreadable") << QStringList{} << QStringList{} << true << QStringList{"IQD", "both", "both_eur"};
    }

    void currencyOptions()
    {
        QFETCH(QStringList, settle);
        QFETCH(QStringList, fx);
        QFETCH(bool, unreadable);
        QFETCH(QStringList, codes);
        std::optional<PosSettingsFormView> settings;
        if (!unreadable) {
            PosSettingsFormView s;
            s.currencySymbol = QStringLiteral("د.ع");
            s.baseCurrencyName = QStringLiteral("Dinar");
            s.settleCurrencies = settle;
            for (const QString &c : fx)
                s.exchangeCurrencies.append({c, c == QLatin1String("GBP") ? QStringLiteral("Pound") : QString(),
                                             QStringLiteral("x")});
            settings = s;
        }
        const auto options = TableOrderSettleOptions::currencyOptions(settings);
        QStringList got;
        for (const auto &o : options)
            got << o.code;
        QCOMPARE(got, codes);
        if (!unreadable && settle.isEmpty())
            QCOMPARE(options.last().label,
                     settleT(QStringLiteral("order.basePlusFx"),
                             {{QStringLiteral("base"), QStringLiteral("Dinar")}, {QStringLiteral("fx"), QStringLiteral("Pound")}}));
        if (unreadable)
            QCOMPARE(options.first().label, settleT(QStringLiteral("order.iqd")));
    }

    void dinarsInCashSettleOnceAndClose()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        screen->setTableNote(QStringLiteral("window seat"));
        const double total = screen->total();
        QVERIFY(total > 0);
        SettleSteps s{rig};
        rig.forgetRequests();
        // A double click on the toolbar's settle: one flow.
        screen->runAction(TableOrderToolbarAction::settle);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(screen->controller()->settling());
        QVERIFY(s.waitFrame("settleModeFrame"));
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 1);
        QVERIFY(s.mode(true));
        QVERIFY(s.option(0)); // the base currency (seeded: IQD, both, both_eur)
        QVERIFY(s.waitFrame("cashTenderFrame"));
        auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
        QVERIFY(tender);
        tender->field()->selectAll();
        QTest::keyClicks(tender->field(), QString::number(total + 300, 'f', 0));
        s.tap(tender->confirmButton());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(s.settles().size(), 1);
        const standin::Json body = s.settles().first().json();
        QCOMPARE(QString::fromStdString(body.value("settle_currency", std::string())), QStringLiteral("IQD"));
        QCOMPARE(body.value("received_iqd", 0.0), total + 300);
        QCOMPARE(QString::fromStdString(body.value("settlement_type", std::string())), QStringLiteral("cash"));
        QCOMPARE(QString::fromStdString(body.value("receipt_lang", std::string())), QStringLiteral("en"));
        QCOMPARE(QString::fromStdString(body.value("notes", std::string())), QStringLiteral("window seat"));
        QVERIFY(!QUuid::fromString(QString::fromStdString(body.value("settlement_id", std::string()))).isNull());
        QVERIFY(!body.contains("paid_iqd"));
        // The unsaved note went first, in one update.
        QCOMPARE(rig.requestsTo(QStringLiteral("PATCH"), TableOrderScreenRig::tablePath(QStringLiteral("/order"))).size(), 1);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDone")));
        QCOMPARE(s.settleChanges(), 1);
        // The cash settlement opened the drawer quietly and woke the print queue (owner).
        QCOMPARE(rig.f.services->drawerOpens, 1);
        QTRY_COMPARE(rig.f.services->polls, 1);
    }

    void dinarsWithDollars()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        const double total = screen->total();
        SettleSteps s{rig};
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(true));
        QVERIFY(s.option(1)); // both
        QVERIFY(s.waitFrame("dualCurrencyFrame"));
        auto *dual = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
        QTest::keyClicks(dual->foreignField(), QStringLiteral("5"));
        const double due = IqdFinanceService::dualCurrencyIqdDue(total, 5 * 1310.0);
        s.tap(dual->confirmButton());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        const standin::Json body = s.settles().first().json();
        QCOMPARE(QString::fromStdString(body.value("settle_currency", std::string())), QStringLiteral("both"));
        QCOMPARE(body.value("paid_usd", 0.0), 5.0);
        QCOMPARE(body.value("paid_iqd", -1.0), due);
        QCOMPARE(body.value("received_iqd", -1.0), due);
    }

    void debtSendsTheAccountAndNoAmounts()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        const standin::Json body = s.settles().first().json();
        QCOMPARE(QString::fromStdString(body.value("settlement_type", std::string())), QStringLiteral("debt"));
        QVERIFY(body.value("debt_account_id", 0) >= 1);
        QVERIFY(!body.contains("received_iqd") && !body.contains("paid_iqd"));
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDebt")));
        QCOMPARE(rig.f.services->drawerOpens, 0);
        settleDrain();
        QCOMPARE(rig.f.services->polls, 0);
    }

    // Taps on settle while the server holds the settlement: nothing more is sent.
    void heldSettlementIsSentOnce()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/settle")),
                              standin::Response::held(), 1);
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.server.heldCount() == 1, 10000);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(screen->settleTable().isReady());
        settleDrain();
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
        rig.f.server.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(s.settles().size(), 1);
        QCOMPARE(s.settleChanges(), 1);
    }

    void offlineSettlementIsQueuedAndReplayedOnce()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        // The settings and print configuration are cached before the network goes.
        runTask(screen->flow()->payment()->prefetchSettlementContext());
        rig.f.takeNetworkDown();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDebt")));
        QCOMPARE(s.settleChanges(), 0);
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        QCOMPARE(s.settleChanges(), 1);
    }

    void refusedSettlementKeepsTheOrderAndTakesANewIdNextTime()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/settle")),
                              standin::Response::json(standin::Json{{"message", "Register closed"}}, 422), 1);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        QVERIFY(s.confirm());
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), QStringLiteral("Register closed"), 10000);
        QTRY_VERIFY(!screen->controller()->settling());
        QVERIFY(!screen->controller()->busy());
        QVERIFY(rig.screen);
        QVERIFY(screen->orderHasLines());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        const auto settles = s.settles();
        QCOMPARE(settles.size(), 2);
        QVERIFY(settles[0].json().value("settlement_id", std::string()) != settles[1].json().value("settlement_id", std::string()));
    }

    void withoutTheRightNothingOpens()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.tables.cancel")});
        TableOrderScreen *screen = rig.open(how);
        rig.forgetRequests();
        QCoro::Task<void> settle = screen->settleTable();
        QVERIFY(settle.isReady());
        settleDrain();
        QVERIFY(!screen->controller()->settling());
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
        QVERIFY(rig.f.apiRequests().isEmpty());
    }

    // The second tap of a double tap lands on the confirmation that the first one opened.
    void confirmationIgnoresTapsRightAfterItOpened()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        const int interval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(60000);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(false));
        QVERIFY(s.option(0));
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        auto *confirm = s.frame("settleConfirmFrame")->findChild<QPushButton *>(QStringLiteral("confirm"));
        QTest::mouseDClick(confirm, Qt::LeftButton);
        s.tap(confirm);
        settleDrain();
        QApplication::setDoubleClickInterval(interval);
        QVERIFY(s.frame("settleConfirmFrame") && s.frame("settleConfirmFrame")->isVisible());
        QVERIFY(s.settles().isEmpty());
        QVERIFY(screen->controller()->settling());
        PosOverlay::closeAll(rig.window.get());
        QTRY_VERIFY(!screen->controller()->settling());
        QVERIFY(s.settles().isEmpty());
    }

    // Printing at the table.

    void partialPrintSendsTheChosenLines()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(4);
        TableOrderScreen *screen = rig.open();
        QList<qint64> ids;
        for (const auto &line : screen->orderState().state()->lines())
            ids << line.id();
        QVERIFY(ids.size() >= 3);
        screen->flow()->cart()->togglePartialPrintMode();
        for (int i = 0; i < 3; ++i)
            screen->flow()->cart()->togglePrintLine(ids[i], true);
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::print);
        QTRY_VERIFY_WITH_TIMEOUT(rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint")), 10000);
        auto *dialog = rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint"));
        QVERIFY(dialog->partialHint());
        QVERIFY(dialog->partialHint()->text().contains(QStringLiteral("3")));
        QCOMPARE(dialog->lang(), QStringLiteral("en"));
        QTest::mouseClick(rig.find<QWidget>(QStringLiteral("currency_both")), Qt::LeftButton);
        QTest::mouseClick(rig.find<QWidget>(QStringLiteral("lang_tr")), Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.f.services->receipts.size(), 1, 10000);
        const auto fetches = rig.f.server.requests();
        QList<standin::Request> receipts;
        for (const auto &r : fetches)
            if (r.path.endsWith(QStringLiteral("/receipt")))
                receipts << r;
        QCOMPARE(receipts.size(), 1);
        QStringList sent;
        for (int i = 0; i < 3; ++i)
            sent << QString::number(ids[i]);
        QCOMPARE(receipts[0].queryValue(QStringLiteral("line_ids")), sent.join(QLatin1Char(',')));
        QCOMPARE(receipts[0].queryValue(QStringLiteral("lang")), QStringLiteral("tr"));
        QCOMPARE(receipts[0].queryValue(QStringLiteral("settle_currency")), QStringLiteral("both"));
        QTRY_COMPARE(rig.snackText(), settleT(QStringLiteral("order.partialPrinted")));
        QTRY_VERIFY(!screen->controller()->busy());
    }

    void kurdishOpensOnTheKurdishChipAndAFailureShowsItsText()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreenRig::Open how;
        how.locale = PosLocale::ku;
        TableOrderScreen *screen = rig.open(how);
        rig.f.services->failPrinting = true;
        screen->runAction(TableOrderToolbarAction::print);
        QTRY_VERIFY_WITH_TIMEOUT(rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint")), 10000);
        auto *dialog = rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint"));
        QCOMPARE(dialog->lang(), QStringLiteral("ku"));
        QCOMPARE(dialog->currency(), QStringLiteral("IQD"));
        QVERIFY(!dialog->partialHint());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), QStringLiteral("printer offline"), 10000);
        QVERIFY(rig.screen);
    }

    void printNeedsTheRightAndLines()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.tables.settle")});
        TableOrderScreen *screen = rig.open(how);
        rig.forgetRequests();
        QCoro::Task<void> print = screen->printReceipt();
        QVERIFY(print.isReady());
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
        QVERIFY(rig.f.apiRequests().isEmpty());
    }
};

POS_TEST(TestTableOrderSettlement)
#include "test_table_order_settlement.moc"
