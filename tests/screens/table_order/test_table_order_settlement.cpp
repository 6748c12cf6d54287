// The settlement driven on the real screen with QTest clicks against the stand-in over loopback.
#include "application/cart_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/table_order/queued_settlements.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_conflict_resolver.h"
#include "printing/pdf_probe.h"
#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/receipt_print_dialog.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_options.h"
#include "screens/table_order/table_order_toolbar.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <cmath>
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

// A double tap as the system delivers it (press, release, double click, release); the widget may
// go after any of them.
void settleDoubleTap(QWidget *widget)
{
    QPointer<QWidget> w(widget);
    QTest::mousePress(w, Qt::LeftButton);
    if (w)
        QTest::mouseRelease(w, Qt::LeftButton);
    if (w)
        QTest::mouseDClick(w, Qt::LeftButton);
    if (w)
        QTest::mouseRelease(w, Qt::LeftButton);
}

// The text without the isolates and marks around figures.
QString settleBare(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]")));
    return text;
}

// Every shown label's text in the frame.
QString settleFrameText(const QWidget *frame)
{
    QStringList texts;
    for (const QLabel *label : frame->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    return settleBare(texts.join(QLatin1Char('\n')));
}

// The lines of a receipt as they stand on the paper: its words by height, each line left to right.
QStringList settlePaperLines(const QByteArray &pdf)
{
    QList<PdfProbe::Word> words = PdfProbe::words(pdf);
    std::sort(words.begin(), words.end(), [](const PdfProbe::Word &a, const PdfProbe::Word &b) {
        return a.box.center().y() < b.box.center().y();
    });
    QList<QList<PdfProbe::Word>> lines;
    for (const PdfProbe::Word &w : words) {
        if (lines.isEmpty() || std::abs(lines.last().first().box.center().y() - w.box.center().y()) > 2)
            lines.append(QList<PdfProbe::Word>());
        lines.last().append(w);
    }
    QStringList out;
    for (QList<PdfProbe::Word> &line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const PdfProbe::Word &a, const PdfProbe::Word &b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const PdfProbe::Word &w : line)
            texts << PdfProbe::normalized(w.text);
        out << texts.join(QLatin1Char(' '));
    }
    return out;
}

