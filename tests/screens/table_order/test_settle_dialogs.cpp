// The typed-amount rule and the two payment dialogs, driven with QTest events over a shown window.
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "support/test_registry.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Stands in a row's "expected" column for "no number read". read() compares the presence of a
// result with expected != kSettleNone, so no row can expect -12345 as a real amount.
constexpr double kSettleNone = -12345.0;

// Looks the text up at the moment of the call, in the language then loaded, so call it after the
// rig's WidgetTestEnv has been built.
QString settleDialogText(const char *key, const PosL10nParams &params = {})
{
    return posL10n().t(QString::fromLatin1(key), params);
}

// An amount as shown, without the direction marks that keep figure and sign in the page's order.
QString settleShown(const QLabel *label)
{
    // Works on a copy of the text, so the label keeps its marks. The four characters removed are
    // the Unicode isolates U+2066 to U+2069; other direction characters would stay and make a
    // comparison fail.
    QString text = label->text();
    text.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
    return text;
}

// The formatter for a foreign tender. It puts in no grouping signs and keeps both decimals, so
// 10.5 gives "10.50".
QString settleTwoDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

// A payment dialog opened over a shown window; its answer kept once it closed.
template<typename Dialog>
class SettleDialogRig
{
public:
    // The inputs are made once the rig's language is loaded.
    SettleDialogRig(std::function<typename Dialog::Inputs()> makeInputs, QSize size = QSize(1366, 768),
                    PosLocale locale = PosLocale::en)
        : env(locale)
        , window(posTestWindow(size.width(), size.height()))
    {
        // Called in the body, after env has loaded the language in the initialiser list. Inputs
        // built by the caller beforehand would take their labels from whatever language was
        // current then.
        typename Dialog::Inputs inputs = makeInputs();
        // The coroutine lambda captures nothing and gets what it needs as arguments. Arguments
        // live on in the coroutine's frame, while captures would live in the lambda object, which
        // is gone once this constructor returns.
        auto run = [](SettleDialogRig *rig, QWidget *context, typename Dialog::Inputs in) -> QCoro::Task<void> {
            QCoro::Task<std::optional<typename Dialog::Answer>> shown = Dialog::show(context, std::move(in));
            // Reached once the dialog has been answered or dismissed. It writes through the rig
            // pointer, so the rig has to outlive the coroutine; the destructor waits for that.
            rig->answer = co_await std::move(shown);
        };
        // The task is kept in a member so that it outlives the constructor. QCoro tasks start at
        // once, so show() has already been entered when emplace returns.
        running.emplace(run(this, window.get(), std::move(inputs)));
        // Depends on show() having put the dialog under the window before it first suspends. If it
        // had not, this would be null, which is why tests check rig.dialog with QVERIFY.
        dialog = window->findChild<Dialog *>();
    }
    // Destroys the window, and the dialog with it, then lets the event loop run until the
    // coroutine has stored its answer. Without the wait a test that leaves its dialog open could
    // have the coroutine write into a destroyed rig. After a normal close the answer is already
    // there and the wait ends at once.
    ~SettleDialogRig()
    {
        window.reset();
        QTest::qWaitFor([this] { return answer.has_value(); }, 5000);
    }

    // Replaces the whole text by key events instead of setText, so the field reacts as it does to
    // a cashier's typing, digit by digit. An empty text leaves the field cleared by the backspace.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Runs the event loop until the coroutine has stored an answer, a cancelled one included, and
    // gives false after five seconds. Check it before reading through rig.answer.
    bool waitClosed() { return QTest::qWaitFor([this] { return answer.has_value(); }, 5000); }
    QString snack() const
    {
        // With no snack bar up the result is an empty string, so comparing it with an expected
        // message fails cleanly instead of reading through null.
        PosSnackBar *bar = PosSnackBar::current(window.get());
        return bar ? bar->text() : QString();
    }

    // Declared first, so it is built before the window and destroyed after it: widgets are made
    // and torn down with the test environment in place.
    WidgetTestEnv env;
    std::unique_ptr<QWidget> window;
    // Belongs to the window's object tree, not to the rig. It is null if no dialog of this type
    // was found, and is not to be used once the window is gone.
    Dialog *dialog = nullptr;
    // Two levels. The outer optional is empty while the dialog is open; the inner one is empty
    // when it closed without an answer. So !rig.answer means "still open" and !*rig.answer means
    // "cancelled".
    std::optional<std::optional<typename Dialog::Answer>> answer;
    std::optional<QCoro::Task<void>> running;
};

TableOrderCashTenderDialog::Inputs dinarTender(double due)
{
    // Filled by position, so the order of the fields matters: due, currency sign, label,
    // formatter, and a flag. With the flag false the tests see change in steps of 250; the foreign
    // tender passes true and gets 9.50 back as it is.
    return {due, QStringLiteral("د.ع"), settleDialogText("order.iqd"), &TableOrderScreen::fmt, false};
}

TableOrderDualCurrencyPaymentDialog::Inputs dollarsWithDinars()
{
    // A bill of 100,000 dinars and a rate of 1,310 dinars to the dollar. The figures in the
    // dual-currency tests follow from these two: 50 dollars are 65,500 dinars and leave 34,500.
    return {100000, QStringLiteral("د.ع"), settleDialogText("order.usd"), QStringLiteral("$"), 1310,
            &TableOrderScreen::fmt};
}

