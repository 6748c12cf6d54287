/*
 * A tap starts choose() detached; it waits for the language picker and then sets the chosen locale
 * on a controller. Button and controller may both be destroyed while the picker is open, so each
 * is held through a QPointer and checked when the picker returns. The tooltip follows the language
 * through PosKit::onLanguage.
 */
#include "widgets/pos_language_button.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_picker_dialog.h"

#include <QPointer>

PosLanguageButton::PosLanguageButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("languageButton"));
    setPosRole(this, PosRoles::iconButton);
    setIcon(PosIcons::icon(PosIcons::language, posRoleColor(PosColorRole::accent)));
    setIconSize(QSize(PosSize::languageIcon, PosSize::languageIcon));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { setToolTip(l10n.t(QStringLiteral("lang.choose"))); });
    connect(this, &QToolButton::clicked, this,
            [this] { posRunDetached(choose(), QStringLiteral("PosLanguageButton: ")); });
}

PosLocaleController &PosLanguageButton::nearestController() const
{
    // Starts at the parent, above the scope that the tooltip's onLanguage keeps beneath the
    // button.
    if (PosLocaleScope *scope = PosLocaleScope::find(parentWidget()))
        return scope->controller();
    return PosLocaleController::instance();
}

QCoro::Task<void> PosLanguageButton::choose()
{
    QPointer<PosLanguageButton> self(this);
    QPointer<PosLocaleController> controller(&nearestController());
    const std::optional<PosLocale> chosen = co_await PosLanguagePickerDialog::pick(this, controller->locale());
    // The pointer tests come first, because isVisible() needs a living button.
    if (!self || !controller || !chosen || !self->isVisible())
        co_return;
    co_await controller->setLocale(*chosen);
    if (!self)
        co_return;
}

#include "moc_pos_language_button.cpp"