QString settleBodyText(const standin::Json &body, const char *key)
{
    return QString::fromStdString(body.value(key, std::string()));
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
    // On the first debt account.
    bool debtToFirstAccount() const { return mode(false) && option(0); }
    // Cash in the first option offered (the base currency), the amount received as opened.
    bool cashAsDue() const
    {
        if (!mode(true) || !option(0) || !waitFrame("cashTenderFrame"))
            return false;
        auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
        if (!tender)
            return false;
        tap(tender->confirmButton());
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
        screen->controller()->tableNote()->setText(QStringLiteral("window seat"));
        const double total = screen->controller()->total();
        QVERIFY(total > 0);
        SettleSteps s{rig};
        rig.forgetRequests();
        // A double click on the toolbar's settle: one flow.
        auto *settle = rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.settle"));
        QVERIFY(settle && settle->isVisible() && settle->effectivelyEnabled());
        settleDoubleTap(settle);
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
        const double total = screen->controller()->total();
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

    // The change as the server reckons it, the whole overpayment to the nearest 250 (halves away
    // from zero), reads the same on the dialog, the confirmation, the receipt the server queued for
    // the settlement and in the drawer, which keeps the dinars received less the change.
    void theChangeAgreesEverywhere_data()
    {
        QTest::addColumn<QList<qint64>>("items"); // one line per menu item id
        QTest::addColumn<int>("option");          // of IQD, both, both:GBP, GBP
        QTest::addColumn<QString>("foreign");     // typed in the foreign field; empty: cash in dinars
        QTest::addColumn<QString>("received");    // dinars typed
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sign"); // of the change; empty: the dinar unit
        QTest::addColumn<double>("dinarsKept");
        QTest::addColumn<QStringList>("paper"); // the paid and change rows, as they stand on the paper
        // 13,000 and a service charge of 1,250.
        QTest::newRow("14,625 for 14,250") << QList<qint64>{101, 303} << 0 << QString() << "14625" << 14250.0 << "500"
                                           << QString() << 14125.0 << QStringList{"14,625 IQD Paid", "500 IQD Change"};
        // $20 at 1,310 leave 2,300, asked as 2,500; 4,000 dinars pay 1,700 over the bill.
        QTest::newRow("28,500 with $20 and 4,000") << QList<qint64>{101, 102, 201, 302} << 1 << "20" << "4000" << 28500.0
                                                   << "1,750" << QString() << 2250.0
                                                   << QStringList{"4,000 IQD Paid", "20 $ Paid", "1,750 IQD Change"};
        // $3 leave 20,320, asked as 20,500: 21,500 dinars pay 1,180 over the bill.
        QTest::newRow("24,250 with $3 and 21,500") << QList<qint64>{101, 102} << 1 << "3" << "21500" << 24250.0 << "1,250"
                                                   << QString() << 20250.0
                                                   << QStringList{"21,500 IQD Paid", "3 $ Paid", "1,250 IQD Change"};
        // £14 at 1,670 leave 9,620, asked as 9,750: 10,000 dinars pay 380 over the bill.
        QTest::newRow("33,000 with 14 pounds and 10,000") << QList<qint64>{101, 101, 401} << 2 << "14" << "10000"
                                                          << 33000.0 << "500" << QString() << 9500.0
                                                          << QStringList{"10,000 IQD Paid", "14 £ Paid", "500 IQD Change"};
        // All in pounds: 28,500 at 1,670 ask 17.07; £20 leave 2.93 in pounds, and no dinars move.
        QTest::newRow("28,500 in pounds alone with 20") << QList<qint64>{101, 102, 201, 302} << 3 << QString() << "20"
                                                        << 28500.0 << "2.93" << QStringLiteral("£") << 0.0
                                                        << QStringList{"20 £ Paid", "2.93 £ Change"};
    }

    void theChangeAgreesEverywhere()
    {
        QFETCH(QList<qint64>, items);
        QFETCH(int, option);
        QFETCH(QString, foreign);
        QFETCH(QString, received);
        QFETCH(double, total);
        QFETCH(QString, change);
        QFETCH(QString, sign);
        QFETCH(double, dinarsKept);
        QFETCH(QStringList, paper);
        TableOrderScreenRig rig;
        // The seeded shift ends at 02:00: a whole-day shift counts this settlement at any hour.
        rig.f.restaurant.updateSettings(standin::Json{{"pos_shift_start", "00:00"},
                                                      {"pos_shift_end", "00:00"},
                                                      {"exchange_rates", standin::Json{{"GBP", 1670}}}});
        rig.f.restaurant.setSettleCurrencies(
            {QStringLiteral("IQD"), QStringLiteral("both"), QStringLiteral("both:GBP"), QStringLiteral("GBP")});
        standin::Caller cashier;
        cashier.userId = 2;
        QList<standin::Restaurant::NewItem> lines;
        for (qint64 id : items)
            lines.append({id, 1, std::nullopt});
        rig.f.restaurant.addItems(TableOrderScreenRig::tableId, lines, std::nullopt, cashier);
        rig.f.restaurant.dispatch(TableOrderScreenRig::tableId, std::nullopt, cashier);
        const auto drawer = [&rig] { return rig.f.restaurant.dailyReport(std::nullopt)["cash_drawer"]; };
        const standin::Json before = drawer();
        TableOrderScreen *screen = rig.open();
        QCOMPARE(screen->controller()->total(), total);
        const QString unit = sign.isEmpty() ? screen->controller()->menu().currencyUnit() : sign;
        // The figure alone: digits, grouping commas and a decimal point between digits.
        const auto shown = [](const QLabel *value) {
            const QRegularExpression figure(QStringLiteral("[0-9][0-9,]*(\\.[0-9]+)?"));
            return figure.match(settleBare(value->text())).captured(0);
        };

        SettleSteps s{rig};
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.mode(true));
        QVERIFY(s.option(option));
        if (foreign.isEmpty()) {
            QVERIFY(s.waitFrame("cashTenderFrame"));
            auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
            tender->field()->selectAll();
            QTest::keyClicks(tender->field(), received);
            QCOMPARE(shown(tender->changeValue()), change);
            s.tap(tender->confirmButton());
        } else {
            QVERIFY(s.waitFrame("dualCurrencyFrame"));
            auto *dual = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
            QTest::keyClicks(dual->foreignField(), foreign);
            s.tap(dual->receivedField());
            dual->receivedField()->selectAll();
            QTest::keyClicks(dual->receivedField(), received);
            QCOMPARE(shown(dual->changeValue()), change);
            s.tap(dual->confirmButton());
        }
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        const QString bill = settleFrameText(s.frame("settleConfirmFrame"));
        QVERIFY2(bill.contains(settleBare(settleT(QStringLiteral("order.changeIqdLine"),
                                                  {{QStringLiteral("amount"), change}, {QStringLiteral("unit"), unit}}))),
                 qPrintable(bill));
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        const standin::Json body = s.settles().first().json();
        QCOMPARE(body.value("received_iqd", -1.0), received.toDouble());

        // The receipt the server queued for the settlement, fetched and laid out as the print
        // queue does.
        std::optional<standin::Json> job;
        const standin::Json queue = rig.f.restaurant.pollPrintQueue(0);
        for (const standin::Json &queued : queue["jobs"])
            if (queued.value("kind", std::string()) == "receipt")
                job = queued["payload"];
        QVERIFY(job);
        const JsonSnapshot receipt = runTask(rig.f.repositories->useCases->queries.getReceipt.execute(
            job->value("order_id", qint64(0)), std::nullopt, QString::fromStdString(job->value("receipt_lang", std::string())),
            QString::fromStdString(job->value("settle_currency", std::string()))));
        const QByteArray pdf = runTask(PosReceiptPrinter::buildReceiptDocument(receipt.toJson()))->toPdf();
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QStringList pngs = PdfProbe::renderPng(pdf, QStringLiteral("settled-") + name, 100);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));
        QStringList rows;
        for (const QString &line : settlePaperLines(pdf))
            if (line.endsWith(QLatin1String(" Paid")) || line.endsWith(QLatin1String(" Change")))
                rows << line;
        QCOMPARE(rows, paper);

        const standin::Json after = drawer();
        QCOMPARE(after.value("balance_iqd", 0.0) - before.value("balance_iqd", 0.0), dinarsKept);
        if (option == 1)
            QCOMPARE(after.value("balance_usd", 0.0) - before.value("balance_usd", 0.0), foreign.toDouble());
    }

    void debtSendsTheAccountAndNoAmounts()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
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

    // One account whose id does not read (2.7 is not account 2) is left out of the picker, not
    // the whole list: the settlement goes on the account that reads.
    void anAccountWithoutAReadableIdIsLeftOut()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/debt-accounts"),
                              standin::Response::json(standin::Json::parse(
                                  R"({"accounts":[{"id":2.7,"name":"Broken","is_active":true},{"id":1,"name":"Ali","is_active":true}]})")),
                              1);
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(s.settles().first().json().value("debt_account_id", 0), 1);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDebt")));
    }

    // Taps on settle while the server holds the settlement: nothing more is sent.
    void heldSettlementIsSentOnce()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/settle")),
                              standin::Response::held(), 1);
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.server.heldCount() == 1, 10000);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(screen->settlement()->settleTable().isReady());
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
        // The order fetched just before sending cannot be had either: the settlement goes on.
        rig.f.server.setFault(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString()), standin::Response::reset());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDebt")) + QLatin1Char('\n')
                                      + settleT(QStringLiteral("order.settlementQueued")));
        QCOMPARE(s.settleChanges(), 0);
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        QCOMPARE(s.settleChanges(), 1);
    }

    // An order begun here while the server cannot be reached: the bill shown carries the taxes in
    // force (read with the settings), so the cashier sees what the server then makes of it. A
    // delivery table's order carries none.
    void anOrderBegunOfflineShowsTheTaxesInForce_data()
    {
        QTest::addColumn<bool>("dineIn");
        QTest::addColumn<double>("total");
        // 12,000 + 1,500: state tax 5 % is 675, service tax 10 % is 1,350 rounded to 1,250;
        // 15,425 rounded to 15,500.
        QTest::newRow("dine-in") << true << 15500.0;
        QTest::newRow("delivery") << false << 13500.0;
    }
    void anOrderBegunOfflineShowsTheTaxesInForce()
    {
        QFETCH(bool, dineIn);
        QFETCH(double, total);
        TableOrderScreenRig rig;
        rig.f.restaurant.updateSettings(standin::Json{{"pos_tax_state_enabled", true}});
        // What the sign-in read.
        runTask(rig.f.repositories->cachedQueries.prefetchSettlementContext());
        TableOrderScreenRig::Open how;
        how.taxesByDefault = dineIn;
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(!screen->controller()->orderId());
        QVERIFY(rig.addKebabAndFalafelOffline());
        QCOMPARE(runTask(rig.f.ServicesFixture::store->loadPending()).size(), 1);
        QVERIFY(!screen->controller()->orderId());
        QCOMPARE(screen->controller()->total(), total);
        QCOMPARE(screen->controller()->orderState().taxState(), dineIn ? 675.0 : 0.0);
        QCOMPARE(screen->controller()->orderState().taxService(), dineIn ? 1250.0 : 0.0);
        if (!dineIn)
            return;
        // The server's bill for the order, once it has it, is the one shown.
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        QCOMPARE(rig.f.serverOrder(TableOrderScreenRig::tableId).value("total", 0.0), total);
    }

    // A Settle the order's state forbids says why when it is tapped, in the toolbar and under the
    // cart; nothing starts.
    void aDisabledSettleSaysWhy_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("reason");
        const QString toolbar = QStringLiteral("toolbar.settle");
        const QString cart = QStringLiteral("cart.settle");
        QTest::newRow("no items, toolbar") << 0 << toolbar << QStringLiteral("order.addItemsBeforeSettle");
        QTest::newRow("no items, cart") << 0 << cart << QStringLiteral("order.addItemsBeforeSettle");
        QTest::newRow("not sent to the kitchen, toolbar") << 2 << toolbar << QStringLiteral("order.dispatchBeforeSettle");
        QTest::newRow("not sent to the kitchen, cart") << 2 << cart << QStringLiteral("order.dispatchBeforeSettle");
    }
    void aDisabledSettleSaysWhy()
    {
        QFETCH(int, lines);
        QFETCH(QString, control);
        QFETCH(QString, reason);
        TableOrderScreenRig rig;
        if (lines > 0)
            rig.seedOrder(lines, /*sentToKitchen=*/false);
        TableOrderScreen *screen = rig.open();
        auto *settle = rig.find<QAbstractButton>(control);
        QVERIFY(settle && settle->isVisible());
        QVERIFY(!settle->isEnabled());
        QTest::mouseClick(settle, Qt::LeftButton, {}, settle->rect().center());
        QTRY_COMPARE(rig.snackText(), settleT(reason));
        settleDrain();
        QVERIFY(!screen->controller()->settling());
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
    }

    // A counter sale begun while the server is out of reach has no number yet: Settle says that it
    // waits for the server before any payment is taken, and nothing is queued to settle.
    void aSaleBegunOfflineWaitsForTheServerToSettle()
    {
        TableOrderScreenRig rig;
        runTask(rig.f.repositories->cachedQueries.prefetchSettlementContext());
        TableOrderScreenRig::Open how;
        how.marketCounter = true;
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(rig.addKebabAndFalafelOffline());
        QVERIFY(!screen->controller()->orderId());
        screen->runAction(TableOrderToolbarAction::settle);
        QTRY_COMPARE(rig.snackText(), settleT(QStringLiteral("order.settleWaitsForServer")));
        settleDrain();
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
        QVERIFY(!screen->controller()->settling() && !screen->controller()->waiting());
        QCOMPARE(runTask(rig.f.ServicesFixture::store->loadPending()).size(), 1);
        QVERIFY(rig.screen && screen->controller()->orderHasLines());
    }

    // A counter sale settled while its first item is still on its way: the settlement waits for
    // the server's answer (with its taxes) before it shows an amount, and then goes through.
    void settledRightAfterTheFirstItemShowsTheServersTotal()
    {
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.marketCounter = true;
        how.taxesByDefault = false;
        TableOrderScreen *screen = rig.open(how);
        SettleSteps s{rig};
        QVERIFY(rig.f.addWhileHeld(screen->flow(), {Json{{"item_id", 202}, {"qty", 1}}},
                                   {OptimisticAddLineDisplay(QStringLiteral("Falafel"), 1500)}, std::nullopt));
        const double provisional = screen->controller()->total();
        screen->runAction(TableOrderToolbarAction::settle);
        // The ring turns while the item is on its way; no dialog yet.
        QTRY_VERIFY(screen->controller()->waiting());
        QTRY_VERIFY(rig.find<QWidget>(QStringLiteral("toolbar.busy"))->isVisible());
        settleDrain();
        QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
        rig.f.server.releaseHeld();
        QVERIFY(s.mode(true));
        QVERIFY(s.option(0));
        QVERIFY(s.waitFrame("cashTenderFrame"));
        const double serverTotal = rig.f.serverOrder(TableOrderScreenRig::tableId).value("total", 0.0);
        QVERIFY2(serverTotal > provisional, qPrintable(QStringLiteral("%1 %2").arg(serverTotal).arg(provisional)));
        auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
        QVERIFY(tender);
        QCOMPARE(screen->controller()->total(), serverTotal);
        QVERIFY2(settleBare(tender->dueValue()->text()).contains(settleBare(TableOrderScreen::fmt(serverTotal))),
                 qPrintable(tender->dueValue()->text()));
        s.tap(tender->confirmButton());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDone")));
        QCOMPARE(s.settleChanges(), 1);
    }

    // The server stops answering (connections hang) while a table is settled: the settlement is
    // queued, the drawer opens once and the cashier reads that the receipt waits for the server.
    // Until the settlement reaches the server the table stays paid here: its tile stays closed and
    // the server's unpaid copy of that order, opened again, shows nothing to settle. When the
    // server answers, the settlement arrives once and the receipt's poll runs once; a settlement
    // the server refuses meanwhile is told to the cashier.
    void settledWhileTheServerHangsStaysSettled_data()
    {
        QTest::addColumn<bool>("settledElsewhere"); // the order was settled on the server meanwhile
        QTest::newRow("reaches the server") << false;
        QTest::newRow("refused as already settled") << true;
    }

    void settledWhileTheServerHangsStaysSettled()
    {
        QFETCH(bool, settledElsewhere);
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        runTask(screen->flow()->payment()->prefetchSettlementContext());
        QueuedSettlements &queued = QueuedSettlements::of(rig.f.offline);
        QSignalSpy refused(&queued, &QueuedSettlements::refused);
        rig.f.client->setAttemptTimeout(std::chrono::milliseconds(300));
        rig.f.server.setFaultForAll(standin::Response::hang());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.cashAsDue());
        QVERIFY(s.confirm());
        // The ring turns while the server is waited for.
        QTRY_VERIFY(screen->controller()->busy());
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), settleT(QStringLiteral("order.serverNotAnswering")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 30000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDone")) + QLatin1Char('\n')
                                      + settleT(QStringLiteral("order.settlementQueued")));
        QCOMPARE(rig.f.services->drawerOpens, 1);
        QCOMPARE(rig.f.services->polls, 0);
        QVERIFY(queued.isWaiting(TableOrderScreenRig::tableLabel));
        const auto tile = [] { return PosFloorPlanLiveSync::instance().patchOf(TableOrderScreenRig::tableId); };
        QVERIFY(tile() && !tile()->isOpen());

        // The server answers again, the settlement still queued: the table opened again shows
        // the order as settled, nothing to settle, and leaving keeps the tile paid.
        rig.f.server.clearFaults();
        rig.close();
        if (settledElsewhere) {
            standin::Restaurant::Settlement other;
            other.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            other.type = QStringLiteral("cash");
            other.currency = QStringLiteral("IQD");
            other.orderId = orderId;
            rig.f.restaurant.settle(TableOrderScreenRig::tableId, other, rig.f.owner());
        }
        screen = rig.open();
        QVERIFY(!screen->controller()->orderHasLines());
        auto *settle = rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.settle"));
        QVERIFY(!settle || !settle->isVisible() || !settle->effectivelyEnabled());
        QTRY_COMPARE(rig.find<CartLineList>(QStringLiteral("cartLineList"))->emptyText(),
                     settleT(QStringLiteral("order.settlementWaiting")));
        rig.tickAndWait();
        QVERIFY(!screen->controller()->orderHasLines());
        rig.close();
        QVERIFY(tile() && !tile()->isOpen());
        QCOMPARE(rig.f.services->drawerOpens, 1);

        // The queue drains with the table's screen open again.
        screen = rig.open();
        rig.f.replayQueue();
        runTask(queued.refresh());
        QVERIFY(!queued.isWaiting(TableOrderScreenRig::tableLabel));
        QCOMPARE(s.settleChanges(), settledElsewhere ? 0 : 1);
        QVERIFY(!screen->controller()->orderHasLines());
        rig.close();
        QVERIFY(!tile());
        if (settledElsewhere) {
            QCOMPARE(refused.size(), 1);
            // Its order was paid elsewhere: set aside at once, never sent again.
            QCOMPARE(refused.first().at(1).toString(), PosConflictResolver::settlementOrderGoneNote);
            QCOMPARE(rig.f.services->polls, 0);
        } else {
            QCOMPARE(refused.size(), 0);
            QTRY_COMPARE(rig.f.services->polls, 1);
        }
        QCOMPARE(rig.f.services->drawerOpens, 1);
    }

    // The server stops answering; the order goes to the kitchen (kept for later: the cashier is
    // told the items wait), then the cashier settles, the settings and printers known from before
    // (the printers' copy past its minute). The payment choice opens without waiting for the
    // server: the printers are read again meanwhile, their answer not awaited.
    void settlingAfterAKitchenSendKeptForLaterDoesNotWaitForTheServer()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2, false);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        runTask(screen->flow()->payment()->prefetchSettlementContext());
        rig.f.nowMs += PosGlobalCache::printConfigMaxAgeMs + 1000;
        // No answer within the test's whole time: what the settlement waits for never comes.
        rig.f.client->setAttemptTimeout(std::chrono::minutes(10));
        rig.f.server.setFaultForAll(standin::Response::hang());
        screen->runAction(TableOrderToolbarAction::sendKitchen);
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), settleT(QStringLiteral("order.kitchenQueuedForServer")), 15000);
        rig.f.forgetRequests();

        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.waitFrame("settleModeFrame"));
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("GET"), CacheFixture::printConfigPath).size(), 1);
        QVERIFY(rig.requestsTo(QStringLiteral("GET"), CacheFixture::settingsPath).isEmpty());
        QVERIFY(!screen->controller()->waiting());
    }

    // A settlement the server refused for now waits to be tried again: the table shows the
    // server's order again, and settling it a second time is refused in words, nothing sent.
    void aSettlementRefusedForNowIsNotMadeTwice()
    {
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(1);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json payload{{"table", TableOrderScreenRig::tableLabel.toStdString()}, {"order_id", orderId},
                           {"settlement_type", "cash"}, {"settlement_id", id.toStdString()}};
        runTask(rig.f.offline->store.enqueue(PosMutationRecord::create(id, PosMutationType::settleOrder, payload, QDateTime::currentDateTimeUtc())));
        runTask(rig.f.offline->store.markForRetry(id, QStringLiteral("The cash register of this shift is closed."), true, /*tell=*/true));
        runTask(QueuedSettlements::of(rig.f.offline).refresh());
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        QVERIFY(screen->controller()->orderHasLines());
        QVERIFY(QueuedSettlements::of(rig.f.offline).isRetrying(TableOrderScreenRig::tableLabel));

        screen->runAction(TableOrderToolbarAction::settle);
        QTRY_COMPARE(rig.snackText(), settleT(QStringLiteral("order.settlementRetrying")));
        QVERIFY(!s.frame("settleModeFrame") || !s.frame("settleModeFrame")->isVisible());
        QVERIFY(!screen->controller()->settling());
        QVERIFY(s.settles().isEmpty());
    }

    // Restarted while the server cannot be reached: a new bundle and cache over the disk copies an
    // earlier run left five minutes before. The settings and print configuration copies serve
    // whatever their age; the settlement is queued, the screen closes, and it reaches the server
    // once when the server is back. Without a print configuration copy the cashier is told why
    // nothing happens, and nothing is queued.
    void restartedOfflineSettlesOnTheSavedCopies_data()
    {
        QTest::addColumn<bool>("configCopy");
        QTest::newRow("copies on disk") << true;
        QTest::newRow("no print configuration copy") << false;
    }

    void restartedOfflineSettlesOnTheSavedCopies()
    {
        QFETCH(bool, configCopy);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        runTask(rig.f.repositories->globalCache->prefetchSettlementContext());
        if (!configCopy)
            runTask(rig.f.store->remove(QStringList{PosGlobalCache::printConfigKey}));
        rig.f.nowMs += 5 * 60 * 1000;
        rig.f.reloadRepositories();
        TableOrderScreen *screen = rig.open();
        rig.f.takeNetworkDown();
        rig.f.takeServerDown();
        screen->runAction(TableOrderToolbarAction::settle);
        SettleSteps s{rig};
        if (!configCopy) {
            QTRY_COMPARE(rig.snackText(), settleT(QStringLiteral("order.settleContextUnavailable")));
            QVERIFY(!screen->controller()->settling());
            QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
            QVERIFY(runTask(rig.f.ServicesFixture::store->loadPending()).isEmpty());
            return;
        }
        QVERIFY(s.cashAsDue());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDone")) + QLatin1Char('\n')
                                      + settleT(QStringLiteral("order.settlementQueued")));
        QCOMPARE(s.settleChanges(), 0);
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        QCOMPARE(s.settleChanges(), 1);
        QCOMPARE(s.settles().size(), 1);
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
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.confirm());
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), QStringLiteral("Register closed"), 10000);
        QTRY_VERIFY(!screen->controller()->settling());
        QVERIFY(!screen->controller()->busy());
        QVERIFY(rig.screen);
        QVERIFY(screen->controller()->orderHasLines());
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        const auto settles = s.settles();
        QCOMPARE(settles.size(), 2);
        QVERIFY(settles[0].json().value("settlement_id", std::string()) != settles[1].json().value("settlement_id", std::string()));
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
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        auto *confirm = s.frame("settleConfirmFrame")->findChild<QPushButton *>(QStringLiteral("confirm"));
        settleDoubleTap(confirm);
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

    // Each way of paying ends in one settlement with its own body; the receipt speaks the interface
    // language, and the note typed but not saved is saved first and travels with it.
    void waysOfPaying_data()
    {
        QTest::addColumn<QString>("offered"); // the one settlement currency the settings list
        QTest::addColumn<bool>("free");       // a complimentary order
        QTest::addColumn<double>("typed");    // the foreign amount, or what a single tender adds to the due
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("paidKey"); // where the foreign amount goes; empty: nowhere
        QTest::addColumn<QString>("sign");    // the foreign currency's sign in the dialog
        QTest::newRow("both_eur") << QStringLiteral("both_eur") << false << 5.0 << PosLocale::en
                                  << QStringLiteral("paid_eur") << QStringLiteral("€");
        QTest::newRow("both:eur") << QStringLiteral("both:eur") << false << 5.0 << PosLocale::tr
                                  << QStringLiteral("paid_eur") << QStringLiteral("€");
        QTest::newRow("both:GBP") << QStringLiteral("both:GBP") << false << 5.0 << PosLocale::ar
                                  << QStringLiteral("paid_usd") << QStringLiteral("£");
        QTest::newRow("pounds alone") << QStringLiteral("GBP") << false << 5.0 << PosLocale::en << QString()
                                      << QStringLiteral("£");
        QTest::newRow("complimentary") << QStringLiteral("IQD") << true << 0.0 << PosLocale::ku << QString() << QString();
    }

    void waysOfPaying()
    {
        QFETCH(QString, offered);
        QFETCH(bool, free);
        QFETCH(double, typed);
        QFETCH(PosLocale, locale);
        QFETCH(QString, paidKey);
        QFETCH(QString, sign);
        const double gbpRate = 1650;
        const double eurRate = 1420;
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        rig.f.restaurant.setSettleCurrencies({offered});
        rig.f.restaurant.updateSettings(standin::Json{{"exchange_rates", {{"GBP", gbpRate}}}, {"pos_eur_rate", eurRate}});
        if (free)
            rig.f.restaurant.setOrderHospitality(TableOrderScreenRig::tableId, true, std::nullopt);
        TableOrderScreenRig::Open how;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        QCOMPARE(screen->controller()->isHospitality(), free);
        screen->controller()->tableNote()->setText(QStringLiteral("birthday"));
        const double total = screen->controller()->total();
        SettleSteps s{rig};
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        const bool dual = offered.startsWith(QLatin1String("both"));
        double paidIqd = 0;
        double received = 0;
        if (!free) {
            QVERIFY(s.mode(true));
            QVERIFY(s.option(0));
            if (dual) {
                QVERIFY(s.waitFrame("dualCurrencyFrame"));
                auto *d = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
                QVERIFY(d->rateText()->text().contains(sign));
                QTest::keyClicks(d->foreignField(), QString::number(typed));
                paidIqd = IqdFinanceService::dualCurrencyIqdDue(total, typed * (paidKey == QLatin1String("paid_eur") ? eurRate : gbpRate));
                s.tap(d->confirmButton());
            } else {
                QVERIFY(s.waitFrame("cashTenderFrame"));
                auto *t = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
                const double due = std::round(total / gbpRate * 100) / 100;
                QVERIFY(t->dueValue()->text().contains(sign));
                received = std::round((due + typed) * 100) / 100;
                t->field()->selectAll();
                QTest::keyClicks(t->field(), QString::number(received, 'f', 2));
                // The change in pounds to the cent, not left in the drawer.
                const QString change = settleBare(t->changeValue()->text());
                QVERIFY2(change.contains(QStringLiteral("5.00")) && change.contains(sign), qPrintable(change));
                QVERIFY(!t->waivedNote()->isVisible());
                s.tap(t->confirmButton());
            }
        }
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        const QString bill = settleFrameText(s.frame("settleConfirmFrame"));
        if (free)
            QVERIFY2(bill.contains(settleBare(settleT(QStringLiteral("order.hospitalityValueLine"),
                                                      {{QStringLiteral("gross"), TableOrderScreen::fmt(screen->controller()->orderState().grossTotal())},
                                                       {QStringLiteral("unit"), screen->controller()->menu().currencyUnit()}}))),
                     qPrintable(bill));
        if (!free && !dual) {
            QVERIFY2(bill.contains(settleBare(settleT(QStringLiteral("order.changeIqdLine"),
                                                      {{QStringLiteral("amount"), QStringLiteral("5.00")}, {QStringLiteral("unit"), sign}}))),
                     qPrintable(bill));
            QVERIFY(!bill.contains(settleT(QStringLiteral("order.changeInDrawer"))));
        }
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(s.settles().size(), 1);
        QCOMPARE(s.settleChanges(), 1);
        const standin::Json body = s.settles().first().json();
        QCOMPARE(settleBodyText(body, "settlement_type"), QStringLiteral("cash"));
        QCOMPARE(settleBodyText(body, "receipt_lang"), PosLocales::code(locale));
        QCOMPARE(settleBodyText(body, "notes"), QStringLiteral("birthday"));
        QVERIFY(!QUuid::fromString(settleBodyText(body, "settlement_id")).isNull());
        QCOMPARE(rig.requestsTo(QStringLiteral("PATCH"), TableOrderScreenRig::tablePath(QStringLiteral("/order"))).size(), 1);
        for (const char *key : {"paid_usd", "paid_eur"})
            QCOMPARE(body.contains(key), paidKey == QLatin1String(key));
        if (free) {
            for (const char *key : {"paid_iqd", "received_iqd", "debt_account_id"})
                QVERIFY2(!body.contains(key), key);
            return;
        }
        QCOMPARE(settleBodyText(body, "settle_currency"), offered);
        if (dual) {
            QCOMPARE(body.value(paidKey.toStdString(), 0.0), typed);
            QCOMPARE(body.value("paid_iqd", -1.0), paidIqd);
            QCOMPARE(body.value("received_iqd", -1.0), paidIqd);
        } else {
            QVERIFY(!body.contains("paid_iqd"));
            QCOMPARE(body.value("received_iqd", -1.0), received);
        }
    }

    // The bill changed under the cashier, or the note cannot be kept: nothing is sent, the order
    // stays, and the cashier may settle again.
    void settlementStopsBeforeSending_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("addedElsewhere"); // another terminal adds a line after the flow began
        QTest::addColumn<QString>("shown");       // empty: "order.settleStateChanged"
        QTest::addColumn<int>("noteSaves");
        QTest::newRow("another terminal's addition returned with the note save")
            << QStringLiteral("birthday") << true << QString() << 1;
        QTest::newRow("another terminal's addition found just before sending") << QString() << true << QString() << 0;
        QTest::newRow("a note of 501 characters")
            << QString(501, QLatin1Char('n')) << false << QStringLiteral("Table note must be at most 500 characters") << 0;
    }

    void settlementStopsBeforeSending()
    {
        QFETCH(QString, note);
        QFETCH(bool, addedElsewhere);
        QFETCH(QString, shown);
        QFETCH(int, noteSaves);
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        if (!note.isEmpty())
            screen->controller()->tableNote()->setText(note);
        SettleSteps s{rig};
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        if (addedElsewhere)
            rig.f.restaurant.addItems(TableOrderScreenRig::tableId, {{202, 1, std::nullopt}}, orderId, rig.f.owner());
        QVERIFY(s.confirm());
        const QString expected = shown.isEmpty() ? settleT(PaymentFlowHandler::staleKey) : shown;
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), expected, 10000);
        QTRY_VERIFY(!screen->controller()->settling());
        QVERIFY(!screen->controller()->busy());
        QVERIFY(rig.screen);
        QVERIFY(screen->controller()->orderHasLines());
        QVERIFY(s.settles().isEmpty());
        QCOMPARE(s.settleChanges(), 0);
        QCOMPARE(rig.requestsTo(QStringLiteral("PATCH"), TableOrderScreenRig::tablePath(QStringLiteral("/order"))).size(),
                 noteSaves);
    }

    // The server answers the check just before sending with an error: the settlement goes on at
    // once, without waiting for a request's limit (set far beyond this test's wait) and without
    // telling the cashier that the server does not answer.
    void anErrorOnTheCheckBeforeSendingGoesOnAtOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("page");
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("not found") << 404 << false;
        QTest::newRow("a page that is not JSON") << 503 << true;
    }

    void anErrorOnTheCheckBeforeSendingGoesOnAtOnce()
    {
        QFETCH(int, status);
        QFETCH(bool, page);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        SettleSteps s{rig};
        rig.f.client->setAttemptTimeout(std::chrono::minutes(10));
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(s.debtToFirstAccount());
        QVERIFY(s.waitFrame("settleConfirmFrame"));
        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"),
                              page ? standin::Response::html(status) : standin::Response::json({{"message", "No."}}, status), 1);
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 20000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDebt")));
        QCOMPARE(s.settles().size(), 1);
        QCOMPARE(s.settleChanges(), 1);
    }

    // The quiet drawer and the print-queue wake follow a cash or complimentary settlement only for
    // the rights that allow them.
    void drawerAndReceiptWakeFollowTheRights_data()
    {
        const QString settle = QStringLiteral("pos.tables.settle");
        const QString drawer = QStringLiteral("pos.tables.drawer");
        const QString print = QStringLiteral("pos.print.all");
        QTest::addColumn<QStringList>("rights"); // empty: the owner
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("drawerOpens");
        QTest::addColumn<int>("polls");
        QTest::newRow("cash, settle right alone") << QStringList{settle} << false << 0 << 0;
        QTest::newRow("cash, with the drawer") << QStringList{settle, drawer} << false << 1 << 0;
        QTest::newRow("cash, with printing") << QStringList{settle, print} << false << 0 << 1;
        QTest::newRow("complimentary, settle right alone") << QStringList{settle} << true << 0 << 0;
        QTest::newRow("complimentary, all three") << QStringList{settle, drawer, print} << true << 1 << 1;
        QTest::newRow("complimentary, the owner") << QStringList{} << true << 1 << 1;
    }

    void drawerAndReceiptWakeFollowTheRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, free);
        QFETCH(int, drawerOpens);
        QFETCH(int, polls);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        if (free)
            rig.f.restaurant.setOrderHospitality(TableOrderScreenRig::tableId, true, std::nullopt);
        TableOrderScreenRig::Open how;
        if (!rights.isEmpty())
            how.perms = TableOrderScreenRig::staff(rights);
        TableOrderScreen *screen = rig.open(how);
        SettleSteps s{rig};
        screen->runAction(TableOrderToolbarAction::settle);
        if (!free)
            QVERIFY(s.cashAsDue());
        QVERIFY(s.confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen, 10000);
        QCOMPARE(rig.snackText(), settleT(QStringLiteral("order.settledDone")));
        QCOMPARE(s.settleChanges(), 1);
        QCOMPARE(rig.f.services->drawerOpens, drawerOpens);
        if (polls)
            QTRY_COMPARE(rig.f.services->polls, polls);
        settleDrain();
        QCOMPARE(rig.f.services->polls, polls);
    }

    // Printing at the table.

    void partialPrintSendsTheChosenLines()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(4);
        TableOrderScreen *screen = rig.open();
        QList<qint64> ids;
        for (const auto &line : screen->controller()->orderState().state()->lines())
            ids << line.id();
        QVERIFY(ids.size() >= 3);
        screen->flow()->cart()->togglePartialPrintMode();
        // Chosen out of their order on the bill.
        const QList<qint64> chosen{ids[2], ids[0], ids[1]};
        for (qint64 id : chosen)
            screen->flow()->cart()->togglePrintLine(id, true);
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
        const QList<standin::Request> receipts = rig.receiptFetches();
        QCOMPARE(receipts.size(), 1);
        QStringList sent;
        for (qint64 id : chosen)
            sent << QString::number(id);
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

    // Settling and printing each check their own right when they start, whatever else is held.
    void rightsAreCheckedAtTheStart_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("print"); // the toolbar's print, else its settle
        QTest::addColumn<bool>("opens");
        QTest::newRow("settle without any right") << QStringList{QStringLiteral("pos.tables.cancel")} << false << false;
        QTest::newRow("settle with the print right alone") << QStringList{QStringLiteral("pos.print.all")} << false << false;
        QTest::newRow("settle with its right") << QStringList{QStringLiteral("pos.tables.settle")} << false << true;
        QTest::newRow("print with the settle right alone") << QStringList{QStringLiteral("pos.tables.settle")} << true << false;
        QTest::newRow("print with its right") << QStringList{QStringLiteral("pos.print.all")} << true << true;
    }

    void rightsAreCheckedAtTheStart()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, print);
        QFETCH(bool, opens);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff(rights);
        TableOrderScreen *screen = rig.open(how);
        rig.forgetRequests();
        QCoro::Task<void> started = print ? screen->receiptPrint()->printReceipt() : screen->settlement()->settleTable();
        if (!opens) {
            QVERIFY(started.isReady());
            settleDrain();
            QVERIFY(!screen->controller()->settling());
            QCOMPARE(PosOverlay::openIn(rig.window.get()).size(), 0);
            QVERIFY(rig.f.apiRequests().isEmpty());
            return;
        }
        SettleSteps s{rig};
        if (print)
            QTRY_VERIFY_WITH_TIMEOUT(rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint")), 10000);
        else
            QVERIFY(s.waitFrame("settleModeFrame"));
        PosOverlay::closeAll(rig.window.get());
        QTRY_VERIFY(started.isReady());
        QVERIFY(!screen->controller()->settling());
        QVERIFY(s.settles().isEmpty());
    }

    // The second tap of a double tap on the print button finds the dialog answered.
    void aDoubleTapOnPrintFetchesOnce()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreen *screen = rig.open();
        rig.forgetRequests();
        screen->runAction(TableOrderToolbarAction::print);
        QTRY_VERIFY_WITH_TIMEOUT(rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint")), 10000);
        settleDoubleTap(rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint"))->confirmButton());
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), settleT(QStringLiteral("order.receiptSent")), 10000);
        QTRY_VERIFY(!screen->controller()->busy());
        settleDrain();
        QCOMPARE(rig.receiptFetches().size(), 1);
        QCOMPARE(rig.f.services->receipts.size(), 1);
    }
};

POS_TEST(TestTableOrderSettlement)
#include "test_table_order_settlement.moc"