// Taps on the pad: digits and "." as written, "<" for backspace.
void tapPad(PosNumericOnScreenKeyboard *pad, QStringView taps)
{
    // The digits 1 to 9 sit at index 0 to 8, the dot at 9 and zero at 10, so "7" is keys[6]. Taps
    // may hold digits, "." and "<" and nothing else: any other character has a digitValue of -1
    // and would index outside the list.
    const QList<QPushButton *> keys = pad->keys(); // 1 … 9, ".", "0"
    for (const QChar c : taps) {
        QPushButton *key = c == u'<' ? pad->backspaceKey()
                           : c == u'.' ? keys[9]
                           : c == u'0' ? keys[10]
                                       : keys[c.digitValue() - 1];
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

// Sequences tapped on the pad, deletes between, and what the field then holds. Amounts whose
// last digits differ, so that a digit landing before its neighbour shows.
struct PadSequence
{
    // What is tapped, deletes included. "146<625" goes 146, 14, 14625, and the longest sequence
    // empties the field with five deletes before it starts again.
    const char *taps;
    // The field's text with grouping signs. The foreign-currency field shows no such signs, so its
    // test strips them from this value first.
    const char *shown;
    double amount;
};
// The sequences end in one of three amounts, 14625, 12875 or 1000005. The tests work out the
// expected change by comparing with the first two and treat anything else as the third, so a new
// amount needs its own case in each of those places.
constexpr PadSequence kPadSequences[] = {
    {"14625", "14,625", 14625},
    {"146<625", "14,625", 14625},
    {"14625<<25", "14,625", 14625},
    {"12875", "12,875", 12875},
    {"1287<75", "12,875", 12875},
    {"1000005", "1,000,005", 1000005},
    {"1000000<5", "1,000,005", 1000005},
    {"10000<<<<<1000005", "1,000,005", 1000005},
};

// One row per language and sequence, with the change the dialog answers for the amount.
void addPadSequenceRows(const std::function<double(double)> &changeFor)
{
    // The columns are shared by both dialogs' digit-order tests, which fetch them by these names.
    // Only the change differs between the dialogs, so it comes from changeFor.
    QTest::addColumn<PosLocale>("locale");
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("change");
    for (const PosLocale locale : PosLocales::all)
        for (const PadSequence &s : kPadSequences)
            QTest::addRow("%s %s", qPrintable(PosLocales::code(locale)), s.taps)
                << locale << QString::fromLatin1(s.taps) << QString::fromLatin1(s.shown) << s.amount
                << changeFor(s.amount);
}

} // namespace

// Covers the two functions for typed amounts directly, without a window: read() turns text into a
// number or nothing, grouped() puts the thousands signs into text.
class TestTableOrderTypedAmount : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("grouped") << "12,500" << 12500.0;
        QTest::newRow("spaces around") << "  12500 \t" << 12500.0;
        QTest::newRow("grouped with decimals") << "1,234.5" << 1234.5;
        // Commas are dropped wherever they stand, without a check that they group by threes:
        // "1,2,5" reads as 125.
        QTest::newRow("commas anywhere") << "1,2,5" << 125.0;
        // A minus sign is no reading failure. Refusing the amount is left to the dialogs, as the
        // "negative" row of changeWhileTyping shows.
        QTest::newRow("negative reads, dialogs refuse it") << "-5" << -5.0;
        QTest::newRow("empty") << "" << kSettleNone;
        // Nothing is left once the commas are gone, so this counts as empty and not as zero.
        QTest::newRow("only commas") << ",," << kSettleNone;
        QTest::newRow("trailing letter") << "12,5x" << kSettleNone;
        // Qt's own number parsing accepts "inf" and "nan", so the reader has to turn them away
        // separately; otherwise an infinite amount could reach the change calculation.
        QTest::newRow("inf") << "inf" << kSettleNone;
        QTest::newRow("nan") << "nan" << kSettleNone;
        // Beyond the range of a double, whose largest value is about 1.8e308.
        QTest::newRow("too large") << "1e400" << kSettleNone;
        QTest::newRow("arabic-indic digits") << "١٢" << kSettleNone;
    }

    void grouped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("five digits") << "30000" << "30,000";
        // Signs already in the text are taken out before new ones go in. The field needs this
        // because it is regrouped while it is being typed into, when old signs stand in the wrong
        // places.
        QTest::newRow("regrouped") << "3,00,00" << "30,000";
        QTest::newRow("three digits") << "500" << "500";
        QTest::newRow("decimals kept") << "1234.56" << "1,234.56";
        // The dot has to survive although no decimal follows yet, or a cashier could not type
        // "1234.5" key by key.
        QTest::newRow("a dot typed last") << "1234." << "1,234.";
        QTest::newRow("empty") << "" << "";
        // Text that is no number comes back as typed, so a slip stays visible to the cashier
        // instead of being rewritten.
        QTest::newRow("not a number") << "12a45" << "12a45";
    }
    void grouped()
    {
        QFETCH(QString, typed);
        // QTEST compares with the current row's "shown" column, which is why that column is not
        // fetched here.
        QTEST(TableOrderTypedAmount::grouped(typed), "shown");
    }

    void read()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        const std::optional<double> got = TableOrderTypedAmount::read(typed);
        // Checks first whether there is a number at all; the value is compared only when there is
        // one, since reading an empty optional is undefined.
        QCOMPARE(got.has_value(), expected != kSettleNone);
        if (got)
            QCOMPARE(*got, expected);
    }
};

