#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_report_section_parts.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Scrolls the page so that the widget stands near its top.
void reportShotScrollTo(QScrollArea *page, QWidget *target)
{
    PosScreenshots::settle();
    page->verticalScrollBar()->setValue(target->mapTo(page->widget(), QPoint()).y() - 40);
    PosScreenshots::settle();
}

} // namespace

// The five report sections, with a period of data and empty, in English and Arabic at 1366x768 and
// 700x900, as PNG files in the build tree for a person to look at. Geometry only: nothing sticks out
// of the window and the section's content starts at the leading side. Registered by hand, under
// xvfb-run.
class TestReportSectionsScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("nav");
        QTest::addColumn<bool>("data");
        const QList<std::pair<PosSettingsNav, const char *>> navs{{PosSettingsNav::reports, "reports"},
                                                                  {PosSettingsNav::debts, "debts"},
                                                                  {PosSettingsNav::stationSales, "stations"},
                                                                  {PosSettingsNav::kitchenVoids, "voids"},
                                                                  {PosSettingsNav::orderHistory, "history"}};
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(700, 900)})
                for (const auto &[nav, name] : navs)
                    for (bool data : {true, false})
                        QTest::addRow("%s-%dx%d-%s-%s", qPrintable(language), size.width(), size.height(), name,
                                      data ? "data" : "empty")
                            << language << size << int(nav) << data;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, nav);
        QFETCH(bool, data);
        const bool arabic = language == QLatin1String("ar");
        SettingsScreenRig rig;
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        if (data)
            rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 120);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        screen->onReportsRangeMode();
        screen->onRangeFromChanged(QDate(2025, 6, 1));
        screen->onRangeToChanged(QDate(2025, 6, 15));
        runTask(screen->loadRangeReport());
        const PosSettingsNav section = PosSettingsNav(nav);
        runTask(screen->selectNav(section));
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(screen->currentBody());
        QString name;
        if (section == PosSettingsNav::reports) {
            name = QStringLiteral("reports");
            auto *reports = screen->section<PosReportsSection>();
            PosReportInvoicesBlock *block = reports->invoicesBlock();
            if (data) {
                QTRY_VERIFY(!block->invoices().isEmpty());
                block->toggle(block->invoices().at(1).orderId);
                QTRY_VERIFY(block->hasCachedDetail(block->invoices().at(1).orderId));
                block->rowsView()->finishAnimations();
                // Show the invoices with the open row.
                PosScreenshots::settle();
                reportShotScrollTo(reports->scrollPage(), block->detailPanel());
            }
        } else if (section == PosSettingsNav::debts) {
            name = QStringLiteral("debts");
            QTRY_VERIFY(screen->section<PosDebtsSection>());
            auto *debts = screen->section<PosDebtsSection>();
            if (data)
                QTRY_VERIFY(!debts->cards().isEmpty());
            if (data) {
                static_cast<ReportFoldCard *>(debts->cards().first())->setOpen(true);
                PosScreenshots::settle();
                reportShotScrollTo(debts->scrollPage(), debts->cards().first());
            }
        } else if (section == PosSettingsNav::stationSales) {
            name = QStringLiteral("stations");
            QTRY_VERIFY(screen->section<PosStationSalesSection>());
            auto *sales = screen->section<PosStationSalesSection>();
            if (data)
                QTRY_VERIFY(!sales->cards().isEmpty());
            if (data) {
                PosScreenshots::settle();
                reportShotScrollTo(sales->scrollPage(), sales->cards().first());
            }
        } else if (section == PosSettingsNav::kitchenVoids) {
            name = QStringLiteral("voids");
            QTRY_VERIFY(screen->section<PosKitchenVoidsSection>());
            auto *voids = screen->section<PosKitchenVoidsSection>();
            if (data)
                QTRY_VERIFY(!voids->cards().isEmpty());
            if (data) {
                PosScreenshots::settle();
                reportShotScrollTo(voids->scrollPage(), voids->cards().first());
            }
        } else {
            name = QStringLiteral("history");
            QTRY_VERIFY(screen->section<PosAppOrdersHistorySection>());
            PosAppOrdersHistorySection *history = screen->section<PosAppOrdersHistorySection>();
            QTRY_VERIFY(!history->isLoading());
            if (data) {
                PosScreenshots::settle();
                history->scrollArea()->verticalScrollBar()->setValue(history->summaryBlock()->y());
            }
        }
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("report-%1-%2-%3-%4x%5.png")
                                               .arg(name, data ? QStringLiteral("data") : QStringLiteral("empty"), language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        QWidget *body = screen->currentBody();
        QVERIFY(body);
        QCOMPARE(body->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

#ifndef POS_SETTINGS_SCREENSHOT_TEST
#define POS_SETTINGS_SCREENSHOT_TEST(Class) POS_TEST(Class)
#endif
POS_SETTINGS_SCREENSHOT_TEST(TestReportSectionsScreenshots)

#include "test_report_sections_screenshots.moc"
