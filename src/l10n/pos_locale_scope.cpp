/*
 * Links a page tree to a locale controller through an object placed among a page's children.
 * Lookups climb from a page through its parents to the nearest scope, and from there reach the
 * controller and its translator. A language change arrives as a signal and is passed on to the
 * stored callback.
 */
#include "l10n/pos_locale_scope.h"

#include "l10n/pos_locale_controller.h"

#include <stdexcept>

PosLocaleScope::PosLocaleScope(QObject *owner, Retranslate retranslate)
    : PosLocaleScope(PosLocaleController::instance(), owner, std::move(retranslate))
{
}

PosLocaleScope::PosLocaleScope(PosLocaleController &controller, QObject *owner, Retranslate retranslate)
    : QObject(owner)
    , m_controller(&controller)
    , m_retranslate(std::move(retranslate))
{
    // Connecting does not run the callback, so the first texts have to be set by other means.
    connect(&controller, &PosLocaleController::localeChanged, this, &PosLocaleScope::onLocaleChanged);
}

PosLocaleController &PosLocaleScope::controller() const
{
    // The QPointer reads null once the controller is destroyed, so a scope that outlives it throws
    // here instead of using freed memory.
    if (!m_controller)
        throw std::logic_error("PosLocaleScope: its controller is gone");
    return *m_controller;
}

const PosL10n &PosLocaleScope::l10n() const
{
    return controller().l10n();
}

void PosLocaleScope::onLocaleChanged()
{
    if (m_retranslate && m_controller)
        m_retranslate(m_controller->l10n());
}

PosLocaleScope *PosLocaleScope::find(const QObject *page)
{
    // The page itself is checked first; a null page skips the loop and yields no scope.
    for (const QObject *o = page; o; o = o->parent()) {
        // Only direct children: a scope further down belongs to another page.
        if (auto *scope = o->findChild<PosLocaleScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

const PosL10n &PosLocaleScope::of(const QObject *page)
{
    return controllerOf(page).l10n();
}

PosLocaleController &PosLocaleScope::controllerOf(const QObject *page)
{
    PosLocaleScope *scope = find(page);
    if (!scope)
        throw std::logic_error("PosLocaleScope.of called without a scope above the page");
    return scope->controller();
}

#include "moc_pos_locale_scope.cpp"
