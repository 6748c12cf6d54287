#include "printing/print_test_support.h"
#include "receipt_layout_rig.h"
#include "settings_cups_queue.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_registry.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QPrintDialog>
#include <QtTest>

#include <memory>

// The receipt layout section's test print through the terminal's own printing service to queues of
// a private CUPS: straight to the printer with "direct", through the system dialog otherwise.
class TestReceiptLayoutPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    SettingsCupsQueue m_queue;

private slots:
    void initTestCase()
    {
        const QString missing = PrivateCups::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        loadPrintFonts();
    }
    void cleanupTestCase() { m_env.reset(); }

    void init()
    {
        const QString failure = m_queue.start(QStringLiteral("Receipts"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanup() { m_queue.stop(); }

    // "direct": the built receipt reaches the printer's listener without a dialog.
    void aDirectTestPrintReachesThePrinter()
    {
        ReceiptLayoutRig r;
        Json layout = ReceiptLayoutRig::restaurantLayout();
        layout["print_method"] = "direct";
        r.setServerLayout(layout);
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QTRY_VERIFY(s->testPrintButton()->isEnabled());
        QTest::mouseClick(s->testPrintButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 1, 20000);
        QVERIFY(m_queue.listener->documents().first().startsWith("%PDF"));
        QVERIFY(settingsSnackText(s).isEmpty());
    }

    // "dialog": the system print dialog opens; accepted, the receipt is printed.
    void aDialogTestPrintWorksOffscreen()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QTRY_VERIFY(s->testPrintButton()->isEnabled());
        QCOMPARE(s->layout().printMethod(), QStringLiteral("dialog"));
        bool chosen = false;
        const std::exception_ptr error = PrintDialogDriver::runAnswering(
            [s] { return s->testPrint(); },
            [&](QPrintDialog *dialog) { chosen = PrintDialogDriver::accept(dialog, QStringLiteral("Receipts")); });
        QVERIFY(!error);
        QVERIFY(chosen);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 1, 20000);
        QVERIFY(m_queue.listener->documents().first().startsWith("%PDF"));
    }
};

POS_TEST(TestReceiptLayoutPrinting)

#include "test_receipt_layout_printing.moc"
