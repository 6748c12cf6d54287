/*
 * Keeps the process's one current interface language together with its translator. load() builds
 * the controller from the saved preference and has to run before instance(), which throws
 * otherwise, while posL10n() can be called at either time. A change of language goes through
 * setLocale(), which also updates the API client and signals listeners.
 */
#include "l10n/pos_locale_controller.h"

#include "core/pos_api_client.h"
#include "platform/pos_preferences.h"

#include <memory>
#include <stdexcept>

namespace {
std::unique_ptr<PosLocaleController> g_controller;
} // namespace

PosLocaleController::PosLocaleController(PosLocale locale)
    : m_locale(locale)
    , m_l10n(locale)
{
}

QCoro::Task<PosLocaleController *> PosLocaleController::load()
{
    // A repeated load returns the existing controller without reading the preference again.
    if (g_controller)
        co_return g_controller.get();
    const PosLocale locale = PosLocales::fromCode(PosPreferences::instance().getString(preferenceKey));
    g_controller.reset(new PosLocaleController(locale));
    PosApiClient::setUiLang(PosLocales::code(locale));
    co_return g_controller.get();
}

PosLocaleController &PosLocaleController::instance()
{
    if (!g_controller)
        throw std::logic_error("PosLocaleController not initialized");
    return *g_controller;
}

bool PosLocaleController::isLoaded()
{
    return bool(g_controller);
}

void PosLocaleController::resetForTesting()
{
    g_controller.reset();
}

Qt::LayoutDirection PosLocaleController::textDirection() const
{
    return PosLocales::textDirection(m_locale);
}

QCoro::Task<void> PosLocaleController::setLocale(PosLocale locale)
{
    // Choosing the current language again emits no signal and writes nothing.
    if (locale == m_locale)
        co_return;
    // Language, translator and API client are switched before the signal, so a directly connected
    // slot already works with the new language.
    m_locale = locale;
    m_l10n = PosL10n(locale);
    PosApiClient::setUiLang(PosLocales::code(locale));
    // Listeners rebuild first; the preference is written after them.
    emit localeChanged(locale);
    PosPreferences::instance().setString(preferenceKey, PosLocales::code(locale));
}

// Until load() has created the controller, texts come in Arabic instead of instance() throwing.
const PosL10n &posL10n()
{
    static const PosL10n arabic(PosLocale::ar);
    return PosLocaleController::isLoaded() ? PosLocaleController::instance().l10n() : arabic;
}

#include "moc_pos_locale_controller.cpp"
