// The void line dialog driven with QTest events over a shown window.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/void_line_dialog.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QString voidText(const char *key)
{
    return posL10n().t(QString::fromLatin1(key));
}

// Runs one dialog as a coroutine over a test window and keeps what it returns. env is declared
// before window, so it is set up before the window is built and torn down after it.
class VoidDialogRig
{
public:
    VoidDialogRig(double lineQty, const QString &name = QStringLiteral("Kebab <b>plate</b>"))
        : window(posTestWindow(1366, 768))
    {
        // The lambda captures nothing and takes everything as parameters. A coroutine frame copies
        // its parameters, while captures would stay in the closure, which is gone once the
        // constructor returns and the coroutine is still suspended.
        auto run = [](VoidDialogRig *rig, QWidget *context, QString n, double q) -> QCoro::Task<void> {
            std::optional<VoidLineDialogResult> r = co_await VoidLineDialog::show(context, n, q);
            rig->answer = std::move(r);
        };
        // The task starts at once and runs until it first suspends, so the dialog can be looked up
        // right after. dialog stays null if none was created under the window.
        running.emplace(run(this, window.get(), name, lineQty));
        dialog = window->findChild<VoidLineDialog *>();
    }
    ~VoidDialogRig()
    {
        // The coroutine writes its answer through a raw pointer to this rig. The window therefore
        // goes first, taking the dialog with it, and the event loop runs until the answer is set
        // or five seconds pass.
        window.reset();
        QTest::qWaitFor([this] { return answer.has_value(); }, 5000);
    }

    // Sends key events instead of calling setText(), so the text passes through the field's input
    // handling as a user's typing would.
    void typeQty(const QString &text)
    {
        dialog->qtyField()->clear();
        QTest::keyClicks(dialog->qtyField(), text);
    }
    void typeReason(const QString &text)
    {
        dialog->reasonField()->clear();
        QTest::keyClicks(dialog->reasonField(), text);
    }
    bool waitClosed() { return QTest::qWaitFor([this] { return answer.has_value(); }, 5000); }
    QStringList chips() const
    {
        QStringList out;
        for (const PosStyledButton *c : dialog->presetChips())
            out.append(c->text());
        return out;
    }
    // Returns the labels in preset order. More than one can be checked: 3 out of a line of 3 marks
    // both the "3" chip and the "all" chip.
    QStringList checkedChips() const
    {
        QStringList out;
        for (const PosStyledButton *c : dialog->presetChips()) {
            if (c->isChecked())
                out.append(c->text());
        }
        return out;
    }

    WidgetTestEnv env;
    std::unique_ptr<QWidget> window;
    VoidLineDialog *dialog = nullptr;
    // The outer optional is empty while the dialog is open. Once it is set, an empty inner
    // optional means the dialog closed without a void, and a filled one holds the confirmed
    // quantity and reason.
    std::optional<std::optional<VoidLineDialogResult>> answer;
    std::optional<QCoro::Task<void>> running;
};

} // namespace

class TestVoidLineDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensOnAFullVoid()
    {
        VoidDialogRig rig(3);
        QVERIFY(rig.dialog);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("3"));
        QCOMPARE(rig.chips(), (QStringList{"1", "2", "3", voidText("order.voidQtyAll")}));
        QCOMPARE(rig.checkedChips(), (QStringList{"3", voidText("order.voidQtyAll")}));
        QCOMPARE(rig.dialog->confirmButton()->text(), voidText("common.delete"));
        // The rig's default name contains markup. QLabel detects rich text by default, so the
        // format has to be plain for the tags to appear as typed.
        auto *name = rig.dialog->findChild<QLabel *>(QStringLiteral("voidItemName"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    void stepsAndChips()
    {
        VoidDialogRig rig(3);
        QTest::mouseClick(rig.dialog->minusButton(), Qt::LeftButton);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("2"));
        QCOMPARE(rig.checkedChips(), QStringList{"2"});
        QCOMPARE(rig.dialog->confirmButton()->text(), voidText("order.voidQtyConfirm"));
        // Two more whole steps down from 2 would reach 0, so the field has to stop at the lower
        // limit of 0.25.
        QTest::mouseClick(rig.dialog->minusButton(), Qt::LeftButton);
        QTest::mouseClick(rig.dialog->minusButton(), Qt::LeftButton);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("0.25"));
        QTest::mouseClick(rig.dialog->presetChips().last(), Qt::LeftButton);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("3"));
        // The "all" chip has put the field back at the full 3, so a step up must leave it there.
        QTest::mouseClick(rig.dialog->plusButton(), Qt::LeftButton);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("3"));
    }

    void fractionalLine()
    {
        VoidDialogRig rig(2.5);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("2.5"));
        // Whole-number chips stop below the line quantity: 2.5 gives 1 and 2, and the full 2.5 is
        // offered through the "all" chip.
        QCOMPARE(rig.chips(), (QStringList{"1", "2", voidText("order.voidQtyAll")}));
    }

    // A row with both error keys empty is expected to close the dialog with the given quantity and
    // reason. In the other rows the expected quantity and reason are not looked at.
    void submit_data()
    {
        QTest::addColumn<double>("lineQty");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("expectedQty");
        QTest::addColumn<QString>("expectedReason");
        QTest::addColumn<QString>("qtyErrorKey");
        QTest::addColumn<QString>("reasonErrorKey");
        QTest::newRow("comma and a trimmed reason") << 3.0 << "1,5" << "  burnt " << 1.5 << "burnt" << "" << "";
        QTest::newRow("below 0.25") << 3.0 << "0.2" << "burnt" << 0.0 << "" << "order.voidQtyError" << "";
        QTest::newRow("above the line") << 3.0 << "3.001" << "burnt" << 0.0 << "" << "order.voidQtyError" << "";
        // 3.00005 exceeds the line by 0.00005, which is within the tolerance, and comes back as
        // typed instead of being cut to 3. The 3.001 above is over by 0.001 and is refused.
        QTest::newRow("within 0.0001 above the line") << 3.0 << "3.00005" << "ok" << 3.00005 << "ok" << "" << "";
        // Together with the "ok" row this fixes the minimum reason at two characters. The count is
        // taken after trimming, so the four blanks in the next row count as none.
        QTest::newRow("one character") << 3.0 << "1" << "x" << 0.0 << "" << "" << "order.voidReasonRequired";
        QTest::newRow("blanks only") << 3.0 << "1" << "    " << 0.0 << "" << "" << "order.voidReasonRequired";
        // Both fields are wrong here, but only the quantity message may appear.
        QTest::newRow("quantity first") << 3.0 << "9" << "" << 0.0 << "" << "order.voidQtyError" << "";
        // A weight line below 0.25 can still be voided whole.
        QTest::newRow("weight line below 0.25") << 0.12 << "0.12" << "dropped" << 0.12 << "dropped" << "" << "";
        // For a line of 0.12 the lower limit is the line itself, so 0.05 is refused even though it
        // is less than what is there.
        QTest::newRow("weight line, less than all") << 0.12 << "0.05" << "dropped" << 0.0 << "" << "order.voidQtyError" << "";
    }
    void submit()
    {
        QFETCH(double, lineQty);
        QFETCH(QString, qty);
        QFETCH(QString, reason);
        QFETCH(double, expectedQty);
        QFETCH(QString, expectedReason);
        QFETCH(QString, qtyErrorKey);
        QFETCH(QString, reasonErrorKey);
        VoidDialogRig rig(lineQty);
        rig.typeQty(qty);
        rig.typeReason(reason);
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        if (qtyErrorKey.isEmpty() && reasonErrorKey.isEmpty()) {
            QVERIFY(rig.waitClosed());
            QVERIFY(rig.answer->has_value());
            // QCOMPARE on doubles tolerates only about one part in 10^12, so a result of 3 in
            // place of 3.00005 would still fail.
            QCOMPARE((*rig.answer)->qty, expectedQty);
            QCOMPARE((*rig.answer)->reason, expectedReason);
            return;
        }
        // A dialog that closed by mistake gets a chance to deliver its answer before the check
        // that there is none.
        QCoreApplication::processEvents();
        QVERIFY(!rig.answer);
        QCOMPARE(rig.dialog->qtyErrorText(), qtyErrorKey.isEmpty() ? QString() : voidText(qtyErrorKey.toLatin1().constData()));
        QCOMPARE(rig.dialog->reasonErrorText(),
                 reasonErrorKey.isEmpty() ? QString() : voidText(reasonErrorKey.toLatin1().constData()));
    }

    // The lower limit is the smaller of 0.25 and the line quantity. With 0.12 on the line both
    // limits meet, so a step down has nowhere to go.
    void weightLine_stepsStayWithinTheLine()
    {
        VoidDialogRig rig(0.12);
        QTest::mouseClick(rig.dialog->minusButton(), Qt::LeftButton);
        QCOMPARE(rig.dialog->qtyField()->text(), QStringLiteral("0.12"));
        QCOMPARE(rig.dialog->lowerBound(), 0.12);
    }

    void closing_givesNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("beside") << "beside";
    }
    void closing_givesNone()
    {
        QFETCH(QString, how);
        VoidDialogRig rig(3);
        // The quantity is valid from the start and the reason is now valid too, so an empty result
        // shows that closing discards what was entered.
        rig.typeReason(QStringLiteral("burnt"));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::mouseClick(PosOverlay::of(rig.dialog), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(rig.waitClosed());
        QVERIFY(!rig.answer->has_value());
    }
};

POS_TEST(TestVoidLineDialog)
#include "test_void_line_dialog.moc"
