// The bill printed at the table to a raw queue of a private CUPS: the receipt the stand-in composes
// for the chosen lines reaches the queue as a PDF; a stopped scheduler shows its failure.
#include "../settings/settings_cups_queue.h"
#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "offline/entity_sync_scope.h"
#include "offline/optimistic_sync_state.h"
#include "printing/print_cups_support.h"
#include "devices/pos_table_flow_devices.h"
#include "screens/table_order/receipt_print_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QPrintDialog>
#include <QtTest>

namespace {

// Milliseconds allowed for a job to pass through the scheduler to the listener, or to fail. The
// checks using it poll and go on as soon as their condition holds.
constexpr int kTableReceiptSpoolMs = 20000;

// The flow's devices recorded; the receipt printed for real, by the program's own devices.
class TableOrderPrintingSeams : public RecordingFlowServices
{
public:
    QCoro::Task<bool> printReceiptSnapshot(JsonSnapshot receipt) override
    {
        // The copy is kept before the next line moves the receipt away, which may leave it empty.
        receipts.append(receipt);
        QCoro::Task<bool> print = PosTableFlowDevices().printReceiptSnapshot(std::move(receipt));
        co_return co_await std::move(print);
    }
};

// Looks a message up by its key, so the checks follow the current language and do not repeat its
// wording.
QString tablePrintText(const QString &key)
{
    return posL10n().t(key);
}

} // namespace

class TestTableOrderReceiptPrinting : public QObject
{
    Q_OBJECT

    WidgetTestEnv m_env;
    SettingsCupsQueue m_queue;

