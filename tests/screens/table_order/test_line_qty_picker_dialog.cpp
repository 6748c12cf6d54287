// The line quantity picker driven with QTest events over a shown window.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Drives the quantity picker as a cashier would, by keys and clicks, and checks the quantity it
// returns, the messages it shows and the limits it keeps. QtyPickerRig opens the picker in a
// coroutine and holds the answer once it closes. Tests act on the dialog, then either wait for
// that answer or make sure that none has come. Expected messages are looked up by key after the
// rig is built, so they are read with its locale environment in place.
QString qtyPickerText(const char *key, const PosL10nParams &params = {})
{
    return posL10n().t(QString::fromLatin1(key), params);
}

// The picker opened over a shown window; its answer kept once it closed.
class QtyPickerRig
{
public:
    explicit QtyPickerRig(double initial, double min, PosLocale locale = PosLocale::en)
        : env(locale)
        , window(posTestWindow(1366, 768))
    {
        // Everything the coroutine uses is passed as a parameter, since captures would be gone
        // with the closure when it resumes after the constructor has returned.
        auto run = [](QtyPickerRig *rig, QWidget *context, double i, double m) -> QCoro::Task<void> {
            const std::optional<double> qty = co_await LineQtyPickerDialog::show(context, i, m);
            rig->answer = qty;
        };
        running.emplace(run(this, window.get(), initial, min));
        dialog = window->findChild<LineQtyPickerDialog *>();
    }
    ~QtyPickerRig()
    {
        // Destroying the window before the members lets the coroutine finish while the answer it
        // writes to still exists. This also covers tests that leave the picker open, such as the
        // refused ones.
        window.reset();
        QTest::qWaitFor([this] { return answer.has_value(); }, 5000);
    }

    void type(const QString &text)
    {
        // Text goes in key by key, so whatever the field does with single characters takes effect:
        // "2a-b" ends up as 2. An empty text sends no key and just leaves the field cleared.
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), text);
    }
    bool waitClosed() { return QTest::qWaitFor([this] { return answer.has_value(); }, 5000); }

    WidgetTestEnv env;
    std::unique_ptr<QWidget> window;
    LineQtyPickerDialog *dialog = nullptr;
    // Unset while the picker is open; once it has closed, the inner optional holds the quantity,
    // or nothing when cancelled.
    std::optional<std::optional<double>> answer;
    std::optional<QCoro::Task<void>> running;
};

QStringList chipLabels(const LineQtyPickerDialog *d)
{
    QStringList out;
    for (const PosStyledButton *chip : d->presetChips())
        out.append(chip->text());
    return out;
}

} // namespace

