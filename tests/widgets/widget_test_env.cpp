/*
 * Sets up the process-wide locale, theme and layout direction for a widget test, and opens windows
 * that are exposed and active. The old controller is dropped before a new one is loaded, and the
 * direction is tied to the new one last.
 */
#include "widget_test_env.h"

#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "theme/pos_theme.h"
#include "widgets/pos_app_direction.h"

#include <QApplication>
#include <QTest>

WidgetTestEnv::WidgetTestEnv(PosLocale locale)
{
    PosLocaleController::resetForTesting();
    PosLocaleController *controller = runTask(PosLocaleController::load());
    runTask(controller->setLocale(locale));
    buildPosTheme(1.0).applyTo(*qApp);
    posFollowLocaleDirection(*controller);
}

WidgetTestEnv::~WidgetTestEnv()
{
    PosLocaleController::resetForTesting();
    // The application outlives this object, so a right-to-left direction would otherwise carry
    // over.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

PosLocaleController &WidgetTestEnv::controller()
{
    return PosLocaleController::instance();
}

void WidgetTestEnv::setLocale(PosLocale locale)
{
    runTask(controller().setLocale(locale));
}

bool posShowActive(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

std::unique_ptr<QWidget> posTestWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    // Only a warning: the caller gets the window either way.
    if (!posShowActive(window.get()))
        qWarning("posTestWindow: the window did not become active");
    return window;
}
