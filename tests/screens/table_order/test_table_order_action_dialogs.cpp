// The order actions' dialogs driven with QTest events over a shown window: release, discount,
// table note, invoice recall and the transfer picker.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/pos_recall_invoice_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/widget_test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Expected texts come from the translation table by key, so the tests hold whatever wording the
// translations use. The key is read as Latin-1.
QString actionDialogText(const char *key, const PosL10nParams &params = {})
{
    return posL10n().t(QString::fromLatin1(key), params);
}

// One dialog opened over a shown window; `answer` holds its result once it has closed.
template<typename Dialog, typename Result>
class ActionDialogRig
{
public:
    using Open = std::function<QCoro::Task<std::optional<Result>>(QWidget *context)>;

    // Starts the dialog's coroutine and then looks the dialog up in the window. A QCoro task runs
    // at once up to its first suspension, so the dialog is found only if `open` builds it before
    // it first waits; otherwise `dialog` stays null.
    explicit ActionDialogRig(Open open, QSize size = QSize(1366, 768))
        : window(posTestWindow(size.width(), size.height()))
    {
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would live in `run`, which is gone once the
        // constructor returns and the dialog is still open.
        auto run = [](ActionDialogRig *rig, Open o, QWidget *context) -> QCoro::Task<void> {
            std::optional<Result> r = co_await o(context);
            // Written through the rig's address, so the rig must stay where it was built until the
            // coroutine ends. Its unique_ptr member and declared destructor leave it neither
            // copyable nor movable.
            rig->answer = std::move(r);
        };
        running.emplace(run(this, std::move(open), window.get()));
        dialog = window->findChild<Dialog *>();
    }
    // Some tests end with the dialog still open. Dropping the window destroys the dialog with it,
    // and the wait then gives the coroutine up to five seconds to finish while `answer` still
    // exists to be written. When the dialog has already answered, the wait returns at once.
    ~ActionDialogRig()
    {
        window.reset();
        (void)QTest::qWaitFor([this] { return answer.has_value(); }, 5000);
    }

    // True as soon as the dialog has ended in any way, dismissal included; false after five
    // seconds. Tests call it before they dereference `answer`, which is empty until then.
    bool waitClosed() { return QTest::qWaitFor([this] { return answer.has_value(); }, 5000); }
    void tapOutside()
    {
        // Clicks close to the corner of the last open overlay, away from a dialog placed further
        // in. With no overlay open nothing is clicked, and the waitClosed that follows reports the
        // failure.
        const QList<PosOverlay *> open = PosOverlay::openIn(window.get());
        if (!open.isEmpty())
            QTest::mouseClick(open.last(), Qt::LeftButton, {}, QPoint(4, 4));
    }

    std::unique_ptr<QWidget> window;
    Dialog *dialog = nullptr;
    // Two levels with different meanings. Outer empty: the dialog is still open. Outer set, inner
    // empty: it was dismissed. Both set: it was confirmed with that value, which may itself be an
    // empty string or zero.
    std::optional<std::optional<Result>> answer;
    // Optional so that the task can be started in the constructor's body, when the members the
    // coroutine writes to are already initialised. It keeps the task for as long as the rig lives.
    std::optional<QCoro::Task<void>> running;
};

using ReleaseRig = ActionDialogRig<TableReleaseDialog, QString>;
using DiscountRig = ActionDialogRig<DiscountDialog, DiscountDialogResult>;
using NoteRig = ActionDialogRig<TableNoteDialog, QString>;
using RecallRig = ActionDialogRig<PosRecallInvoiceDialog, qint64>;
using PickerRig = ActionDialogRig<TransferTablePickerDialog, QString>;

// The arguments are captured by copy because the returned function runs after this one has
// returned. Note that show takes the counter flag before the mode, the other way round from here.
ReleaseRig::Open releaseOpen(TableReleaseMode mode, bool counter, int items)
{
    return [=](QWidget *context) {
        return TableReleaseDialog::show(context, counter, mode, QStringLiteral("Table 4"), items);
    };
}

// Keys go to the inner editor, not to the composite field around it. An empty text sends no key,
// which the unchanged note row relies on.
void typeInto(PosTextFieldWithKeyboard *field, const QString &text)
{
    QTest::keyClicks(field->editor(), text);
}

