#include "l10n/pos_locale_controller.h"
#include "screens/settings/shift_time_picker_dialog.h"
#include "support/test_registry.h"
#include "widgets/kit_shot_scenes.h"

#include <QtTest>

// The shift-time picker on the overlay, shot alone in a bare window the way the kit's dialogs are.
// Registered by hand in CMakeLists.txt, to run under xvfb-run.
namespace {

ShotScene shotShiftTime(QWidget *window, ShotSize)
{
    QWidget *page = shotColumn(window);
    auto *picker = new ShiftTimePickerDialog(QStringLiteral("20:30"),
                                             PosLocaleController::instance().l10n().t(QStringLiteral("common.confirm")));
    picker->openOver(page);
    return shotPairs({{static_cast<QWidget *>(picker->findChild<QWidget *>(QStringLiteral("hour"))),
                       picker->findChild<QWidget *>(QStringLiteral("minute"))}});
}

} // namespace

class TestShiftTimeScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void render_data() { PosShotScenes::addRows({{QStringLiteral("shift_time"), shotShiftTime}}); }
    void render() { PosShotScenes::render(); }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_SHIFT_TIME_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SHIFT_TIME_SCREENSHOT_TEST(TestShiftTimeScreenshots)

#include "test_shift_time_screenshots.moc"