    // Opens the print dialog, chooses the language and currency and confirms.
    static bool printChoosing(TableOrderScreenRig &rig, const QString &lang, const QString &currency)
    {
        // The print dialog may appear only some time after the action, so it is awaited by its
        // object name. False tells the caller that the dialog, the language or the currency was
        // not found, and then nothing has been confirmed.
        rig.screen->runAction(TableOrderToolbarAction::print);
        if (!QTest::qWaitFor([&rig] { return rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint")); }, 10000))
            return false;
        auto *dialog = rig.find<ReceiptPrintDialog>(QStringLiteral("receiptPrint"));
        // Chips and tiles are found by a prefix and the value sent to the server, such as lang_ar
        // and currency_both_eur.
        auto *chip = rig.find<QWidget>(QStringLiteral("lang_") + lang);
        auto *tile = rig.find<QWidget>(QStringLiteral("currency_") + currency);
        if (!chip || !tile)
            return false;
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        return true;
    }

private slots:
    void initTestCase()
    {
        // An empty text means that printing can be tried. Otherwise the text becomes the skip
        // message, and a skip at this point leaves out all tests of the class.
        const QString missing = readyForCupsPrinting();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void init()
    {
        // The queue is started anew for each test and data row, so the counts of documents begin
        // at zero. start() answers with the reason of a failure, or with an empty text.
        const QString failure = m_queue.start(QStringLiteral("Counter"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { m_queue.stop(); }

    // Prints three times from one screen: twice with success, in different languages and
    // currencies, and once with the scheduler stopped. The chosen lines stay the same; the
    // document count goes 1, 2 and then stays at 2.
    void chosenLinesPrintHereAndAStoppedSchedulerFails()
    {
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(4);
        standin::Json layout = rig.f.restaurant.settings()["receipt_layout"];
        layout["print_method"] = "direct";
        rig.f.restaurant.updateSettings(standin::Json{{"pos_receipt_layout", layout}});
        // Has to be set before open(), so that the screen is opened with these services in place.
        rig.f.services = std::make_shared<TableOrderPrintingSeams>();
        TableOrderScreen *screen = rig.open();
        QList<qint64> ids;
        for (const auto &line : screen->controller()->orderState().state()->lines())
            ids << line.id();
        QVERIFY(ids.size() >= 4);
        screen->flow()->cart()->togglePartialPrintMode();
        // The lines are picked out of their order on purpose, because the request must list them
        // as they were chosen. With ids 11, 12, 13 and 14 the choice is 14, 11, 13 and line_ids
        // has to read 14,11,13.
        const QList<qint64> chosen{ids[3], ids[0], ids[2]};
        for (qint64 id : chosen)
            screen->flow()->cart()->togglePrintLine(id, true);
        // Drops the requests made so far, so that the single receipt fetch checked below belongs
        // to the first print.
        rig.forgetRequests();

        QVERIFY(printChoosing(rig, QStringLiteral("ar"), QStringLiteral("both_eur")));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 1, kTableReceiptSpoolMs);
        QVERIFY(m_queue.listener->documents().first().startsWith("%PDF"));
        // For a person to look at: the three chosen lines in Arabic, in dinars with euros.
        QVERIFY(!PdfProbe::renderPng(m_queue.listener->documents().first(), QStringLiteral("table-partial-receipt-ar")).isEmpty());
        // The message and the end of the busy state may come later than the document, so both are
        // awaited as well.
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), tablePrintText(QStringLiteral("order.partialPrinted")), 10000);
        QTRY_VERIFY(!screen->controller()->busy());
        const QList<standin::Request> fetches = rig.receiptFetches();
        QCOMPARE(fetches.size(), 1);
        QStringList sent;
        for (qint64 id : chosen)
            sent << QString::number(id);
        QCOMPARE(fetches[0].queryValue(QStringLiteral("line_ids")), sent.join(QLatin1Char(',')));
        QCOMPARE(fetches[0].queryValue(QStringLiteral("lang")), QStringLiteral("ar"));
        QCOMPARE(fetches[0].queryValue(QStringLiteral("settle_currency")), QStringLiteral("both_eur"));
        // The state of a print job is kept under a scope made from the order's id. The same scope
        // is read again after the failed print.
        const QString scope = EntitySyncScope::printJob(QStringLiteral("receipt:%1").arg(orderId));
        QVERIFY(!rig.f.syncState.statusOf(scope)); // synced

        // Again in English, in dinars with dollars.
        QVERIFY(printChoosing(rig, QStringLiteral("en"), QStringLiteral("both")));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 2, kTableReceiptSpoolMs);
        QVERIFY(!PdfProbe::renderPng(m_queue.listener->documents().last(), QStringLiteral("table-partial-receipt-en")).isEmpty());
        QTRY_VERIFY(!screen->controller()->busy());
        QCOMPARE(rig.receiptFetches().last().queryValue(QStringLiteral("lang")), QStringLiteral("en"));

        // The scheduler gone while the printer list is still fresh: the job cannot be handed over.
        m_queue.cups->stop();
        QVERIFY(printChoosing(rig, QStringLiteral("en"), QStringLiteral("IQD")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.syncState.statusOf(scope) == PosSyncStatus::failed, kTableReceiptSpoolMs);
        QTRY_VERIFY(!screen->controller()->busy());
        QVERIFY2(rig.snackText().contains(QStringLiteral("cannot be reached")), qPrintable(rig.snackText()));
        // Still the two earlier documents: the failed job brought none to the listener. The checks
        // after it show that the screen is still there and the order has kept its lines.
        QCOMPARE(m_queue.listener->documents().size(), 2);
        QVERIFY(rig.screen);
        QVERIFY(screen->controller()->orderHasLines());
    }

    // The bill through the system print dialog (the stand-in's layout): a cancelled dialog printed
    // nothing and says nothing, whole or partial; an accepted one says the receipt was sent.
    void theDialogsAnswerDecidesTheMessage_data()
    {
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("accept");
        QTest::newRow("whole, cancelled") << false << false;
        QTest::newRow("partial, cancelled") << true << false;
        QTest::newRow("whole, printed") << false << true;
        QTest::newRow("partial, printed") << true << true;
    }

    void theDialogsAnswerDecidesTheMessage()
    {
        QFETCH(bool, partial);
        QFETCH(bool, accept);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        QCOMPARE(QString::fromStdString(rig.f.restaurant.settings()["receipt_layout"].value("print_method", std::string())),
                 QStringLiteral("dialog"));
        rig.f.services = std::make_shared<TableOrderPrintingSeams>();
        TableOrderScreen *screen = rig.open();
        if (partial) {
            screen->flow()->cart()->togglePartialPrintMode();
            // Only the first of the seeded lines is chosen, which makes the print a partial one.
            screen->flow()->cart()->togglePrintLine(screen->controller()->orderState().state()->lines().first().id(), true);
        }
        QVERIFY(printChoosing(rig, QStringLiteral("en"), QStringLiteral("IQD")));
        QPrintDialog *dialog = PrintDialogDriver::waitForDialog();
        QVERIFY(dialog);
        if (accept)
            QVERIFY(PrintDialogDriver::accept(dialog, QStringLiteral("Counter")));
        else
            PrintDialogDriver::cancel(dialog);
        // The screen must have finished before its message is judged. On a cancelled dialog
        // especially, an empty message read too early would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->controller()->busy(), kTableReceiptSpoolMs);
        if (accept) {
            QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 1, kTableReceiptSpoolMs);
            // The message tells a partial print from a whole one, so the expected key depends on
            // the row.
            QCOMPARE(rig.snackText(), tablePrintText(partial ? QStringLiteral("order.partialPrinted")
                                                             : QStringLiteral("order.receiptSent")));
        } else {
            QCOMPARE(rig.snackText(), QString());
            QVERIFY(m_queue.listener->documents().isEmpty());
        }
        // The receipt is fetched once whatever the answer was: cancelling saves no request and
        // printing does not fetch it again.
        QCOMPARE(rig.receiptFetches().size(), 1);
    }
};

POS_TEST(TestTableOrderReceiptPrinting)
#include "test_table_order_receipt_printing.moc"