// Cash tender with one currency. The tests open the dialog through the rig, mostly with 12,500
// dinars due, drive it by clicks and keys, and read the change label before confirming and the
// stored answer after.
class TestTableOrderCashTenderDialog : public QObject
{
    Q_OBJECT

private slots:
    // The exact-payment path: the due is already in the field, so confirming without typing
    // answers a received amount equal to the due and no change.
    void opensAtTheDueAndAnswersItAtOnce()
    {
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); });
        QVERIFY(rig.dialog);
        QCOMPARE(rig.dialog->field()->text(), QStringLiteral("12,500"));
        QCOMPARE(settleShown(rig.dialog->dueValue()), QStringLiteral("12,500 د.ع"));
        QCOMPARE(settleShown(rig.dialog->changeValue()), QStringLiteral("0 د.ع"));
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        // The inner optional: waitClosed() is also true after a cancel, so this has to hold before
        // the answer's fields are read. QVERIFY leaves the test on failure, which guards the lines
        // below.
        QVERIFY(*rig.answer);
        QCOMPARE((*rig.answer)->change, 0.0);
        QCOMPARE((*rig.answer)->received, 12500.0);
    }

    // 12,500 due in dinars; the change shown while typing and the answer or the refusal.
    // Figure and sign in the page's order, as the cart writes them: one left-to-right run on an
    // English page, the sign after the isolated figure on an Arabic one.
    void amountsReadInThePageOrder_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }

    void amountsReadInThePageOrder()
    {
        QFETCH(bool, arabic);
        const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); }, QSize(1366, 768),
                                                        arabic ? PosLocale::ar : PosLocale::en);
        QVERIFY(rig.dialog);
        // Compares the raw text, marks included. settleShown would strip the very characters this
        // test is about.
        QCOMPARE(rig.dialog->dueValue()->text(),
                 PosBidi::isolateAmount(QStringLiteral("12,500"), QStringLiteral("د.ع"), direction));
        // isRightToLeft() goes by the first strong character outside isolates. It checks the
        // resulting text itself, not just that the dialog and the helper agree.
        QCOMPARE(rig.dialog->dueValue()->text().isRightToLeft(), direction == Qt::RightToLeft);
    }

    // Change comes in steps of 250, rounded to the nearest with halves going up, while anything
    // under one step is waived. Over a due of 12,500, a surplus of 300 is 1.2 steps and gives 250,
    // and 375 is 1.5 steps and gives 500.
    void changeWhileTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("changeShown");
        QTest::addColumn<bool>("waived");
        QTest::addColumn<bool>("shortOfDue");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("change");
        // 200 over the due is less than one step of 250, so it is waived and the note says so,
        // although plain rounding would give 250.
        QTest::newRow("12,700: waived") << "12,700" << "0 د.ع" << true << false << QString() << 0.0;
        QTest::newRow("12,800: 250") << "12800" << "250 د.ع" << false << false << QString() << 250.0;
        // 375 over the due rounds up to 500, as the server counts it.
        QTest::newRow("12,875: 500") << "12,875" << "500 د.ع" << false << false << QString() << 500.0;
        // 360 over is 1.44 steps of 250, so it goes down to one step. Together with the 375 row
        // this pins the turning point between 250 and 500.
        QTest::newRow("12,860: 250") << "12860" << "250 د.ع" << false << false << QString() << 250.0;
        // Below the due the change label stays at 0 instead of turning negative, the short note
        // appears, and confirming is refused.
        QTest::newRow("10,000: short") << "10,000" << "0 د.ع" << false << true << "order.amountReceivedLow" << 0.0;
        // A dash means that no amount could be read. There is no short note then, because nothing
        // can be compared with the due.
        QTest::newRow("not a number") << "12,5x" << "—" << false << false << "order.enterAmountReceived" << 0.0;
        QTest::newRow("empty") << "" << "—" << false << false << "order.enterAmountReceived" << 0.0;
        QTest::newRow("inf") << "inf" << "—" << false << false << "order.enterAmountReceived" << 0.0;
        // Reads as a number, so the label shows 0 and the short note is up as for any amount below
        // the due. On confirming, though, it gets the message for a missing amount, not the one
        // for too little.
        QTest::newRow("negative") << "-100" << "0 د.ع" << false << true << "order.enterAmountReceived" << 0.0;
    }

    void changeWhileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, changeShown);
        QFETCH(bool, waived);
        QFETCH(bool, shortOfDue);
        QFETCH(QString, error);
        QFETCH(double, change);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); });
        SettleDialogRig<TableOrderCashTenderDialog>::retype(rig.dialog->field(), typed);
        // The label and both notes are checked before the confirm click, so they have to follow
        // the typing itself.
        QCOMPARE(settleShown(rig.dialog->changeValue()), changeShown);
        QCOMPARE(rig.dialog->waivedNote()->isVisible(), waived);
        QCOMPARE(rig.dialog->shortNote()->isVisible(), shortOfDue);
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        if (!error.isEmpty()) {
            QCOMPARE(rig.snack(), settleDialogText(error.toLatin1().constData()));
            // The outer optional is still empty: a refusal leaves the dialog open for a
            // correction.
            QVERIFY(!rig.answer);
            // The field keeps what was typed, regrouped as it was typed.
            QCOMPARE(rig.dialog->field()->text().remove(QLatin1Char(',')), QString(typed).remove(QLatin1Char(',')));
            return;
        }
        QVERIFY(rig.waitClosed());
        QVERIFY(*rig.answer);
        QCOMPARE((*rig.answer)->change, change);
    }

    // With the foreign flag set the change is neither rounded to 250 nor waived: 20 received on
    // 10.50 gives 9.50 back, in the label and in the answer.
    void foreignTenderGivesCentsBack()
    {
        SettleDialogRig<TableOrderCashTenderDialog> rig([] {
            return TableOrderCashTenderDialog::Inputs{10.5, QStringLiteral("£"), settleDialogText("order.usd"),
                                                      &settleTwoDecimals, true};
        });
        QCOMPARE(rig.dialog->field()->text(), QStringLiteral("10.50"));
        SettleDialogRig<TableOrderCashTenderDialog>::retype(rig.dialog->field(), QStringLiteral("20"));
        QCOMPARE(settleShown(rig.dialog->changeValue()), QStringLiteral("9.50 £"));
        QVERIFY(!rig.dialog->waivedNote()->isVisible());
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE((*rig.answer)->change, 9.5);
        QCOMPARE((*rig.answer)->received, 20.0);
    }

    // The window size decides between the full pad, the compact pad and none. On the phone-sized
    // window there is no pad, and compactPad has no meaning in that row.
    void padTypesIntoTheField_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("pad");
        QTest::addColumn<bool>("compactPad");
        QTest::newRow("desktop") << QSize(1920, 1080) << true << false;
        // A short till: the full pad would not fit under the dialog's height cap.
        QTest::newRow("short desktop") << QSize(1366, 768) << true << true;
        QTest::newRow("compact") << QSize(800, 700) << true << true;
        QTest::newRow("phone") << QSize(480, 800) << false << false;
    }

    void padTypesIntoTheField()
    {
        QFETCH(QSize, size);
        QFETCH(bool, pad);
        QFETCH(bool, compactPad);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); }, size);
        QCOMPARE(rig.dialog->pad() != nullptr, pad);
        // Input methods are enabled just where there is no pad, so that the system's on-screen
        // keyboard does not come up beside the dialog's own.
        QCOMPARE(rig.dialog->field()->testAttribute(Qt::WA_InputMethodEnabled), !pad);
        if (!pad)
            return;
        QCOMPARE(rig.dialog->pad()->compact(), compactPad);
        rig.dialog->field()->clear();
        const QList<QPushButton *> keys = rig.dialog->pad()->keys(); // 1 … 9, ".", "0"
        // Taps 1, 3, 8, 0, 0, which read 13,800. That is 1,300 over the due, or 5.2 steps of 250,
        // so 1,250 comes back.
        for (QPushButton *key : {keys[0], keys[2], keys[7], keys[10], keys[10]})
            QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(rig.dialog->field()->text(), QStringLiteral("13,800"));
        QCOMPARE(settleShown(rig.dialog->changeValue()), QStringLiteral("1,250 د.ع"));
        // Leaves 1,380, which is below the due: the change falls back to 0 and the short note
        // appears.
        QTest::mouseClick(rig.dialog->pad()->backspaceKey(), Qt::LeftButton);
        QCOMPARE(settleShown(rig.dialog->changeValue()), QStringLiteral("0 د.ع"));
        QVERIFY(rig.dialog->shortNote()->isVisible());
    }

    // What the cashier types reads grouped by threes as the due does ("30,000"), from the pad or
    // the keyboard, and a key in the middle lands after the same digit.
    void typedAmountsAreGrouped_data()
    {
        QTest::addColumn<bool>("pad");
        QTest::newRow("pad") << true;
        QTest::newRow("keyboard") << false;
    }
    void typedAmountsAreGrouped()
    {
        QFETCH(bool, pad);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(27500); });
        // Needed in the keyboard row too, because the key list below is read from the pad in both.
        QVERIFY(rig.dialog->pad());
        QLineEdit *field = rig.dialog->field();
        const QList<QPushButton *> keys = rig.dialog->pad()->keys(); // 1 … 9, ".", "0"
        const auto type = [&](int digit) {
            if (pad)
                QTest::mouseClick(digit == 0 ? keys[10] : keys[digit - 1], Qt::LeftButton);
            else
                QTest::keyClick(field, char('0' + digit));
        };
        // The due is selected on opening, so the 3 replaces 27,500 and the zeros follow it. 30,000
        // is 2,500 over the due.
        for (const int digit : {3, 0, 0, 0, 0})
            type(digit);
        QCOMPARE(field->text(), QStringLiteral("30,000"));
        QCOMPARE(settleShown(rig.dialog->changeValue()), QStringLiteral("2,500 د.ع"));
        field->setCursorPosition(1); // after the 3
        type(1);
        QCOMPARE(field->text(), QStringLiteral("310,000"));
        // The text grew from 30,000 to 310,000, and the caret stands just after the new 1.
        // Regrouping rewrites the text, so the caret has to be placed again by the digits before
        // it and not left at the end.
        QCOMPARE(field->cursorPosition(), 2);
        if (pad)
            QTest::mouseClick(rig.dialog->pad()->backspaceKey(), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("30,000"));
    }

    // The field opens with the due selected: the first key, from the pad or the keyboard,
    // replaces it, and a backspace empties it.
    void firstKeyReplacesTheDue_data()
    {
        // The pad and the keyboard take different ways into the field, so both are tried, each
        // with a digit and with a backspace.
        QTest::addColumn<bool>("pad");
        QTest::addColumn<bool>("backspace");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("change");
        QTest::newRow("pad digit") << true << false << QStringLiteral("6") << QStringLiteral("0 د.ع");
        QTest::newRow("typed digit") << false << false << QStringLiteral("6") << QStringLiteral("0 د.ع");
        QTest::newRow("pad backspace") << true << true << QString() << QStringLiteral("—");
        QTest::newRow("typed backspace") << false << true << QString() << QStringLiteral("—");
    }

    void firstKeyReplacesTheDue()
    {
        QFETCH(bool, pad);
        QFETCH(bool, backspace);
        QFETCH(QString, text);
        QFETCH(QString, change);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(53250); });
        QVERIFY(rig.dialog->pad());
        QLineEdit *field = rig.dialog->field();
        // keys()[5] is the digit 6, matching Key_6 in the keyboard rows.
        if (pad)
            QTest::mouseClick(backspace ? rig.dialog->pad()->backspaceKey() : rig.dialog->pad()->keys()[5],
                              Qt::LeftButton);
        else
            QTest::keyClick(field, backspace ? Qt::Key_Backspace : Qt::Key_6);
        QCOMPARE(field->text(), text);
        QCOMPARE(settleShown(rig.dialog->changeValue()), change);
        // A lone 6 is a number below the due, so the short note shows. After a backspace the field
        // is empty, which is no amount at all, and the note stays away.
        QCOMPARE(rig.dialog->shortNote()->isVisible(), !backspace);
    }

    // Each digit lands where it is tapped, in every language, however many grouping signs the
    // amount grows; the amount shown is the amount the dialog answers. 12,500 due.
    void padTypesDigitsInOrder_data()
    {
        // Change on 12,500: 14,625 is 2,125 over, 8.5 steps of 250, and gives 2,250; 12,875 is 375
        // over and gives 500; 1,000,005 is 987,505 over and gives 987,500.
        addPadSequenceRows([](double amount) {
            return amount == 14625 ? 2250.0 : amount == 12875 ? 500.0 : 987500.0;
        });
    }

    void padTypesDigitsInOrder()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, taps);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QFETCH(double, change);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); }, QSize(1366, 768), locale);
        QVERIFY(rig.dialog->pad());
        // Nothing is cleared first: the first tap replaces the selected due, so the field ends up
        // holding the sequence alone.
        tapPad(rig.dialog->pad(), taps);
        QCOMPARE(rig.dialog->field()->text(), shown);
        // The caret has to end after the last digit. Left behind when a grouping sign is added, it
        // would put the next digit before its neighbour, and 14625 could come out as 14652.
        QCOMPARE(rig.dialog->field()->cursorPosition(), int(shown.size()));
        // Looks for the figure within the label, so the place of the sign, which differs between
        // languages, does not matter here.
        QVERIFY(settleShown(rig.dialog->changeValue()).contains(TableOrderScreen::fmt(change)));
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QVERIFY(*rig.answer);
        QCOMPARE((*rig.answer)->received, amount);
        QCOMPARE((*rig.answer)->change, change);
    }

    // A backspace just after a grouping sign takes the digit before it, a delete just before one
    // the digit after it: never only the sign, which the grouping would put straight back.
    void deleteBesideAGroupingSign_data()
    {
        QTest::addColumn<QString>("taps");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("pad");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caretAfter");
        // The field reads "14,625" and caret 3 is just after the sign. The 4 goes, 1625 is
        // regrouped as "1,625", and the caret stays after the 1.
        QTest::newRow("pad backspace") << "14625" << 3 << true << false << "1,625" << 1;
        QTest::newRow("keyboard backspace") << "14625" << 3 << false << false << "1,625" << 1;
        // Caret 2 stands just before the sign in "14,625". Delete takes the 6 beyond it, giving
        // "1,425", and the caret stays after the digits 1 and 4, which is now position 3.
        QTest::newRow("keyboard delete") << "14625" << 2 << false << true << "1,425" << 3;
        // In "1,014,625" position 6 is after the second sign. Taking the 4 leaves 101625; one sign
        // fewer is needed, so the caret moves to 3, after "101".
        QTest::newRow("pad backspace, second sign") << "1014625" << 6 << true << false << "101,625" << 3;
    }

    void deleteBesideAGroupingSign()
    {
        QFETCH(QString, taps);
        QFETCH(int, caret);
        QFETCH(bool, pad);
        QFETCH(bool, forward);
        QFETCH(QString, shown);
        QFETCH(int, caretAfter);
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); });
        QVERIFY(rig.dialog->pad());
        QLineEdit *field = rig.dialog->field();
        tapPad(rig.dialog->pad(), taps);
        field->setCursorPosition(caret);
        if (pad)
            tapPad(rig.dialog->pad(), u"<");
        else
            QTest::keyClick(field, forward ? Qt::Key_Delete : Qt::Key_Backspace);
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->cursorPosition(), caretAfter);
        // The next digit lands at the caret.
        tapPad(rig.dialog->pad(), u"9");
        // Expects what the same insertion gives in plain text: "1,625" with a 9 at position 1
        // becomes "19,625". The 9 comes from the pad in the keyboard rows too, so both have to
        // share the field's caret.
        QCOMPARE(field->text(), TableOrderTypedAmount::grouped(QString(shown).insert(caretAfter, u'9')));
    }

    void cancelAnswersNothing()
    {
        SettleDialogRig<TableOrderCashTenderDialog> rig([] { return dinarTender(12500); });
        QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        // The dialog has closed, so the outer optional is filled, but the inner one is empty: the
        // caller can tell a cancel from a payment of zero.
        QVERIFY(!*rig.answer);
    }
};

