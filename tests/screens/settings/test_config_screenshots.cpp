/*
 * Renders settings pages to PNG files and checks their geometry. Each data row gets its own rig,
 * goes to one section or dialog, waits until loading has died down, saves the picture and only
 * then runs the checks on bounds, plain text, header position and button height. The widget
 * environment and the fake printing service are shared by all rows, so the locale is set anew in
 * each.
 */
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "platform/pos_printing_service.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QStackedWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The configuration sections (shift and taxes, print stations, categories and an open one,
// item-note presets, debt accounts, and the two dialogs) rendered in English and Arabic at a
// desktop and a small size, as PNG files in the build tree for a person to look at. Geometry only.
namespace {

// Two printers, the default one first, so the pickers show their list.
class ConfigShotPrinters : public PosPrintingService
{
public:
    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        co_return QList<PosPrinterInfo>{{QStringLiteral("Kitchen Printer"), true}, {QStringLiteral("Bar Printer"), false}};
    }
    // Both print calls finish at once without output, so nothing reaches a real printer.
    QCoro::Task<void> printPdf(QString, QByteArray, QString, PosPrintPaper) override { co_return; }
    QCoro::Task<void> sendRaw(QString, QByteArray, QString) override { co_return; }
};

QRect configShotBox(const QWidget *w, const QWidget *window)
{
    // Widgets have different parents, so their positions can be compared only after mapping to the
    // window. The widget must be a descendant of that window.
    return QRect(w->mapTo(window, QPoint()), w->size());
}

bool configShotIdle(SettingsScreenRig &rig)
{
    // Covers loading that the rig's waitIdle() does not look at: printer pickers, the print store,
    // item notes and debt accounts. A section that is not there counts as idle, and hidden pickers
    // are skipped so that they cannot hold up the picture.
    return QTest::qWaitFor([&rig] {
        auto *notes = rig.screen->section<PosItemNotePresetsSection>();
        auto *accounts = rig.screen->section<PosDebtAccountsSection>();
        for (PosPrinterPickerField *picker : rig.window->findChildren<PosPrinterPickerField *>())
            if (picker->isVisible() && picker->isLoading())
                return false;
        return !rig.screen->printStore()->loading() && !(notes && notes->isLoading())
               && !(accounts && accounts->isLoading());
    });
}

} // namespace

class TestConfigScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        // The pickers get their list from this global service, not from the rig's recording
        // printer, so it must be in place before a screen opens.
        PosPrintingService::setInstance(std::make_shared<ConfigShotPrinters>());
    }
    void cleanupTestCase()
    {
        // The global service is taken away again so that a later test class does not see these two
        // printers.
        PosPrintingService::setInstance(nullptr);
        m_env.reset();
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("section");
        // Two languages, two sizes and eight sections make 32 rows, named like
        // "en-1366x768-shiftTax".
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(700, 900)})
                for (const char *section : {"shiftTax", "printStations", "categories", "categoryOpen", "itemNotes",
                                            "debtAccounts", "addStation", "accountDialog"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), section)
                        << language << size << QString::fromLatin1(section);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, section);
        const bool arabic = language == QLatin1String("ar");
        SettingsScreenRig rig;
        // The order matters: building the rig sets Arabic, so the row's locale has to come after
        // it, and open() passes the current locale to the server client, so it has to come before
        // that.
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        rig.bindRegister(1);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        if (section == QLatin1String("shiftTax")) {
            runTask(screen->selectNav(PosSettingsNav::shiftTax));
        } else if (section == QLatin1String("printStations") || section == QLatin1String("addStation")) {
            runTask(screen->selectNav(PosSettingsNav::printStations));
            // Emptying this field shows a station with no printer chosen. The seeded data must
            // contain a "bar" station, as the result is used unchecked. The store is changed
            // directly, so the controller is told to notify afterwards.
            screen->printStore()->stationByKey(QStringLiteral("bar"))->printer->setText(QString());
            screen->controller()->notifyReports();
            if (section == QLatin1String("addStation")) {
                // The section may not be built yet when the navigation returns, so it is awaited
                // before its button is used. One open overlay then proves that the dialog came up.
                QTRY_VERIFY(screen->section<PosPrintStationsSection>());
                screen->section<PosPrintStationsSection>()->addButton()->click();
                QTRY_COMPARE(PosOverlay::openIn(screen).size(), 1);
            }
        } else if (section == QLatin1String("categories") || section == QLatin1String("categoryOpen")) {
            runTask(screen->selectNav(PosSettingsNav::categories));
            if (section == QLatin1String("categoryOpen"))
                screen->openCategory(4);
        } else if (section == QLatin1String("itemNotes")) {
            runTask(screen->selectNav(PosSettingsNav::itemNotes));
        } else {
            // This branch takes every name not matched above, now debtAccounts and accountDialog.
            // A new name in shots_data() without a branch of its own would be saved as a picture
            // of the accounts page.
            runTask(screen->selectNav(PosSettingsNav::debtAccounts));
            if (section == QLatin1String("accountDialog")) {
                // Waits for the accounts to load as well as for the section to exist, so the
                // dialog opens over a filled list.
                QTRY_VERIFY(screen->section<PosDebtAccountsSection>() && !screen->section<PosDebtAccountsSection>()->isLoading());
                screen->section<PosDebtAccountsSection>()->addButton()->click();
                QTRY_COMPARE(PosOverlay::openIn(screen).size(), 1);
            }
        }
        // The page is drawn on a later turn: wait for what it then starts, twice over.
        for (int pass = 0; pass < 2; ++pass) {
            // The pause lets drawing start its loads before the flags are read; without it they
            // could all be down simply because nothing had begun. The second pass catches work
            // that the first one set off.
            QTest::qWait(50);
            QVERIFY(rig.waitIdle());
            QVERIFY(configShotIdle(rig));
            PosScreenshots::settle();
        }
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        // The name holds all three row values, as in "config-shiftTax-en-1366x768.png", so rows do
        // not overwrite each other, while a new run replaces the old pictures.
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("config-%1-%2-%3x%4.png")
                                               .arg(section, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        // Saved before the layout checks, so a row that fails one of them still leaves its picture
        // to look at.
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        QWidget *body = screen->currentBody();
        QVERIFY(body);
        // QRect::bottom() is the last row inside the box: a header 56 pixels high at y 0 has
        // bottom 55, so a body starting at 56 passes and one at 40 fails.
        QVERIFY(configShotBox(body, window).top() >= configShotBox(screen->pageHeader(), window).bottom());
        // Every visible button can be hit with a finger.
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                QVERIFY2(button->height() >= 40, qPrintable(button->text()));
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_CONFIG_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_CONFIG_SCREENSHOT_TEST(TestConfigScreenshots)

#include "test_config_screenshots.moc"
