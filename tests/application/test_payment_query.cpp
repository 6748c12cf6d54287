/*
 * Checks the sums behind cash payments in dinars, in another currency and split over two
 * currencies, and then the settlement inputs made from such amounts. A preview describes whatever
 * has been typed so far, with its difference, change and warning flags. A submit judges the same
 * amounts and gives either an error key or a result. Dinar change is expected in steps of 250,
 * foreign change to the cent. The calls are static or go to a local builder, so the tests share no
 * state and need no order.
 */
#include "application/table_order_payment_query.h"
#include "application/table_order_settlement_builders.h"
#include "support/test_registry.h"
#include "table_flow_test_support.h"

#include <QtTest>

#include <limits>

namespace {

// NaN is unequal even to itself, which the preview test uses to recognise it.
constexpr double kPaymentNaN = std::numeric_limits<double>::quiet_NaN();
// A missing amount in the tables below.
constexpr double kPaymentNone = -99999.0;

// Test columns hold plain doubles, so a marker value stands for "nothing typed" and becomes
// nullopt here. NaN passes through as a value, so that the code under test has to deal with it.
std::optional<double> paymentTestAmount(double value)
{
    if (value == kPaymentNone)
        return std::nullopt;
    return value;
}

} // namespace

// The arithmetic of the payment dialogs and the settlement inputs built from their results.
class TestPaymentQuery : public QObject
{
    Q_OBJECT

private slots:
    // The amount due is 10000 in every row, so diff is received − 10000, or 0 when there is no
    // usable amount.
    void cashTenderPreview_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("diff");
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("waived");
        QTest::addColumn<bool>("insufficient");
        // 100 is too little for a 250 step, so no change is given and the waiver is reported.
        QTest::newRow("100 over: no change, waived") << 10100.0 << 100.0 << 0.0 << true << false;
        QTest::newRow("5 short: insufficient") << 9995.0 << -5.0 << -5.0 << false << true;
        // A gap of 0.005 is tolerated as rounding noise, while the 5 of the row above is a real
        // shortage.
        QTest::newRow("half a fils short: enough") << 9999.995 << -0.005 << -0.005 << false << false;
        // 2600 is ten steps of 250 plus 100. The 100 is dropped, but waived stays false because
        // there is still change to give.
        QTest::newRow("2,600 over: 2,500 back") << 12600.0 << 2600.0 << 2500.0 << false << false;
        QTest::newRow("nothing typed") << kPaymentNone << 0.0 << 0.0 << false << false;
        QTest::newRow("not a number counts as nothing") << kPaymentNaN << 0.0 << 0.0 << false << false;
    }

    void cashTenderPreview()
    {
        QFETCH(double, received);
        QFETCH(double, diff);
        QFETCH(double, change);
        QFETCH(bool, waived);
        QFETCH(bool, insufficient);
        const CashTenderPreviewView v = TableOrderPaymentQuery::cashTenderPreview(paymentTestAmount(received), 10000);
        // received == received is false only for NaN, so a value is expected just for real
        // numbers.
        QCOMPARE(v.received.has_value(), received == received && received != kPaymentNone);
        // Compared with a tolerance because 9999.995 − 10000 is not exactly −0.005 in binary
        // floating point.
        QVERIFY(qAbs(v.diff - diff) < 1e-9);
        QVERIFY(qAbs(v.changeIqd - change) < 1e-9);
        QCOMPARE(v.smallChangeWaived, waived);
        QCOMPARE(v.insufficient, insufficient);
    }

    void submitCashTender_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("change");
        QTest::newRow("nothing typed") << kPaymentNone << "order.enterAmountReceived" << 0.0;
        // −1 is also below the amount due, but the unusable amount is reported before the
        // shortage.
        QTest::newRow("negative") << -1.0 << "order.enterAmountReceived" << 0.0;
        QTest::newRow("not a number") << kPaymentNaN << "order.enterAmountReceived" << 0.0;
        QTest::newRow("short") << 9995.0 << "order.amountReceivedLow" << 0.0;
        QTest::newRow("exact") << 10000.0 << QString() << 0.0;
        QTest::newRow("over") << 12000.0 << QString() << 2000.0;
    }

    void submitCashTender()
    {
        QFETCH(double, received);
        QFETCH(QString, error);
        QFETCH(double, change);
        const CashTenderSubmitView v = TableOrderPaymentQuery::submitCashTender(paymentTestAmount(received), 10000);
        QCOMPARE(v.errorKey.value_or(QString()), error);
        // Exactly one of error and result is set, so an empty error column means success.
        QCOMPARE(v.result.has_value(), error.isEmpty());
        if (v.result) {
            QCOMPARE(v.result->changeIqd, change);
            QCOMPARE(v.result->receivedIqd, received);
        }
    }

    // A tender in another currency: the change to the cent, never waived, never rounded to 250.
    void foreignCashTender_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("insufficient");
        QTest::newRow("10.50 paid with 20") << 10.5 << 20.0 << 9.5 << false;
        QTest::newRow("exact") << 38.17 << 38.17 << 0.0 << false;
        // One cent is a shortage here, while the dinar preview lets half a fils pass.
        QTest::newRow("a cent short") << 38.17 << 38.16 << -0.01 << true;
        // 310 − 10 = 300 is kept whole. Steps of 250 would have made it 250.
        QTest::newRow("300 over stays 300") << 10.0 << 310.0 << 300.0 << false;
    }

    void foreignCashTender()
    {
        QFETCH(double, due);
        QFETCH(double, received);
        QFETCH(double, change);
        QFETCH(bool, insufficient);
        // The last argument selects the foreign rules. changeIqd then holds an amount in the
        // tender's currency, despite its name.
        const CashTenderPreviewView preview = TableOrderPaymentQuery::cashTenderPreview(received, due, true);
        QVERIFY(qAbs(preview.changeIqd - change) < 1e-9);
        QVERIFY(!preview.smallChangeWaived);
        QCOMPARE(preview.insufficient, insufficient);
        const CashTenderSubmitView submit = TableOrderPaymentQuery::submitCashTender(received, due, true);
        // Preview and submit must agree, or the dialog would accept what it has just marked as too
        // little.
        QCOMPARE(submit.result.has_value(), !insufficient);
        if (submit.result) {
            QVERIFY(qAbs(submit.result->changeIqd - change) < 1e-9);
            QCOMPARE(submit.result->receivedIqd, received);
        }
    }

    // 60 units at 1,500 against 100,000: 90,000 in the second currency.
    void dualCurrency()
    {
        // 60 × 1500 = 90000 leaves 10000 in dinars. The 9800 received is 200 short, which is below
        // one step of 250, so the preview does not call it insufficient.
        const DualCurrencyPreviewView preview = TableOrderPaymentQuery::dualCurrencyPreview(60, 9800, 1500, 100000);
        QVERIFY(qAbs(preview.foreignDue - 100000.0 / 1500.0) < 1e-9);
        QVERIFY(!preview.insufficient);
        QCOMPARE(*preview.iqdDue, 10000.0);
        QVERIFY(preview.smallChangeWaived == false);
        // Submitting is stricter than the preview: the same 9800 is refused against the 10000 due.
        QCOMPARE(TableOrderPaymentQuery::submitDualCurrency(10000, 60, 9800, 1500, 100000).errorKey.value_or(QString()),
                 QStringLiteral("order.iqdReceivedLow"));
        const DualCurrencySubmitView paid = TableOrderPaymentQuery::submitDualCurrency(10000, 60, 12500, 1500, 100000);
        QVERIFY(paid.result);
        QCOMPARE(paid.result->changeIqd, 2500.0);
        QCOMPARE(paid.result->iqdDue, 10000.0);

        // A rate of 0 gives a due of 0 instead of a division by zero.
        QCOMPARE(TableOrderPaymentQuery::dualCurrencyPreview(60, std::nullopt, 0, 100000).foreignDue, 0.0);
        // Without a foreign amount no dinar remainder can be worked out, so no warning shows, but
        // the whole due is still converted: 3000 / 1500 = 2.
        const DualCurrencyPreviewView none = TableOrderPaymentQuery::dualCurrencyPreview(std::nullopt, 5000, 1500, 3000);
        QVERIFY(!none.iqdDue && !none.insufficient && !none.remainderUnder250);
        QCOMPARE(none.foreignDue, 2.0);
    }

    void submitDualCurrency_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("foreign");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("error");
        QTest::newRow("no foreign amount") << 0.0 << kPaymentNone << 0.0 << "order.enterForeignAmount";
        QTest::newRow("negative foreign amount") << 0.0 << -1.0 << 0.0 << "order.enterForeignAmount";
        QTest::newRow("no dinar due") << kPaymentNone << 60.0 << 0.0 << "order.invalidAmount";
        QTest::newRow("negative dinars") << 0.0 << 60.0 << -5.0 << "order.enterIqdReceived";
        // 10 × 1500 = 15000 of 100000. The dinar due is passed as 0, so only the check of the
        // whole total catches this.
        QTest::newRow("total not covered") << 0.0 << 10.0 << 0.0 << "order.totalPaidLow";
        // 66.6 × 1500 = 99900, which is 100 short and less than one step, so it is accepted.
        QTest::newRow("within the 250 step") << 0.0 << 66.6 << 0.0 << QString();
    }

    void submitDualCurrency()
    {
        QFETCH(double, due);
        QFETCH(double, foreign);
        QFETCH(double, received);
        QFETCH(QString, error);
        const DualCurrencySubmitView v = TableOrderPaymentQuery::submitDualCurrency(
            paymentTestAmount(due), paymentTestAmount(foreign), paymentTestAmount(received), 1500, 100000);
        QCOMPARE(v.errorKey.value_or(QString()), error);
    }

    void dueFields()
    {
        const DualCurrencyDueFieldsView cleared =
            TableOrderPaymentQuery::dualCurrencyDueFields(std::nullopt, tableFlowTestMoney, false, 1500, 100000);
        QVERIFY(cleared.cleared && cleared.dueText.isEmpty() && !cleared.iqdFieldText);
        const DualCurrencyDueFieldsView due = TableOrderPaymentQuery::dualCurrencyDueFields(60, tableFlowTestMoney, false, 1500, 100000);
        QCOMPARE(due.dueText, QStringLiteral("10,000"));
        QCOMPARE(due.iqdFieldText.value_or(QString()), QStringLiteral("10,000"));
        // With the flag set, the dinar field gets no new text and keeps what it holds.
        QVERIFY(!TableOrderPaymentQuery::dualCurrencyDueFields(60, tableFlowTestMoney, true, 1500, 100000).iqdFieldText);
        // 80 × 1500 = 120000 exceeds the total, and the due stops at 0 rather than going negative.
        QCOMPARE(TableOrderPaymentQuery::dualCurrencyDueFields(80, tableFlowTestMoney, false, 1500, 100000).dueText, QStringLiteral("0"));
    }

    void amountDue()
    {
        const CashAmountDueView dinars = TableOrderPaymentQuery::cashAmountDue(QStringLiteral("IQD"), std::nullopt, QStringLiteral("د.ع"), 25000);
        QCOMPARE(dinars.amount, 25000.0);
        QCOMPARE(dinars.symbol, QStringLiteral("د.ع"));
        QVERIFY(!dinars.isForeign && !dinars.rateMissing);
        QCOMPARE(TableOrderPaymentQuery::formatCashAmount(dinars, 25000, tableFlowTestMoney), QStringLiteral("25,000"));

        // A foreign currency without a rate cannot be converted: the amount is 0 and rateMissing
        // is set, so a caller must check that flag before showing the amount.
        const CashAmountDueView noRate = TableOrderPaymentQuery::cashAmountDue(QStringLiteral("USD"), std::nullopt, QStringLiteral("د.ع"), 25000);
        QVERIFY(noRate.rateMissing && !noRate.isForeign);
        QCOMPARE(noRate.amount, 0.0);

        const CashAmountDueView euros = TableOrderPaymentQuery::cashAmountDue(QStringLiteral("EUR"), 1600, QStringLiteral("د.ع"), 25000);
        QVERIFY(euros.isForeign);
        QCOMPARE(euros.symbol, QStringLiteral("€"));
        // 25000 / 1600 = 15.625, shown with two decimals as 15.63.
        QCOMPARE(TableOrderPaymentQuery::formatCashAmount(euros, euros.amount, tableFlowTestMoney), QStringLiteral("15.63"));
        // Without a sign of its own, the currency shows its code in capitals.
        QCOMPARE(TableOrderPaymentQuery::foreignSymbol(QStringLiteral("chf")), QStringLiteral("CHF"));
    }

    void settlementVersion()
    {
        // With no version to compare against, nothing can be stale.
        QVERIFY(!TableOrderPaymentQuery::settlementVersion(7, std::nullopt).stale);
        QVERIFY(!TableOrderPaymentQuery::settlementVersion(7, 7).stale);
        QVERIFY(TableOrderPaymentQuery::settlementVersion(8, 7).stale);
    }

    void settlementInputs()
    {
        const TableOrderSettlementBuilders build;
        // The change comes before the amount received. Both are numbers, so swapping them would
        // still compile.
        const TableSettlementInputView cash = build.iqdCash(QStringLiteral("IQD"), 2500, 12500);
        QCOMPARE(cash.settlementType(), QStringLiteral("cash"));
        QCOMPARE(cash.receivedIqd().value_or(0), 12500.0);
        QCOMPARE(cash.changeIqd().value_or(0), 2500.0);
        const TableSettlementInputView usd = build.dualCurrencyUsd(QStringLiteral("both"), 0, 10000, 60, 10000);
        QCOMPARE(usd.paidUsd().value_or(0), 60.0);
        QCOMPARE(usd.paidIqd().value_or(0), 10000.0);
        // A dollar payment leaves the euro amount unset rather than 0.
        QVERIFY(!usd.paidEur());
        const TableSettlementInputView eur = build.dualCurrencyEur(QStringLiteral("both_eur"), 0, 50, 20000, 20000);
        QCOMPARE(eur.paidEur().value_or(0), 50.0);
        QCOMPARE(eur.paidIqd().value_or(0), 20000.0);
        const TableSettlementInputView debt = build.debt(4, QStringLiteral("Ahmed"));
        QCOMPARE(debt.settlementType(), QStringLiteral("debt"));
        QCOMPARE(debt.debtAccountId(), qint64(4));
    }
};

POS_TEST(TestPaymentQuery)
#include "test_payment_query.moc"
