#include "printing/print_test_support.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "settings_cups_queue.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_registry.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QPrintDialog>
#include <QtTest>

#include <memory>

// The screen's daily report through the terminal's own printing service and the system print
// dialog, to a queue of a private CUPS: printed and confirmed when the dialog is accepted; nothing
// printed, no error and no confirmation when it is cancelled.
class TestSettingsPrinting : public QObject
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
        const QString failure = m_queue.start(QStringLiteral("Reports"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanup() { m_queue.stop(); }

    void dailyReportThroughTheDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void dailyReportThroughTheDialog()
    {
        QFETCH(bool, accept);
        SettingsScreenRig rig;
        rig.useSystemPrinter = true;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        bool chosen = !accept;
        const std::exception_ptr error = PrintDialogDriver::runAnswering(
            [screen] { return screen->printDailyReport(); },
            [&](QPrintDialog *dialog) {
                if (accept)
                    chosen = PrintDialogDriver::accept(dialog, QStringLiteral("Reports"));
                else
                    PrintDialogDriver::cancel(dialog);
            });
        QVERIFY(!error);
        QVERIFY(chosen);
        QVERIFY(!screen->controller()->saving());
        // Printed: "sent to printer". Cancelled: no failure and no claim that it was sent.
        PosSnackBar *bar = PosSnackBar::current(screen);
        if (accept)
            QVERIFY(bar && bar->kind() == PosSnackBar::Kind::message && bar->text() == QStringLiteral("Report sent to printer"));
        else
            QVERIFY2(!bar, qPrintable(bar ? bar->text() : QString()));
        if (accept) {
            QTRY_COMPARE_WITH_TIMEOUT(m_queue.listener->documents().size(), 1, 20000);
            QVERIFY(m_queue.listener->documents().first().startsWith("%PDF"));
        } else {
            QVERIFY(m_queue.cups->jobs().isEmpty());
        }
    }
};

POS_TEST(TestSettingsPrinting)

#include "test_settings_printing.moc"
