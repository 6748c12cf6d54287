#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/pos_shift_tax_section.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "support/visual_text.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The screen rendered in English and Arabic at a desktop size (sidebar) and a small one (chip
// bar), on its reports and its shift-and-tax section, as PNG files in the build tree for a person
// to look at. Geometry only: nothing sticks out of the window, the navigation stands at the
// leading side, the two ends of the header swap in Arabic. Registered by hand, under xvfb-run.

class TestSettingsScreenshots : public QObject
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
        QTest::addColumn<QString>("section");
        // Scrolled down to the tax cards.
        QTest::addColumn<bool>("taxCards");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(700, 900)})
                for (const QString &section : {QStringLiteral("reports"), QStringLiteral("shiftTax")})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), qPrintable(section))
                        << language << size << section << false;
        // The tax cards at the terminals' own sizes, with the service tax's empty label showing its hint.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1024, 768), QSize(800, 600)})
                QTest::addRow("%s-%dx%d-taxes", qPrintable(language), size.width(), size.height())
                    << language << size << QStringLiteral("shiftTax") << true;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, section);
        QFETCH(bool, taxCards);
        const bool arabic = language == QLatin1String("ar");
        SettingsScreenRig rig;
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        rig.f.restaurant.setRegisters({{1, QStringLiteral("الكاشير الرئيسي"), QStringLiteral("R1"), 1},
                                       {2, QStringLiteral("Terrace bar till"), QStringLiteral("R2"), 2},
                                       {3, QString(), QStringLiteral("R3"), 3}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        if (section == QLatin1String("reports")) {
            screen->onReportsRangeMode();
        } else {
            runTask(screen->selectNav(PosSettingsNav::shiftTax));
        }
        QVERIFY(rig.waitIdle());
        if (taxCards) {
            PosShiftTaxSection *form = nullptr;
            QTRY_VERIFY((form = screen->section<PosShiftTaxSection>()));
            QWidget *card = form->taxCard(false);
            auto *scroll = form->findChild<QScrollArea *>();
            QVERIFY(card && scroll);
            PosScreenshots::settle();
            scroll->ensureWidgetVisible(card, 0, 0);
        }
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("settings-%1-%2-%3x%4.png")
                                               .arg(taxCards ? QStringLiteral("taxes") : section, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        QCOMPARE(screen->isNarrow(), size.width() < 760);
        // The navigation at the leading side: left in English, right in Arabic.
        QWidget *nav = screen->isNarrow() ? screen->compactBar() : screen->sidebar();
        const QRect navBox = PosScreenshots::boxIn(nav, window);
        if (!screen->isNarrow())
            QVERIFY(arabic ? navBox.right() == window->width() - 1 : navBox.left() == 0);
        // The back button before the title, the language button after it.
        const QRect back = PosScreenshots::boxIn(screen->backButton(), window);
        const QRect lang = PosScreenshots::boxIn(screen->languageButton(), window);
        QVERIFY(arabic ? back.left() > lang.left() : back.left() < lang.left());
        QVERIFY(back.width() >= 44 && back.height() >= 44);
        QVERIFY(screen->pageHeader()->isVisible());
        // Every button is as wide as its caption asks, unless a cap says otherwise (long register names).
        for (PosStyledButton *button : window->findChildren<PosStyledButton *>()) {
            if (button->isVisible() && !button->text().isEmpty() && button->maximumWidth() >= button->sizeHint().width())
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
        // Dates keep their own order inside the period line of either direction.
        if (auto *reports = screen->section<PosReportsSection>()) {
            const QString period = reports->filterBar()->periodLabelView()->text();
            const QString shown =
                PosTestVisual::visualOrder(period, arabic ? Qt::RightToLeft : Qt::LeftToRight);
            QVERIFY2(shown.contains(QStringLiteral("01-06-2025")) && shown.contains(QStringLiteral("15-06-2025")),
                     qPrintable(shown));
        }
        // The section's content starts below the header.
        QWidget *body = screen->currentBody();
        QVERIFY(body);
        QVERIFY(PosScreenshots::boxIn(body, window).top() >= PosScreenshots::boxIn(screen->pageHeader(), window).bottom());
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_SETTINGS_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SETTINGS_SCREENSHOT_TEST(TestSettingsScreenshots)

#include "test_settings_screenshots.moc"
