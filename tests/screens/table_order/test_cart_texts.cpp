/*
 * Checks the texts the cart gives to quantities and the amounts and rows worked out from an
 * order's state. The quantity tests call the formatters directly. Most of the figure tests first
 * fill a PosOrderStateModel through applyState and then ask TableOrderFigures about it, while the
 * tax rule is tested on an optional order entity alone. Qt Test runs each slot once per row of its
 * matching _data function, so every row starts from a fresh model.
 */
#include "domain/entities/pos_order_state_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"
#include "screens/table_order/cart_format.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_figures.h"
#include "l10n/pos_locale_controller.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QtTest>

// The cart's quantity texts and the order figures its footer reads.
class TestCartTexts : public QObject
{
    Q_OBJECT

private:
    // Filled by position in discountToShow, so the order of the members matters: subtotal,
    // discount, state tax, service tax, total.
    struct Totals
    {
        double subtotal = 0;
        double discount = 0;
        double taxState = 0;
        double taxService = 0;
        double total = 0;
    };

    static void applyTotals(PosOrderStateModel &model, const Totals &t, const QString &discountType,
                            double discountValue)
    {
        PosOrderStateEntity::Fields f;
        f.orderId = 7;
        f.totals = PosOrderTotalsView(t.subtotal, t.discount, t.taxState, t.taxService, 0, t.total, t.subtotal);
        f.discountType = discountType;
        f.discountValue = discountValue;
        f.snapshotHash = QStringLiteral("figures-%1-%2").arg(t.total).arg(discountValue);
        // A failed QVERIFY leaves only this helper; the failure is recorded, but the calling slot
        // still goes on to its comparison.
        QVERIFY(model.applyState(PosOrderStateEntity(f), true));
    }

private slots:
    // Fraction signs stand only for bare quarters and halves: 0.25 becomes ¼, while 1.25 and 1.5
    // stay decimal. Other values round to two decimals, with trailing zeros dropped.
    void fmtQty_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 0.5 << QStringLiteral("½");
        QTest::newRow("near whole") << 1.0004 << "1";
        QTest::newRow("three near whole") << 3.0004 << "3";
        QTest::newRow("quarter past one is decimals") << 1.25 << "1.25";
        QTest::newRow("three quarters") << 0.75 << QStringLiteral("¾");
        QTest::newRow("quarter") << 0.25 << QStringLiteral("¼");
        QTest::newRow("one and a half") << 1.5 << "1.5";
        QTest::newRow("two decimals") << 2.333 << "2.33";
        // Two decimals would turn this weight into 0, so the third is kept.
        QTest::newRow("weight below two decimals keeps three") << 0.004 << "0.004";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void fmtQty()
    {
        QFETCH(double, qty);
        QFETCH(QString, expected);
        QCOMPARE(CartFormat::fmtQty(qty), expected);
    }

