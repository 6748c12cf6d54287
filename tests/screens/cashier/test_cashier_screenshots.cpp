/*
 * Walks one cashier tab through the register setup and saves a picture at four stages: setup
 * demanded, wrong owner password, setup page, failed save. Each stage starts from the state the
 * previous one left, so the order is fixed. Before a picture is taken, the test waits for the
 * expected state, lets the layout settle and checks that nothing lies outside the window. The
 * widget environment is shared by the data rows, while the rig and its window are new for each
 * row.
 */
#include "../tables/tables_screen_rig.h"
#include "app/pos_screen_wiring.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/cashier/cashier_screen.h"
#include "screens/cashier/pos_owner_password_dialog.h"
#include "screens/cashier/pos_register_setup_screen.h"
#include "screens/tables/tables_overview_screen.h"
#include "support/manual_poll_timer.h"
#include "support/read_only_file.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/widget_test_env.h"

#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The cashier tab demanding the setup, the owner password over it and the register setup page, in
// English and Arabic at 1366x768 and 480x800, as PNG files in the build tree for a person to look
// at. Geometry only: nothing sticks out of the window, the setup header's back button stands at the
// leading side. Registered by hand, under xvfb-run.
class TestCashierScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment serves all rows, so each row has to set its own language before it builds
    // any widget.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // Two languages times two sizes give four rows, named like "ar-480x800".
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }

    // Runs the whole sequence for one language and size. A failed check ends the row, so the later
    // pictures are then not written.
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const bool arabic = language == QLatin1String("ar");
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        TablesScreenRig rig;
        // With no register bound, the tab resolves to the setup panel, the first thing to be
        // photographed.
        rig.bindRegister(std::nullopt);
        // Start of the file names, for instance "cashier_ar_480x800_", to which each stage adds
        // its own ending. Language and size in the name keep the rows from overwriting each other.
        const QString stem = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("cashier_%1_%2x%3_").arg(language).arg(size.width()).arg(size.height()));

        rig.window = posTestWindow(size.width(), size.height());
        auto *column = new QVBoxLayout(rig.window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *stack = new PosPageStack(rig.window.get());
        column->addWidget(stack);
        stack->show();
        PosShellTabInputs inputs;
        inputs.repositories = rig.bundle;
        inputs.restaurantName = QStringLiteral("Velmora");
        inputs.permissions = TablesScreenRig::owner();
        TablesOverviewScreen::Options overview;
        overview.tracker = &rig.tracker;
        // A manually driven timer keeps polling from changing the page between the layout check
        // and the picture.
        overview.timerFactory = [] { return std::unique_ptr<PosPollTimer>(std::make_unique<ManualPollTimer>()); };
        overview.openers = TablesOverviewOpeners::placeholders();
        CashierScreen::Options options{PosHomeTabs::tablesOverview(overview)};
        auto *screen = new CashierScreen(inputs, options);
        stack->replace(screen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->isSetupNeeded());
        // The layout has to come to rest first, or the positions measured and the picture saved
        // could differ.
        PosScreenshots::settle();
        QVERIFY2(PosScreenshots::outside(rig.window.get()).isEmpty(), qPrintable(PosScreenshots::outside(rig.window.get()).join(u',')));
        QVERIFY(rig.window->grab().save(stem + QStringLiteral("setup_needed.png")));

        QTest::mouseClick(screen->configureButton(), Qt::LeftButton);
        PosOwnerPasswordDialog *dialog = nullptr;
        // The macro evaluates its expression again until it is true, so the search sits in a
        // lambda called on the spot and its result is kept in dialog.
        QTRY_VERIFY((dialog = [&]() -> PosOwnerPasswordDialog * {
            for (PosOverlay *overlay : PosOverlay::openIn(rig.window.get()))
                if (auto *d = overlay->findChild<PosOwnerPasswordDialog *>())
                    return d;
            return nullptr;
        }()));
        // A wrong password on purpose, so the picture shows the dialog with its error line.
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("wrong"));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        // Both conditions matter: the answer must be in, and the error must be on screen, before
        // the picture is taken.
        QTRY_VERIFY(!dialog->isBusy() && dialog->errorLabel()->isVisible());
        PosScreenshots::settle();
        QVERIFY2(PosScreenshots::outside(rig.window.get()).isEmpty(), qPrintable(PosScreenshots::outside(rig.window.get()).join(u',')));
        QVERIFY(rig.window->grab().save(stem + QStringLiteral("owner_password.png")));

        // Typing adds to what the field holds, so the wrong password has to go before the right
        // one is entered.
        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), standin::Restaurant::kOwnerPassword);
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        PosRegisterSetupScreen *page = nullptr;
        // The setup can be current while it is still loading, so the picture waits for both.
        QTRY_VERIFY((page = qobject_cast<PosRegisterSetupScreen *>(stack->current())) && !page->isLoading());
        PosScreenshots::settle();
        QVERIFY2(PosScreenshots::outside(rig.window.get()).isEmpty(), qPrintable(PosScreenshots::outside(rig.window.get()).join(u',')));
        // Measured in window coordinates, so it can be compared with half the window width: beyond
        // 240 at 480 wide for Arabic, below it for English.
        const QRect back = PosScreenshots::boxIn(page->backButton(), rig.window.get());
        if (arabic)
            QVERIFY(back.center().x() > size.width() / 2);
        else
            QVERIFY(back.center().x() < size.width() / 2);
        // Its arrow points back the way the page reads.
        const QString backGlyph = arabic ? PosIcons::arrowForward : PosIcons::arrowBack;
        // QIcon has no comparison of its own, so both icons are drawn at the same size and their
        // pixels compared.
        QCOMPARE(page->backButton()->icon().pixmap(QSize(24, 24)).toImage(),
                 PosIcons::icon(backGlyph, PosColors::darkText).pixmap(QSize(24, 24)).toImage());
        QVERIFY(rig.window->grab().save(stem + QStringLiteral("register_setup.png")));

        // A profile that refuses the save: the failure line above the save button.
        const ReadOnlyFile locked(PosPreferences::instance().filePath());
        // Some systems or users cannot have the file locked. Skipping ends just this row, and its
        // first three pictures are already saved.
        if (!locked.active())
            QSKIP(qPrintable(locked.failure()));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The lock object lives to the end of the function, so the file is still locked when the
        // save is attempted and the error appears.
        QTRY_VERIFY(!page->isSaving() && page->saveErrorText()->isVisible());
        PosScreenshots::settle();
        QVERIFY2(PosScreenshots::outside(rig.window.get()).isEmpty(), qPrintable(PosScreenshots::outside(rig.window.get()).join(u',')));
        QVERIFY(rig.window->grab().save(stem + QStringLiteral("register_setup_save_failed.png")));
    }
};

// Registered by hand above, under xvfb-run.
#define POS_CASHIER_SCREENSHOT_TEST(Class) POS_TEST(Class)
// The class has to be registered under its own name, since the moc file included below belongs to
// it.
POS_CASHIER_SCREENSHOT_TEST(TestCashierScreenshots)

#include "test_cashier_screenshots.moc"