// Payment in dollars with the rest in dinars. Typing in the foreign field works out the dinars due
// and fills the received field with them; typing in the received field marks it as edited and
// moves the change.
class TestTableOrderDualCurrencyDialog : public QObject
{
    Q_OBJECT

private slots:
    // 100,000 dinars at 1,310 to the dollar.
    void previewAndAnswer_data()
    {
        // The dinars due are what the dollars leave of the bill, rounded up to 250, or left as
        // they are when under 250. The change, however, is measured from the unrounded rest and
        // then rounded to the nearest 250.
        QTest::addColumn<QString>("foreign");
        QTest::addColumn<QString>("received"); // null: left as filled
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("receivedShown");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<double>>("answer"); // change, foreign, iqd, received
        QTest::newRow("50") << "50" << QString() << "34,500" << "34,500" << "0 د.ع" << QString()
                            << QList<double>{0, 50, 34500, 34500};
        // 76 dollars are 99,560 dinars. The 440 left are due as 500, and the 60 received beyond
        // the rest is under 250, so no change is given.
        QTest::newRow("76: due 500") << "76" << QString() << "500" << "500" << "0 د.ع" << QString()
                                     << QList<double>{0, 76, 500, 500};
        // 76.3 dollars are 99,953 dinars. The 47 left is less than one step of 250 and stays 47
        // instead of being rounded up.
        QTest::newRow("76.3: under 250") << "76.3" << QString() << "47" << "47" << "0 د.ع" << QString()
                                         << QList<double>{0, 76.3, 47, 47};
        // 80 dollars are 104,800 dinars, 4,800 more than the bill. Nothing is due in dinars, and
        // the surplus comes back as 4,750, the nearest step of 250.
        QTest::newRow("80: surplus") << "80" << QString() << "0" << "0" << "4,750 د.ع" << QString()
                                     << QList<double>{4750, 80, 0, 0};
        QTest::newRow("50 with 40,000") << "50" << "40,000" << "34,500" << "40,000" << "5,500 د.ع" << QString()
                                        << QList<double>{5500, 50, 34500, 40000};
        // 69,430 leaves 30,570, due as 30,750: 32,000 received pay 1,430 over the bill, 1,500 back.
        QTest::newRow("53 with 32,000") << "53" << "32,000" << "30,750" << "32,000" << "1,500 د.ع" << QString()
                                        << QList<double>{1500, 53, 30750, 32000};
        // Unlike the cash dialog, this one shows the shortfall as a negative change. The empty
        // answer list is not compared, since the test returns after the refusal.
        QTest::newRow("50 with 30,000") << "50" << "30,000" << "34,500" << "30,000" << "-4,500 د.ع"
                                        << "order.iqdReceivedLow" << QList<double>{};
        QTest::newRow("cleared") << "" << QString() << "" << "" << "—" << "order.enterForeignAmount" << QList<double>{};
        QTest::newRow("infinite") << "inf" << QString() << "" << "" << "—" << "order.enterForeignAmount"
                                  << QList<double>{};
    }