// Builds tables with consecutive ids from `firstId`, written as text. For example, labels D1 and
// D2 with openEvery 2 and firstId 20 give an open table "20" and a free table "21".
QList<PosTablePickerView> pickerTables(const QStringList &labels, int openEvery = 0, int firstId = 1)
{
    QList<PosTablePickerView> out;
    // With openEvery at 0 every table is free; testing it for above zero first also keeps the
    // modulo from dividing by zero.
    for (int i = 0; i < labels.size(); ++i)
        out << PosTablePickerView(QString::number(firstId + i), labels.at(i), QStringLiteral("Table ") + labels.at(i),
                                  openEvery > 0 && i % openEvery == 0);
    return out;
}

} // namespace

// Tests over one shared English environment, which must exist before a widget is built. Tests that
// need a dialog open their own rig, so no dialog state passes from one row to the next. Slots
// ending in _data supply the rows of the slot with the same stem.
class TestTableOrderActionDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // Release.

    void releaseLooks_data()
    {
        // The enum travels as an int and is cast back in releaseLooks, so the column needs no
        // metatype for it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("itemsText");
        QTest::addColumn<QString>("confirm");
        const PosL10nParams table{{QStringLiteral("table"), QStringLiteral("Table 4")}};
        QTest::newRow("cancel 5 lines") << int(TableReleaseMode::cancelOrder) << false << 5
                                        << actionDialogText("order.cancelTable", table)
                                        << actionDialogText("order.cancelTableItems", {{QStringLiteral("n"), 5}})
                                        << actionDialogText("order.cancelTableConfirm");
        // An empty itemsText stands for no items line at all: cancelling with zero lines does not
        // print a count of 0.
        QTest::newRow("cancel no lines") << int(TableReleaseMode::cancelOrder) << false << 0
                                         << actionDialogText("order.cancelTable", table) << QString()
                                         << actionDialogText("order.cancelTableConfirm");
        // The table name is still passed to the dialog here, but a counter sale's title has no
        // place for it.
        QTest::newRow("counter sale") << int(TableReleaseMode::cancelOrder) << true << 3
                                      << actionDialogText("order.cancelMarket")
                                      << actionDialogText("order.cancelTableItems", {{QStringLiteral("n"), 3}})
                                      << actionDialogText("order.cancelTableConfirm");
        // Four items are passed, yet no items line is expected: this mode does not show the count.
        QTest::newRow("close empty") << int(TableReleaseMode::closeEmpty) << false << 4
                                     << actionDialogText("order.closeTable", table) << QString()
                                     << actionDialogText("common.confirm");
    }
    void releaseLooks()
    {
        QFETCH(int, mode);
        QFETCH(bool, counter);
        QFETCH(int, items);
        QFETCH(QString, title);
        QFETCH(QString, itemsText);
        QFETCH(QString, confirm);
        ReleaseRig rig(releaseOpen(TableReleaseMode(mode), counter, items));
        QVERIFY(rig.dialog);
        QCOMPARE(rig.dialog->title(), title);
        // The label may be null when there is nothing to count, so a missing label and an empty
        // one are treated alike.
        QCOMPARE(rig.dialog->itemsLabel() ? rig.dialog->itemsLabel()->text() : QString(), itemsText);
        QCOMPARE(rig.dialog->confirmButton()->text(), confirm);
        // Focus arrives through the event loop, after the dialog has been built, so it is polled
        // for rather than read once.
        QTRY_VERIFY(rig.dialog->reasonField()->editor()->hasFocus());
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    void releaseReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        // The reason needs two characters after trimming. "   x   " is seven characters long but
        // trims to one and is refused; "  ok  " trims to two and is returned without its spaces.
        QTest::newRow("one letter") << QStringLiteral("x") << false << QString();
        QTest::newRow("spaces around one letter") << QStringLiteral("   x   ") << false << QString();
        QTest::newRow("only spaces") << QStringLiteral("     ") << false << QString();
        QTest::newRow("two letters trimmed") << QStringLiteral("  ok  ") << true << QStringLiteral("ok");
    }
    void releaseReason()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        ReleaseRig rig(releaseOpen(TableReleaseMode::closeEmpty, false, 0));
        typeInto(rig.dialog->reasonField(), typed);
        QTest::mouseClick(rig.dialog->confirmButton(), Qt::LeftButton);
        if (!accepted) {
            QCOMPARE(rig.dialog->errorText(), actionDialogText("order.voidReasonRequired"));
            // Tests the outer level: no result has come back, so the refused click left the dialog
            // open.
            QVERIFY(!rig.answer);
            // Typing clears the error at once.
            typeInto(rig.dialog->reasonField(), QStringLiteral("a"));
            QCOMPARE(rig.dialog->errorText(), QString());
            // Leaves with the dialog open; the rig's destructor closes it.
            return;
        }
        QVERIFY(rig.waitClosed());
        QCOMPARE(*rig.answer, std::optional<QString>(reason));
    }

    void releaseDismissed()
    {
        ReleaseRig rig(releaseOpen(TableReleaseMode::cancelOrder, false, 2));
        typeInto(rig.dialog->reasonField(), QStringLiteral("guest left"));
        QTest::mouseClick(rig.dialog->backButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        // A reason long enough to be accepted was typed, so the empty inner value shows that going
        // back discards it.
        QVERIFY(!rig.answer->has_value());
    }

    // Discount.

    void discountOpening_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("percentChecked");
        QTest::addColumn<QString>("text");
        // The opening value is shown with at least one decimal and no digit grouping: 10 becomes
        // "10.0" and 5000 becomes "5000.0". Zero means no discount yet and leaves the field empty
        // instead of showing "0.0".
        QTest::newRow("10 percent") << QStringLiteral("percent") << 10.0 << true << QStringLiteral("10.0");
        QTest::newRow("12.5 percent") << QStringLiteral("percent") << 12.5 << true << QStringLiteral("12.5");
        QTest::newRow("fixed 5000") << QStringLiteral("fixed") << 5000.0 << false << QStringLiteral("5000.0");
        QTest::newRow("none") << QStringLiteral("percent") << 0.0 << true << QString();
    }
    void discountOpening()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(bool, percentChecked);
        QFETCH(QString, text);
        DiscountRig rig([=](QWidget *c) { return DiscountDialog::show(c, type, value); });
        QCOMPARE(rig.dialog->percentChip()->isChecked(), percentChecked);
        // Exactly one of the two chips is checked at any opening.
        QCOMPARE(rig.dialog->fixedChip()->isChecked(), !percentChecked);
        QCOMPARE(rig.dialog->valueField()->text(), text);
        QTRY_VERIFY(rig.dialog->valueField()->hasFocus());
    }

    void discountAnswers_data()
    {
        QTest::addColumn<bool>("fixedChip");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        // A removal is a confirmed result with value 0, not a dismissal. It comes either from
        // applying an empty field or from the remove button, which ignores the typed 15 but keeps
        // the chosen type.
        QTest::newRow("empty applies a removal") << false << QString() << "apply" << "percent" << 0.0;
        QTest::newRow("remove on percent") << false << "15" << "remove" << "percent" << 0.0;
        QTest::newRow("remove on fixed") << true << "15" << "remove" << "fixed" << 0.0;
        // The dialog parses the number without judging its range: -5 and 150 percent come back as
        // typed, and refusing them is left to whoever opened it.
        QTest::newRow("minus five") << false << "-5" << "apply" << "percent" << -5.0;
        QTest::newRow("150 fixed") << true << "150" << "apply" << "fixed" << 150.0;
        QTest::newRow("150 percent, the flow refuses") << false << "150" << "apply" << "percent" << 150.0;
        QTest::newRow("trimmed decimal") << false << "  12.5 " << "apply" << "percent" << 12.5;
    }
    void discountAnswers()
    {
        QFETCH(bool, fixedChip);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, type);
        QFETCH(double, value);
        // Opening with 0 leaves the field empty, so the typed text is all that it holds.
        DiscountRig rig([](QWidget *c) { return DiscountDialog::show(c, QStringLiteral("percent"), 0); });
        if (fixedChip)
            QTest::mouseClick(rig.dialog->fixedChip(), Qt::LeftButton);
        QTest::keyClicks(rig.dialog->valueField(), typed);
        QTest::mouseClick(button == QLatin1String("remove") ? rig.dialog->removeButton() : rig.dialog->applyButton(),
                          Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QVERIFY(rig.answer->has_value());
        QCOMPARE((*rig.answer)->type, type);
        // QCOMPARE allows doubles a small relative difference. Against an expected 0.0 that
        // allowance shrinks to nothing, so a removal has to return exactly zero.
        QCOMPARE((*rig.answer)->value, value);
    }

    void discountNotANumberStaysOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << QStringLiteral("ten");
        // A comma is not taken as a decimal sign, so "1,5" is refused rather than read as 1.5 or
        // 15.
        QTest::newRow("comma decimal") << QStringLiteral("1,5");
        QTest::newRow("arabic digits") << QStringLiteral("١٠");
        QTest::newRow("inf") << QStringLiteral("inf");
    }
    void discountNotANumberStaysOpen()
    {
        QFETCH(QString, typed);
        DiscountRig rig([](QWidget *c) { return DiscountDialog::show(c, QStringLiteral("percent"), 10); });
        // Set directly, because the Arabic digits cannot be sent as QTest key clicks. It also
        // replaces the "10.0" that the dialog opened with.
        rig.dialog->valueField()->setText(typed);
        QTest::mouseClick(rig.dialog->applyButton(), Qt::LeftButton);
        QCOMPARE(rig.dialog->errorText(), actionDialogText("order.invalidAmount"));
        QVERIFY(!rig.answer);
        // Any edit clears the error, even when what remains is still no number: "ten" becomes
        // "te".
        QTest::keyClick(rig.dialog->valueField(), Qt::Key_Backspace);
        QCOMPARE(rig.dialog->errorText(), QString());
    }

    // Switching chips changes only the type. The 25 is neither converted nor reformatted, in
    // either direction.
    void discountChipsKeepTheText()
    {
        DiscountRig rig([](QWidget *c) { return DiscountDialog::show(c, QStringLiteral("percent"), 0); });
        QTest::keyClicks(rig.dialog->valueField(), QStringLiteral("25"));
        QTest::mouseClick(rig.dialog->fixedChip(), Qt::LeftButton);
        QCOMPARE(rig.dialog->type(), QStringLiteral("fixed"));
        QCOMPARE(rig.dialog->valueField()->text(), QStringLiteral("25"));
        QTest::mouseClick(rig.dialog->percentChip(), Qt::LeftButton);
        QCOMPARE(rig.dialog->type(), QStringLiteral("percent"));
        QCOMPARE(rig.dialog->valueField()->text(), QStringLiteral("25"));
        QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QVERIFY(!rig.answer->has_value());
    }

    // Table note.

    void noteAnswers_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unchanged") << QStringLiteral("Window seat") << QString() << QStringLiteral("Window seat");
        QTest::newRow("trimmed") << QString() << QStringLiteral("  no onions  ") << QStringLiteral("no onions");
        // Saving only spaces gives a confirmed empty string, which is how a note is cleared. The
        // comparison below tells this from a dismissal, where the inner value would be absent.
        QTest::newRow("only spaces clears") << QString() << QStringLiteral("    ") << QString();
    }
    void noteAnswers()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        NoteRig rig([=](QWidget *c) { return TableNoteDialog::show(c, initial); });
        QCOMPARE(rig.dialog->noteField()->text(), initial);
        QTRY_VERIFY(rig.dialog->noteField()->editor()->hasFocus());
        typeInto(rig.dialog->noteField(), typed);
        QTest::mouseClick(rig.dialog->saveButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(*rig.answer, std::optional<QString>(answer));
    }

    void noteLimitAndDismiss()
    {
        NoteRig rig([](QWidget *c) { return TableNoteDialog::show(c, QString()); });
        // A paste of 600 characters is cut to exactly maxLength instead of being refused. Pasting
        // covers the way in that does not pass through single key presses.
        QApplication::clipboard()->setText(QString(600, QLatin1Char('a')));
        rig.dialog->noteField()->plainEdit()->paste();
        QCOMPARE(rig.dialog->noteField()->text().size(), TableNoteDialog::maxLength);
        rig.tapOutside();
        QVERIFY(rig.waitClosed());
        // The pasted text is dropped when the dialog is closed by a tap outside.
        QVERIFY(!rig.answer->has_value());
    }

    // Invoice recall.

    void recallNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("number"); // 0: refused
        // Leading zeros stay visible in the field but do not count in the number.
        QTest::newRow("007") << QStringLiteral("007") << QStringLiteral("007") << qint64(7);
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0") << qint64(0);
        QTest::newRow("empty") << QString() << QString() << qint64(0);
        // Filtering works character by character: "a-1,2.b+3 " keeps 1, 2 and 3 and drops the
        // letters, signs and space between them.
        QTest::newRow("letters and signs never enter") << QStringLiteral("a-1,2.b+3 ") << QStringLiteral("123")
                                                       << qint64(123);
        QTest::newRow("arabic digits never enter") << QStringLiteral("٤٢") << QString() << qint64(0);
        // The upper edge of qint64. This value is returned, while the next row, one higher, can
        // still be typed but no longer fits and is refused on submit.
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << QStringLiteral("9223372036854775807")
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("2^63") << QStringLiteral("9223372036854775808") << QStringLiteral("9223372036854775808")
                              << qint64(0);
    }
    void recallNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, number);
        RecallRig rig([](QWidget *c) { return PosRecallInvoiceDialog::show(c); });
        QTRY_VERIFY(rig.dialog->numberField()->hasFocus());
        // QTest types ASCII only; other characters arrive as an input method would send them.
        for (const QChar c : typed) {
            if (c.unicode() < 128)
                QTest::keyClicks(rig.dialog->numberField(), QString(c));
            else
                rig.dialog->numberField()->insert(QString(c));
        }
        QCOMPARE(rig.dialog->numberField()->text(), shown);
        // Return submits the number just as the recall button does.
        QTest::keyClick(rig.dialog->numberField(), Qt::Key_Return);
        // A refusal shows the error and keeps the dialog open until the next digit, which clears
        // the message whatever the number has become; "0" followed by 5 reads "05".
        if (number == 0) {
            QCOMPARE(rig.dialog->errorText(), actionDialogText("tables.enterValidInvoice"));
            QVERIFY(!rig.answer);
            QTest::keyClicks(rig.dialog->numberField(), QStringLiteral("5"));
            QCOMPARE(rig.dialog->errorText(), QString());
            return;
        }
        QVERIFY(rig.waitClosed());
        QCOMPARE(*rig.answer, std::optional<qint64>(number));
    }

    void recallPasteKeepsDigits()
    {
        RecallRig rig([](QWidget *c) { return PosRecallInvoiceDialog::show(c); });
        // The paste is stripped to its digits rather than refused whole: the prefix, the space and
        // the newline go, leaving "0042", which is recalled as 42.
        QApplication::clipboard()->setText(QStringLiteral("INV-00 42\n"));
        QTRY_VERIFY(rig.dialog->numberField()->hasFocus());
        rig.dialog->numberField()->paste();
        QCOMPARE(rig.dialog->numberField()->text(), QStringLiteral("0042"));
        QTest::mouseClick(rig.dialog->recallButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(*rig.answer, std::optional<qint64>(42));
    }

    void recallCancel()
    {
        RecallRig rig([](QWidget *c) { return PosRecallInvoiceDialog::show(c); });
        QTest::keyClicks(rig.dialog->numberField(), QStringLiteral("12"));
        QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QVERIFY(!rig.answer->has_value());
    }

    // Transfer picker.

    void pickerSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("sections");
        // Dine-in floors come before the delivery section, although show takes the delivery list
        // first.
        QTest::newRow("empty shows all") << QString()
                                         << QStringList{"5", "15", "7", "1", "2", "D1", "D2"}
                                         << QStringList{"Hall", "Floor 5", "Delivery"};
        // The query is trimmed to "5". In Hall it matches the labels 5 and 15 and drops 7; for the
        // second floor it matches the section's name, so tables 1 and 2 both stay although their
        // labels hold no 5. Sections left without tiles lose their title too.
        QTest::newRow("digit 5: labels and a floor name") << QStringLiteral(" 5 ")
                                                          << QStringList{"5", "15", "1", "2"}
                                                          << QStringList{"Hall", "Floor 5"};
        // Case does not matter, and a match on the section's title keeps all of its tiles.
        QTest::newRow("delivery title") << QStringLiteral("DELIVERY") << QStringList{"D1", "D2"}
                                        << QStringList{"Delivery"};
        // Matches the longer display label "Table 7"; the short label "7" does not contain the
        // query.
        QTest::newRow("display label") << QStringLiteral("table 7") << QStringList{"7"} << QStringList{"Hall"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{} << QStringList{};
    }
    void pickerSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, sections);
        // Id ranges are kept apart, 1 to 3, 10 and 11, then 20 and 21, so each of the seven tables
        // is distinct across sections.
        const QList<TransferFloorSectionView> dineIn{
            TransferFloorSectionView(QStringLiteral("Hall"), pickerTables({"5", "15", "7"})),
            TransferFloorSectionView(QStringLiteral("Floor 5"), pickerTables({"1", "2"}, 0, 10))};
        const QList<PosTablePickerView> delivery = pickerTables({"D1", "D2"}, 2, 20);
        PickerRig rig([=](QWidget *c) {
            return TransferTablePickerDialog::show(c, delivery, dineIn, QStringLiteral("Table 3"));
        });
        // Replace the delivery title with the translation under test.
        if (query == QLatin1String("DELIVERY"))
            query = actionDialogText("delivery.title").toUpper();
        QStringList expectedSections = sections;
        expectedSections.replaceInStrings(QStringLiteral("Delivery"), actionDialogText("delivery.title"));
        // Taken before anything is typed, while all seven tiles show, to compare with the tiles
        // that exist after filtering.
        const QList<TransferTableTile *> all = rig.dialog->visibleTiles();
        QTest::keyClicks(rig.dialog->searchField(), query);
        QStringList shown;
        for (const TransferTableTile *tile : rig.dialog->visibleTiles())
            shown << tile->table().label();
        QCOMPARE(shown, labels);
        QCOMPARE(rig.dialog->visibleSectionTitles(), expectedSections);
        QCOMPARE(rig.dialog->emptyShown(), labels.isEmpty());
        // Tiles are reused, never rebuilt.
        QCOMPARE(rig.dialog->findChildren<TransferTableTile *>().size(), 7);
        // A tile that the query filtered out must still be a child of the dialog, merely hidden.
        for (TransferTableTile *tile : all)
            QVERIFY(rig.dialog->findChildren<TransferTableTile *>().contains(tile));
    }

    void pickerTiles()
    {
        const QList<TransferFloorSectionView> dineIn{TransferFloorSectionView(
            QStringLiteral("Hall"), pickerTables({"1234", "12345", QString(), "A very long table label"}))};
        PickerRig rig([=](QWidget *c) { return TransferTablePickerDialog::show(c, {}, dineIn, QStringLiteral("T")); });
        const QList<TransferTableTile *> tiles = rig.dialog->visibleTiles();
        QCOMPARE(tiles.size(), 4);
        // The font shrinks with the label's length: four characters still get 14 points, five get
        // 11.
        QCOMPARE(tiles.at(0)->labelPointSize(), 14.0);
        QCOMPARE(tiles.at(1)->labelPointSize(), 11.0);
        QCOMPARE(tiles.at(2)->shownLabel(), QStringLiteral("—"));
        QTRY_COMPARE(tiles.at(0)->width(), 64);
        // Tiles are 64 wide with gaps of 8, so nine take 9 * 64 + 8 * 8 = 640 and a tenth would
        // need 712. The count is held between 1 and 32: a width of 10 still gives one column, and
        // 100000 stops at 32.
        QCOMPARE(TransferTableGrid::columnsFor(700, 64), 9);
        QCOMPARE(TransferTableGrid::columnsFor(10, 64), 1);
        QCOMPARE(TransferTableGrid::columnsFor(100000, 64), 32);
        QTest::mouseClick(tiles.at(1), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        // The answer is the table's id, not its label: the second tile reads "12345" but has id
        // "2".
        QCOMPARE(*rig.answer, std::optional<QString>(QStringLiteral("2")));
    }

    void pickerGridFollowsWidth()
    {
        // Forty tables share the label "9"; labels may repeat because the ids tell the tables
        // apart.
        const QList<TransferFloorSectionView> dineIn{
            TransferFloorSectionView(QStringLiteral("Hall"), pickerTables(QStringList(40, QStringLiteral("9"))))};
        PickerRig rig([=](QWidget *c) { return TransferTablePickerDialog::show(c, {}, dineIn, QStringLiteral("T")); });
        TransferTableGrid *grid = rig.dialog->grids().first();
        // Lets the dialog's own layout give the grid a width first, so that a late first layout
        // does not undo the resize below. No events run between that resize and the checks.
        QTRY_VERIFY(grid->width() > 0);
        grid->resize(700, grid->heightForWidth(700));
        QCOMPARE(grid->columnCount(), 9);
        const QList<TransferTableTile *> tiles = grid->tiles();
        // The tenth tile starts the second row.
        QCOMPARE(tiles.at(9)->y(), 72);
        // Forty tiles in nine columns fill five rows, the last with four tiles: five heights of 64
        // and four gaps of 8 make 352.
        QCOMPARE(grid->heightForWidth(700), 5 * 64 + 4 * 8);
    }

    void pickerEmptyPlan()
    {
        PickerRig rig([](QWidget *c) { return TransferTablePickerDialog::show(c, {}, {}, QStringLiteral("T")); });
        // The empty message shows without a query too, when there are no tables at all.
        QVERIFY(rig.dialog->emptyShown());
        QVERIFY(rig.dialog->visibleTiles().isEmpty());
        rig.tapOutside();
        QVERIFY(rig.waitClosed());
        QVERIFY(!rig.answer->has_value());
    }
    // A cashier moving a bill tells an open table from a free one, and a delivery slot from a
    // table, at a glance; and reads the label on every ground.
    void pickerTileStatesLookApart()
    {
        struct Face
        {
            QString name;
            QRgb ground;
            double labelContrast;
        };
        QList<Face> faces;
        for (const bool delivery : {false, true}) {
            for (const bool open : {false, true}) {
                // Tiles are drawn on their own, without a dialog. Label and size stay the same, so
                // only the open state and the delivery flag can change the picture.
                TransferTableTile tile(PosTablePickerView(QStringLiteral("1"), QStringLiteral("88"),
                                                          QStringLiteral("Table 88"), open),
                                       delivery);
                tile.resize(64, 64);
                // RGB32 gives opaque pixels that can be compared directly. The grab may be larger
                // than 64 pixels on a scaled display, so the sampling height is scaled with it:
                // row 8 of 64, or row 16 of 128.
                const QImage image = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
                // Inside the outline, above the label.
                const QRgb ground = image.pixel(image.width() / 2, 8 * image.height() / 64);
                // The darkest ink within the outline, clear of the rounded corners.
                double best = 1;
                // Keeps the strongest contrast found, whether the ink is lighter or darker than
                // the ground. Smoothed glyph edges score lower and do not matter. `best` starts at
                // 1, the ratio of a colour to itself, so a tile without a visible label fails the
                // 4.5 check.
                for (int y = 6; y < image.height() - 6; ++y) {
                    for (int x = 6; x < image.width() - 6; ++x)
                        best = std::max(best, contrast(image.pixel(x, y), ground));
                }
                faces.append({QStringLiteral("%1 %2").arg(delivery ? "delivery" : "table", open ? "open" : "free"),
                              ground, best});
            }
        }
        for (int i = 0; i < faces.size(); ++i) {
            // Normal text needs 4.5:1 against its ground.
            QVERIFY2(faces.at(i).labelContrast >= 4.5, qPrintable(faces.at(i).name));
            // Starting at i + 1 compares each pair once, six pairs for the four faces.
            for (int j = i + 1; j < faces.size(); ++j)
                QVERIFY2(faces.at(i).ground != faces.at(j).ground,
                         qPrintable(faces.at(i).name + QStringLiteral(" looks like ") + faces.at(j).name));
        }
    }

private:
    // Relative luminance from 0 for black to 1 for white. Each channel is scaled to 0..1 and made
    // linear before weighting, since stored values are not proportional to light; the three
    // weights add up to 1.
    static double luminance(QRgb rgb)
    {
        auto channel = [](int value) {
            const double c = value / 255.0;
            // Dark values use the straight part of the curve: a channel of 10 is about 0.0392 and
            // falls there, 11 takes the power branch.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    }
    // The order of the colours does not matter, as the lighter one is always divided by the
    // darker. Results run from 1 for equal colours to 21 for black and white (1.05 / 0.05); the
    // added 0.05 also keeps black from dividing by zero.
    static double contrast(QRgb a, QRgb b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }
};

POS_TEST(TestTableOrderActionDialogs)
#include "test_table_order_action_dialogs.moc"
