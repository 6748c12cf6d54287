#include "screens/shell/pos_shell_screen.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/sign_in/login_screen.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "widgets/pos_shell_page_header.h"

#include <QPointer>
#include <QVBoxLayout>

PosShellScreen::PosShellScreen(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                               PosPermissions permissions, QWidget *parent)
    : QWidget(parent)
    , m_repositories(std::move(repositories))
    , m_restaurantName(std::move(restaurantName))
    , m_permissions(std::move(permissions))
{
    setObjectName(QStringLiteral("shellScreen"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, PosColors::pageBackground);
    setPalette(page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new PosShellPageHeader(QStringLiteral("app.title"), m_permissions, m_restaurantName, this);
    column->addWidget(m_header);
    column->addStretch(1);
    connect(m_header, &PosShellPageHeader::logoutRequested, this,
            [this] { posRunDetached(signOut(), QStringLiteral("PosShellScreen: ")); });

    QPointer<PosShellScreen> self(this);
    m_repositories->api->setOnUnauthorized([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->onSessionExpired();
    });
}

PosShellScreen::~PosShellScreen()
{
    m_repositories->api->setOnUnauthorized({});
}

QCoro::Task<void> PosShellScreen::forgetSession()
{
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    PosPrintQueuePoller::instance().stop();
    co_await repositories->cacheInvalidation.onLogout();
    if (!self)
        co_return;
    co_await PosPermissions::clear();
}

QCoro::Task<void> PosShellScreen::onSessionExpired()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<PosShellScreen> self(this);
    co_await forgetSession();
    if (!self)
        co_return;
    showLogin();
}

QCoro::Task<void> PosShellScreen::signOut()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // The sign-out's own answer is no session expiry.
    repositories->api->setOnUnauthorized({});
    // Never fails: the token and the stored rights are forgotten whatever the server answered.
    co_await repositories->useCases->commands.logout.execute();
    if (!self)
        co_return;
    co_await forgetSession();
    if (!self)
        co_return;
    showLogin();
}

void PosShellScreen::showLogin()
{
    if (!PosPageRoute::isShown(this))
        return;
    PosPageRoute::pushAndClear(this, new LoginScreen(PosLocaleController::instance()));
}