    void previewAndAnswer()
    {
        QFETCH(QString, foreign);
        QFETCH(QString, received);
        QFETCH(QString, due);
        QFETCH(QString, receivedShown);
        QFETCH(QString, change);
        QFETCH(QString, error);
        QFETCH(QList<double>, answer);
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars);
        TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
        QVERIFY(d);
        // Nothing is typed in the foreign field yet, so there is no change to show, not even 0.
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("—"));
        QTest::keyClicks(d->foreignField(), foreign);
        // A null string skips the received field and leaves it to the dialog to fill. The click
        // comes first, as a cashier would tap the field before typing in it.
        if (!received.isNull()) {
            QTest::mouseClick(d->receivedField(), Qt::LeftButton);
            SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->receivedField(), received);
            QVERIFY(d->receivedEdited());
        }
        QCOMPARE(d->dueField()->text(), due);
        QCOMPARE(d->receivedField()->text(), receivedShown);
        QCOMPARE(settleShown(d->changeValue()), change);
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        if (!error.isEmpty()) {
            // Only the start of the message is compared, so the snack may go on after it. The
            // label parameter puts the currency's name where the text asks for it.
            QVERIFY(rig.snack().startsWith(settleDialogText(error.toLatin1().constData(),
                                                            {{QStringLiteral("label"), settleDialogText("order.usd")}})));
            QVERIFY(!rig.answer);
            return;
        }
        QVERIFY(rig.waitClosed());
        QVERIFY(*rig.answer);
        // One star for "closed" and one for "answered"; both have been checked just above.
        const auto &a = **rig.answer;
        QCOMPARE(QList<double>({a.changeIqd, a.foreign, a.iqd, a.receivedIqd}), answer);
    }

    // One dialog taken through several amounts in turn, so that labels and notes also have to
    // change back when the amounts do. The steps build on each other and their order matters.
    void notesAndLabelsFollowTheAmounts()
    {
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars);
        TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
        QTest::keyClicks(d->foreignField(), QStringLiteral("76.3"));
        // 47 dinars are left, under one step of 250, and the due field's label changes for such a
        // rest.
        QCOMPARE(d->dueDecorated()->labelView()->text(), settleDialogText("order.dueInDrawer"));
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->foreignField(), QStringLiteral("80"));
        QCOMPARE(d->receivedDecorated()->labelView()->text(), settleDialogText("order.extraIqdOptional"));
        // Either way of showing no helper text is accepted, a hidden view or an empty one.
        QVERIFY(d->receivedDecorated()->helperView()->isHidden() || d->receivedDecorated()->helperView()->text().isEmpty());
        QVERIFY(d->surplusNote()->isVisible());
        QVERIFY(d->surplusNote()->text().contains(QStringLiteral("4,750")));
        // Comes back from the surplus to a rest of 440. The received field is filled in by the
        // dialog again, and its helper text says so.
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->foreignField(), QStringLiteral("76"));
        QCOMPARE(d->receivedDecorated()->helperView()->text(), settleDialogText("order.autoFillDue"));
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->receivedField(), QStringLiteral("500"));
        // 500 over a remainder of 440: 60 stays in the drawer.
        QVERIFY(d->waivedNote()->isVisible());
        QCOMPARE(d->receivedDecorated()->helperView()->text(), settleDialogText("order.canIncreaseForChange"));
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->receivedField(), QStringLiteral("300"));
        // 300 is 140 less than the 440 left, and still no short note is expected; compare the last
        // step, where 1 dinar against 86,900 does bring it up.
        QVERIFY(!d->shortNote()->isVisible());
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->foreignField(), QStringLiteral("10"));
        // A new foreign amount refills the received field.
        QVERIFY(!d->receivedEdited());
        // 10 dollars are 13,100 dinars and leave 86,900, which is rounded up to 87,000. The 300
        // typed before is gone.
        QCOMPARE(d->receivedField()->text(), QStringLiteral("87,000"));
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog>::retype(d->receivedField(), QStringLiteral("1"));
        QVERIFY(d->shortNote()->isVisible());
    }

    // The dinars filled in for the cashier are selected when the field is tapped: the first key
    // replaces them. Once the cashier has typed there, a tap places the caret as usual.
    void firstKeyReplacesTheFilledDinars_data()
    {
        QTest::addColumn<bool>("pad");
        QTest::newRow("pad") << true;
        QTest::newRow("keyboard") << false;
    }

    // Follows the received field through both states: filled by the dialog, where a tap selects
    // everything, and edited by the cashier, where it does not.
    void firstKeyReplacesTheFilledDinars()
    {
        QFETCH(bool, pad);
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars);
        TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
        const QList<QPushButton *> keys = d->pad()->keys();
        // No field is tapped first: when the dialog opens, the pad types into the foreign field.
        QTest::mouseClick(keys[4], Qt::LeftButton); // 5
        QTest::mouseClick(keys[10], Qt::LeftButton); // 0
        QCOMPARE(d->receivedField()->text(), QStringLiteral("34,500"));
        QTest::mouseClick(d->receivedField(), Qt::LeftButton);
        QCOMPARE(d->activeField(), TableOrderDualCurrencyPaymentDialog::Field::receivedIqd);
        auto press = [&](int digit) {
            if (pad)
                QTest::mouseClick(keys[digit == 0 ? 10 : digit - 1], Qt::LeftButton);
            else
                QTest::keyClick(d->receivedField(), char('0' + digit));
        };
        // The 4 replaces the selected 34,500 and the zeros follow, giving 40,000 and 5,500 back.
        for (int digit : {4, 0, 0, 0, 0})
            press(digit);
        QCOMPARE(d->receivedField()->text(), QStringLiteral("40,000"));
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("5,500 د.ع"));
        // Leaves the field and returns, which is when a second selection could happen. The 5 has
        // to join the digits already there: 40,000 becomes 400,005. A bare "5" would mean that the
        // cashier's amount had been selected again.
        QTest::mouseClick(d->foreignField(), Qt::LeftButton);
        QTest::mouseClick(d->receivedField(), Qt::LeftButton);
        press(5);
        QCOMPARE(d->receivedField()->text(), QStringLiteral("400,005"));
    }

    // The dinars the cashier types read grouped by threes as the cash pad's do, from the pad or
    // the keyboard; a key in the middle lands after the same digit, and the change and the answer
    // follow the amount typed.
    void typedDinarsAreGrouped_data()
    {
        QTest::addColumn<bool>("pad");
        QTest::newRow("pad") << true;
        QTest::newRow("keyboard") << false;
    }
    void typedDinarsAreGrouped()
    {
        QFETCH(bool, pad);
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars);
        TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
        QVERIFY(d->pad());
        const QList<QPushButton *> keys = d->pad()->keys(); // 1 … 9, ".", "0"
        QLineEdit *field = d->receivedField();
        QTest::keyClicks(d->foreignField(), QStringLiteral("50"));
        QCOMPARE(field->text(), QStringLiteral("34,500"));
        // Selects the 34,500 filled in by the dialog, so the digits below replace it.
        QTest::mouseClick(field, Qt::LeftButton);
        const auto type = [&](int digit) {
            if (pad)
                QTest::mouseClick(digit == 0 ? keys[10] : keys[digit - 1], Qt::LeftButton);
            else
                QTest::keyClick(field, char('0' + digit));
        };
        for (const int digit : {4, 0, 0, 0, 0})
            type(digit);
        QCOMPARE(field->text(), QStringLiteral("40,000"));
        QVERIFY(d->receivedEdited());
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("5,500 د.ع"));
        field->setCursorPosition(1); // after the 4
        type(1);
        QCOMPARE(field->text(), QStringLiteral("410,000"));
        QCOMPARE(field->cursorPosition(), 2);
        // 410,000 less the 34,500 left on the bill. The change is worked out from the number
        // typed, whatever signs the text holds.
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("375,500 د.ع"));
        if (pad)
            QTest::mouseClick(d->pad()->backspaceKey(), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("40,000"));
        // The caret is back after the 4, where it stood before the 1 was typed and taken out
        // again.
        QCOMPARE(field->cursorPosition(), 1);
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("5,500 د.ع"));
        // The refill after a new foreign amount clears this mark; regrouping and deleting within
        // the field must not.
        QVERIFY(d->receivedEdited());
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QVERIFY(*rig.answer);
        QCOMPARE((**rig.answer).receivedIqd, 40000.0);
        QCOMPARE((**rig.answer).changeIqd, 5500.0);
    }

    // The pad types each digit where it is tapped into either field, in every language. The
    // foreign field takes the sequence straight away; the dinars follow 70 dollars (8,500 due).
    void padTypesDigitsInOrder_data()
    {
        // Change for the dinars received with 91,700 paid in dollars on the 100,000 bill.
        addPadSequenceRows([](double amount) {
            // 91,700 paid leaves 8,300. From 14,625 that is 6,325, giving 6,250; from 12,875 it is
            // 4,575, giving 4,500; from 1,000,005 it is 991,705, giving 991,750.
            return amount == 14625 ? 6250.0 : amount == 12875 ? 4500.0 : 991750.0;
        });
    }

    void padTypesDigitsInOrder()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, taps);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QFETCH(double, change);
        // Runs the sequence once in each field, each time in a new rig, because confirming closes
        // the dialog.
        for (const bool dinars : {false, true}) {
            SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars, QSize(1366, 768), locale);
            TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
            QVERIFY(d->pad());
            QLineEdit *field = d->foreignField();
            // The values for the foreign pass. The dollars more than cover the bill, so both dinar
            // amounts in the answer are 0; the dinar pass overwrites these.
            double foreign = amount;
            double iqd = 0;
            double received = 0;
            // Dollars beyond the 100,000 bill at 1,310: the surplus comes back in dinars, in 250s.
            double expectedChange = amount == 14625 ? 19058750.0 : amount == 12875 ? 16766250.0 : 1309906500.0;
            // The foreign field shows its digits without grouping signs, while the dinar field
            // keeps the text as the row has it.
            QString fieldText = QString(shown).remove(QLatin1Char(','));
            if (dinars) {
                tapPad(d->pad(), u"70");
                QCOMPARE(d->receivedField()->text(), QStringLiteral("8,500"));
                // Makes the received field the pad's target and selects the 8,500 filled in, so
                // that the sequence replaces it instead of being added to it.
                QTest::mouseClick(d->receivedField(), Qt::LeftButton);
                field = d->receivedField();
                foreign = 70;
                // The rounded due, not the 8,300 actually left: the answer carries the amount
                // asked for apart from the amount received.
                iqd = 8500;
                received = amount;
                expectedChange = change;
                fieldText = shown;
            }
            tapPad(d->pad(), taps);
            QCOMPARE(field->text(), fieldText);
            QCOMPARE(field->cursorPosition(), int(fieldText.size()));
            QVERIFY(settleShown(d->changeValue()).contains(TableOrderScreen::fmt(expectedChange)));
            QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
            QVERIFY(rig.waitClosed());
            QVERIFY(*rig.answer);
            const auto &a = **rig.answer;
            QCOMPARE(QList<double>({a.changeIqd, a.foreign, a.iqd, a.receivedIqd}),
                     QList<double>({expectedChange, foreign, iqd, received}));
        }
    }

    // The pad types into the field last tapped; a new foreign amount refills the dinars.
    void padFollowsTheActiveField()
    {
        SettleDialogRig<TableOrderDualCurrencyPaymentDialog> rig(&dollarsWithDinars);
        TableOrderDualCurrencyPaymentDialog *d = rig.dialog;
        QVERIFY(d->pad());
        const QList<QPushButton *> keys = d->pad()->keys();
        QTest::mouseClick(keys[4], Qt::LeftButton); // 5
        QTest::mouseClick(keys[10], Qt::LeftButton); // 0
        QCOMPARE(d->foreignField()->text(), QStringLiteral("50"));
        QCOMPARE(d->receivedField()->text(), QStringLiteral("34,500"));
        QTest::mouseClick(d->receivedField(), Qt::LeftButton);
        QCOMPARE(d->activeField(), TableOrderDualCurrencyPaymentDialog::Field::receivedIqd);
        // The pad's title changes with its target, so the cashier can see which field the next key
        // goes to.
        QCOMPARE(d->pad()->title(), settleDialogText("order.receivedIqdFromCustomer"));
        d->receivedField()->clear();
        for (QPushButton *key : {keys[3], keys[10], keys[10], keys[10], keys[10]}) // 40000
            QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(settleShown(d->changeValue()), QStringLiteral("5,500 د.ع"));
        QTest::mouseClick(d->foreignField(), Qt::LeftButton);
        // Tapping the foreign field does not select its text, so the backspace takes just the 0
        // and the 1 makes it 51. That is 66,810 dinars and leaves 33,190, due as 33,250, which
        // replaces the 40,000 typed by hand.
        QTest::mouseClick(d->pad()->backspaceKey(), Qt::LeftButton);
        QTest::mouseClick(keys[0], Qt::LeftButton); // 51
        QCOMPARE(d->receivedField()->text(), QStringLiteral("33,250"));
    }
};

// The three classes declare Q_OBJECT in a source file, so the generated moc file is included at
// the very end, after their definitions.
POS_TEST(TestTableOrderTypedAmount)
POS_TEST(TestTableOrderCashTenderDialog)
POS_TEST(TestTableOrderDualCurrencyDialog)
#include "test_settle_dialogs.moc"
