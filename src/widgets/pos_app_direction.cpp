/*
 * Keeps one live link from a locale controller's change signal to the application's layout
 * direction.
 */
#include "widgets/pos_app_direction.h"

#include "l10n/pos_locale_controller.h"

#include <QApplication>
#include <QPointer>

void posFollowLocaleDirection(PosLocaleController &controller)
{
    // Falls back to null when its controller is destroyed, so a controller created later is
    // connected afresh.
    static QPointer<PosLocaleController> followed;
    QApplication::setLayoutDirection(controller.textDirection());
    if (followed == &controller)
        return;
    if (followed)
        QObject::disconnect(followed, &PosLocaleController::localeChanged, qApp, nullptr);
    followed = &controller;
    QObject::connect(&controller, &PosLocaleController::localeChanged, qApp,
                     [](PosLocale locale) { QApplication::setLayoutDirection(PosLocales::textDirection(locale)); });
}