class TestLineQtyPickerDialog : public QObject
{
    Q_OBJECT

private slots:
    void confirm_returnsTheTypedValue_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << 0.25 << "1,5" << 1.5;
        QTest::newRow("three quarters with a comma") << 0.25 << "0,75" << 0.75;
        QTest::newRow("just above the minimum") << 0.25 << "0.2501" << 0.2501;
        // 0.24995 is 0.00005 short of 0.25, inside the tolerance, and comes back as typed rather
        // than raised to the minimum.
        QTest::newRow("within 0.0001 below the minimum") << 0.25 << "0.24995" << 0.24995;
        // The upper limit is inclusive: 99 passes here, while 100 is refused in the next table.
        QTest::newRow("the top") << 0.25 << "99" << 99.0;
        QTest::newRow("letters dropped as typed") << 0.25 << "2a-b" << 2.0;
    }
    void confirm_returnsTheTypedValue()
    {
        QFETCH(double, min);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QtyPickerRig rig(1, min);
        QVERIFY(rig.dialog);
        rig.type(typed);
        QTest::keyClick(rig.dialog->field(), Qt::Key_Return);
        QVERIFY(rig.waitClosed());
        QVERIFY(rig.answer->has_value());
        // Comparing doubles allows for a relative difference of only about one in 10^12, so
        // 0.24995 returned as 0.25 would fail.
        QCOMPARE(**rig.answer, expected);
    }

    void confirm_refusesAndStaysOpen_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("empty") << 0.25 << "" << "order.qtyRangeError";
        QTest::newRow("above 99") << 0.25 << "100" << "order.qtyRangeError";
        // The field accepts a second point while typing; the text is refused only on confirming.
        QTest::newRow("two points") << 0.25 << "1.2.3" << "order.qtyRangeError";
        QTest::newRow("lone point") << 0.25 << "." << "order.qtyRangeError";
        // The minimum selects the message: 0 gives the weight one, 0.25 the plain range one and 3
        // the kitchen one.
        QTest::newRow("a weight line") << 0.0 << "0" << "order.qtyRangeErrorWeight";
        QTest::newRow("below what the kitchen has") << 3.0 << "2" << "order.qtyBelowKitchenSent";
        QTest::newRow("between two sent units") << 3.0 << "1.5" << "order.qtyBelowKitchenSent";
    }
    void confirm_refusesAndStaysOpen()
    {
        QFETCH(double, min);
        QFETCH(QString, typed);
        QFETCH(QString, errorKey);
        // Opens at 1 or at the minimum if that is higher, so the starting value is never itself
        // below the limit: a minimum of 0 opens at 1, one of 3 at 3.
        QtyPickerRig rig(std::max(min, 1.0), min);
        const QString error = qtyPickerText(errorKey.toLatin1().constData(),
                                            {{QStringLiteral("min"), LineQtyPickerDialog::formatQty(min)}});
        rig.type(typed);
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        // Lets pending events run before checking, so that a picker which had closed by mistake
        // could deliver its answer and be noticed.
        QCoreApplication::processEvents();
        QVERIFY(!rig.answer);
        QCOMPARE(rig.dialog->errorText(), error);
        // The refused text must stay as typed, neither cleared nor corrected.
        QCOMPARE(rig.dialog->field()->text(), typed);
        // Any edit clears it.
        QTest::keyClick(rig.dialog->field(), Qt::Key_1);
        QCOMPARE(rig.dialog->errorText(), QString());
    }

    void opening_data()
    {
        QTest::addColumn<double>("initial");
        QTest::addColumn<double>("min");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hintKey");
        QTest::addColumn<QStringList>("chips");
        // Presets below the minimum are left out: with 0.25 all eight remain, with 3 only 3 to 6,
        // and with 7 none.
        const QStringList all{"0.5", "1", "1.5", "2", "3", "4", "5", "6"};
        QTest::newRow("initial raised to the minimum") << 0.1 << 0.25 << "0.25" << "order.qtyPickHint" << all;
        QTest::newRow("a minimum of 0 is 0.001") << 0.0 << 0.0 << "0.001" << "order.qtyPickHint" << all;
        QTest::newRow("sent to the kitchen") << 3.0 << 3.0 << "3" << "order.qtyKitchenMinHint"
                                             << QStringList{"3", "4", "5", "6"};
        QTest::newRow("minimum above the presets") << 7.0 << 7.0 << "7" << "order.qtyKitchenMinHint" << QStringList();
    }
    void opening()
    {
        QFETCH(double, initial);
        QFETCH(double, min);
        QFETCH(QString, field);
        QFETCH(QString, hintKey);
        QFETCH(QStringList, chips);
        QtyPickerRig rig(initial, min);
        const QString hint = qtyPickerText(hintKey.toLatin1().constData(),
                                           {{QStringLiteral("min"), LineQtyPickerDialog::formatQty(min)}});
        QCOMPARE(rig.dialog->field()->text(), field);
        QCOMPARE(rig.dialog->hintText(), hint);
        QCOMPARE(chipLabels(rig.dialog), chips);
        // Each row opens exactly at its minimum, so there is nothing to step down to.
        QVERIFY(!rig.dialog->minusButton()->isEnabled());
    }

    void steps_data()
    {
        QTest::addColumn<double>("initial");
        QTest::addColumn<double>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");
        // 0.75 less 1 would be -0.25, so the step stops at the minimum. Upwards, 98.5 plus 1 would
        // be 99.5 and stops at 99.
        QTest::newRow("down to the minimum") << 1.0 << 0.25 << "0.75" << -1 << "0.25";
        QTest::newRow("up to 99") << 1.0 << 0.25 << "98.5" << 1 << "99";
        QTest::newRow("stays at 99") << 1.0 << 0.25 << "99" << 1 << "99";
        // With no number in the field the step counts from the opening quantity: 4 less 1 is 3.
        QTest::newRow("emptied field steps from the initial") << 4.0 << 0.25 << "" << -1 << "3";
        // A line sent above 99: the minimum stays reachable and nothing fails.
        QTest::newRow("minimum above 99") << 120.0 << 120.0 << "120" << 1 << "120";
    }
    void steps()
    {
        QFETCH(double, initial);
        QFETCH(double, min);
        QFETCH(QString, typed);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        QtyPickerRig rig(initial, min);
        rig.type(typed);
        QPushButton *step = delta < 0 ? rig.dialog->minusButton() : rig.dialog->plusButton();
        // The button must be enabled even where the step changes nothing, as with plus at 99.
        QVERIFY(step->isEnabled());
        QTest::mouseClick(step, Qt::LeftButton);
        QCOMPARE(rig.dialog->field()->text(), expected);
    }

    void minimumAbove99_confirmsTheMinimum()
    {
        // A minimum above 99 overrides the usual top: 120 is confirmed here, though 100 is refused
        // when the minimum is 0.25.
        QtyPickerRig rig(120, 120);
        QVERIFY(rig.dialog->presetChips().isEmpty());
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        // The fallback of -1 stands for a cancelled picker and can't be mistaken for the expected
        // quantity.
        QCOMPARE(rig.answer->value_or(-1), 120.0);
    }

    void preset_setsTheField()
    {
        QtyPickerRig rig(1, 0.25);
        // With a minimum of 0.25 no preset is left out, so index 2 is 1.5. The chip only fills the
        // field; the picker answers after confirm.
        QTest::mouseClick(rig.dialog->presetChips().at(2), Qt::LeftButton);
        QCOMPARE(rig.dialog->field()->text(), QStringLiteral("1.5"));
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(rig.answer->value_or(-1), 1.5);
    }

    void cancelling_givesNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("beside") << "beside";
    }
    void cancelling_givesNone()
    {
        QFETCH(QString, how);
        QtyPickerRig rig(2, 0.25);
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(rig.dialog->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(PosOverlay::of(rig.dialog), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(rig.waitClosed());
        // The picker has closed, yet gives no quantity, not even the 2 it was opened with.
        QVERIFY(!rig.answer->has_value());
    }

    void arabic_fieldRunsLeftToRight()
    {
        QtyPickerRig rig(1.5, 0.25, PosLocale::ar);
        QCOMPARE(rig.dialog->layoutDirection(), Qt::RightToLeft);
        // A child widget takes its parent's direction unless given its own, so the field needs an
        // explicit one to stay left to right in a mirrored dialog.
        QCOMPARE(rig.dialog->field()->layoutDirection(), Qt::LeftToRight);
        // The plus step sits at the reading start's opposite end, as the minus at its start.
        QVERIFY(rig.dialog->minusButton()->mapTo(rig.dialog, QPoint()).x()
                > rig.dialog->plusButton()->mapTo(rig.dialog, QPoint()).x());
    }
};

POS_TEST(TestLineQtyPickerDialog)
#include "test_line_qty_picker_dialog.moc"
