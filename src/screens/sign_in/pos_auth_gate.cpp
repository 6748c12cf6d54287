/*
 * Puts a progress ring on a stacked layout and starts load() detached, which reads the stored
 * binding and then lays one page over the ring: login with a binding, activation without.
 * content() stays null and isLoading() true until that point; loaded() is emitted last, when both
 * are settled.
 */
#include "screens/sign_in/pos_auth_gate.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pos_device_activation_screen.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_progress_ring.h"

#include <QStackedLayout>
#include <QVBoxLayout>

PosAuthGate::PosAuthGate(PosLocaleController &localeController, QWidget *parent)
    : QWidget(parent)
    , m_controller(&localeController)
{
    setObjectName(QStringLiteral("authGate"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::pageGround);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(PosPadding::none);
    auto *waiting = new QWidget(this);
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3, waiting), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    posRunDetached(load(), QStringLiteral("PosAuthGate: "));
}

QCoro::Task<void> PosAuthGate::load()
{
    QPointer<PosAuthGate> self(this);
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    // The gate can be destroyed or replaced while the binding is read, so self is tested first,
    // before this is used again. When the gate is no longer shown or the locale controller is
    // gone, no page is built and loaded() is not emitted.
    if (!self || !PosPageRoute::isShown(this) || !m_controller)
        co_return;
    m_binding = binding;
    m_loading = false;
    if (m_binding)
        m_content = new LoginScreen(*m_controller, this);
    else
        m_content = new PosDeviceActivationScreen(*m_controller, false, std::nullopt, this);
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_content);
    emit loaded();
}

#include "moc_pos_auth_gate.cpp"