    // The dialog's format differs from fmtQty: it keeps up to three decimals and uses no fraction
    // signs, so 0.25 stays 0.25 and 2.125 keeps its last digit. 2.9996 rounds to 3.000 and shows
    // as 3.
    void formatQty_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3") << 3.0 << "3";
        QTest::newRow("2.9996") << 2.9996 << "3";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("0.25") << 0.25 << "0.25";
        QTest::newRow("2.0014") << 2.0014 << "2.001";
        QTest::newRow("0.001") << 0.001 << "0.001";
        QTest::newRow("2.125") << 2.125 << "2.125";
    }
    void formatQty()
    {
        QFETCH(double, qty);
        QFETCH(QString, expected);
        QCOMPARE(LineQtyPickerDialog::formatQty(qty), expected);
    }

    // The slot fixes the subtotal at 10000. With no cached discount, the expected amount is the
    // subtotal plus the applying taxes minus the total.
    void discountToShow_data()
    {
        QTest::addColumn<double>("cachedDiscount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("taxesApply");
        QTest::addColumn<double>("expected");
        // Subtotal and total are equal here, so deriving would give 0; 2000 can only come from the
        // cached figure.
        QTest::newRow("cached discount wins") << 2000.0 << "percent" << 10.0 << 10000.0 << false << 2000.0;
        QTest::newRow("derived from totals") << 0.0 << "percent" << 10.0 << 9000.0 << false << 1000.0;
        // 10000 - 9999.6 leaves 0.4, which counts as rounding and not as a discount.
        QTest::newRow("half a dinar or less is none") << 0.0 << "percent" << 10.0 << 9999.6 << false << 0.0;
        // The totals differ by 1000, but without a type or a value that gap is not taken for a
        // discount.
        QTest::newRow("no type and no value: none whatever the totals")
            << 0.0 << "" << 0.0 << 9000.0 << false << 0.0;
        QTest::newRow("a value without a type still derives") << 0.0 << "" << 500.0 << 9500.0 << false << 500.0;
        // Subtotal 10,000 with 1,000 state tax and 500 service charge.
        QTest::newRow("taxes that apply are added back") << 0.0 << "amount" << 1000.0 << 10500.0 << true << 1000.0;
        // The slot stores zero taxes for this row, so 10000 - 10500 gives -500 and the result
        // stays at 0 instead of going negative.
        QTest::newRow("taxes that do not apply are not") << 0.0 << "amount" << 1000.0 << 10500.0 << false << 0.0;
    }
    void discountToShow()
    {
        QFETCH(double, cachedDiscount);
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, total);
        QFETCH(bool, taxesApply);
        QFETCH(double, expected);
        PosOrderStateModel model;
        applyTotals(model, {10000, cachedDiscount, taxesApply ? 1000.0 : 0.0, taxesApply ? 500.0 : 0.0, total},
                    type, value);
        QCOMPARE(TableOrderFigures::discountToShow(model, taxesApply), expected);
    }

    void discountToShow_withoutState_isZero()
    {
        PosOrderStateModel model;
        QCOMPARE(TableOrderFigures::discountToShow(model, true), 0.0);
    }

    // Rows with a known service type pair it with the opposite default, so an answer taken from
    // the default would fail. Only a missing order or a blank type falls back to the default.
    void taxesApply_data()
    {
        QTest::addColumn<bool>("hasEntity");
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<bool>("byDefault");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no entity: the default") << false << "" << false << false;
        QTest::newRow("no entity: the default, on") << false << "" << true << true;
        QTest::newRow("dine-in order on a delivery table") << true << "dine_in" << false << true;
        QTest::newRow("takeaway order on a dine-in table") << true << "takeaway" << true << false;
        QTest::newRow("delivery order") << true << "delivery" << true << false;
        QTest::newRow("blank service type: the default") << true << "  " << false << false;
    }
    void taxesApply()
    {
        QFETCH(bool, hasEntity);
        QFETCH(QString, serviceType);
        QFETCH(bool, byDefault);
        QFETCH(bool, expected);
        // Stays empty for the rows without an entity, whose service type is then never used.
        std::optional<PosTableOrderEntity> entity;
        if (hasEntity) {
            Json order = Json::object();
            order["id"] = 7;
            order["service_type"] = serviceType.toStdString();
            order["items"] = Json::array();
            entity = PosTableOrderEntity::fromOrderMap(order);
        }
        QCOMPARE(TableOrderFigures::taxesApply(entity, byDefault), expected);
    }

    // Each expected entry is "label=amount". A label starting with "order." is a translation key
    // that the slot looks up; any other is compared as written.
    void totalRows_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("taxState");
        QTest::addColumn<double>("taxService");
        QTest::addColumn<bool>("taxesApply");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("stateLabel");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("only subtotal and total") << 0.0 << 0.0 << 0.0 << true << false << "" << QStringList{"order.subtotal=10000", "order.total=9000"};
        QTest::newRow("discount as a negative amount")
            << 5000.0 << 0.0 << 0.0 << true << false << "" << QStringList{"order.subtotal=10000", "order.discount=-5000", "order.total=9000"};
        // The model does hold both taxes here; the flag alone keeps their rows out.
        QTest::newRow("taxes not applying: no tax rows")
            << 0.0 << 1000.0 << 500.0 << false << false << "" << QStringList{"order.subtotal=10000", "order.total=9000"};
        QTest::newRow("taxes with a blank label fall back")
            << 0.0 << 1000.0 << 500.0 << true << false << "   "
            << QStringList{"order.subtotal=10000", "order.stateTax=1000", "order.serviceTax=500", "order.total=9000"};
        // The label loses its outer spaces, and the service tax of 0 gets no row.
        QTest::newRow("the order's own label") << 0.0 << 1000.0 << 0.0 << true << false << " VAT "
                                               << QStringList{"order.subtotal=10000", "VAT=1000", "order.total=9000"};
        // A free order shows the amount before it was made free, then 0 due in place of the 9000
        // total.
        QTest::newRow("free order") << 0.0 << 0.0 << 0.0 << true << true << ""
                                    << QStringList{"order.subtotal=10000", "order.preHospitality=12000", "order.amountDuePay=0"};
    }
    void totalRows()
    {
        QFETCH(double, discount);
        QFETCH(double, taxState);
        QFETCH(double, taxService);
        QFETCH(bool, taxesApply);
        QFETCH(bool, free);
        QFETCH(QString, stateLabel);
        QFETCH(QStringList, expected);
        WidgetTestEnv env;
        PosOrderStateModel model;
        PosOrderStateEntity::Fields f;
        f.orderId = 7;
        // Subtotal 10000, total 9000 and the last figure, 12000, all differ, so a row that reads
        // the wrong one shows up. The discount stays 0 here because totalRows receives it as an
        // argument.
        f.totals = PosOrderTotalsView(10000, 0, taxState, taxService, 0, 9000, 12000);
        // An empty label is passed as absent, while one of spaces goes through as a real value and
        // so reaches the blank-label fallback.
        f.taxLabels = PosOrderTaxLabelsView(stateLabel.isEmpty() ? std::nullopt : std::optional<QString>(stateLabel), std::nullopt);
        f.isHospitality = free;
        f.snapshotHash = QStringLiteral("rows");
        QVERIFY(model.applyState(PosOrderStateEntity(f), true));
        QStringList got;
        for (const TableOrderFigures::TotalRow &row : TableOrderFigures::totalRows(model, taxesApply, discount))
            got.append(row.label + u'=' + QString::number(row.amount, 'f', 0));
        QStringList want;
        for (const QString &e : expected) {
            const QString key = e.section(u'=', 0, 0);
            // Looking the keys up at run time keeps the expected rows independent of the wording
            // of the translations.
            const QString label = key.startsWith(QLatin1String("order.")) ? posL10n().t(key) : key;
            want.append(label + u'=' + e.section(u'=', 1));
        }
        QCOMPARE(got, want);
    }
};

POS_TEST(TestCartTexts)
#include "test_cart_texts.moc"
