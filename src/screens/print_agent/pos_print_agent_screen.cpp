#include "screens/print_agent/pos_print_agent_screen.h"

#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "screens/pos_pending_services.h"
#include "services/permissions/pos_permissions.h"
#include "services/pos_api.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_kit.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kAgentTitlePrefix = QStringLiteral("محطة الطباعة — ");
const QString kAgentRunning = QStringLiteral("محطة الطباعة تعمل");

} // namespace

PosPrintAgentScreen::PosPrintAgentScreen(std::shared_ptr<const PosRepositories> repositories, ExitQuietly exitQuietly,
                                         QWidget *parent)
    : QWidget(parent)
    , m_repositories(std::move(repositories))
    , m_exitQuietly(std::move(exitQuietly))
{
    setObjectName(QStringLiteral("printAgentScreen"));
    auto *column = new QVBoxLayout(this);
    m_title = PosKit::label(kAgentTitlePrefix + m_restaurantName, PosRoles::pageTitle, this);
    m_status = PosKit::label(QString(), PosRoles::pageSubtitle, this);
    column->addWidget(m_title);
    column->addWidget(m_status);
    column->addStretch(1);

    // A rejected token ends the agent: it cannot print for anyone any more.
    QPointer<PosPrintAgentScreen> self(this);
    m_repositories->api->setOnUnauthorized([self]() -> QCoro::Task<void> {
        if (self)
            self->end(QStringLiteral("the server rejected the session"));
        co_return;
    });
    posRunDetached(boot(), QStringLiteral("PosPrintAgentScreen: "));
}

PosPrintAgentScreen::~PosPrintAgentScreen()
{
    m_repositories->api->setOnUnauthorized({});
    PosPendingServices::stopPrintQueuePoller();
}

QCoro::Task<void> PosPrintAgentScreen::boot()
{
    QPointer<PosPrintAgentScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    std::exception_ptr failure;
    bool allowed = false;
    try {
        const PosBootstrapEntity boot = co_await repositories->useCases->commands.bootstrapApp.execute();
        if (!self)
            co_return;
        const Json &answer = boot.snapshot().snapshot();
        if (answer.contains("restaurant") && answer["restaurant"].is_object()) {
            if (const std::optional<QString> name = PosJson::textOf(answer["restaurant"].value("name", Json())))
                m_restaurantName = *name;
        }
        const PosPermissions permissions = co_await PosPermissions::load();
        if (!self)
            co_return;
        allowed = permissions.canPrintStationKitchen();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_ended)
        co_return;
    if (failure) {
        end(QStringLiteral("boot failed: ") + PosNetworkErrors::friendlyMessage(failure));
        co_return;
    }
    m_title->setText(kAgentTitlePrefix + m_restaurantName);
    if (!allowed) {
        end(QStringLiteral("this account may not print kitchen tickets"));
        co_return;
    }
    PosPendingServices::startPrintQueuePoller(repositories, true);
    if (QWidget *w = window(); w && w != this)
        w->hide();
    m_running = true;
    m_status->setText(kAgentRunning);
    emit runningChanged(true);
}

void PosPrintAgentScreen::end(const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    qInfo().noquote() << "PosPrintAgentScreen: ending the print agent:" << reason;
    PosPendingServices::stopPrintQueuePoller();
    PosPendingServices::stopRealtimeClient();
    m_running = false;
    if (m_exitQuietly)
        m_exitQuietly();
}
