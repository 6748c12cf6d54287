#include "screens/print_agent/pos_print_agent_screen.h"

#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "offline/pos_realtime_sync.h"
#include "printing/queue/pos_print_queue_poller.h"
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
            co_await self->end(QStringLiteral("the server rejected the session"));
    });
    posRunDetached(boot(), QStringLiteral("PosPrintAgentScreen: "));
}

PosPrintAgentScreen::~PosPrintAgentScreen()
{
    m_repositories->api->setOnUnauthorized({});
    PosPrintQueuePoller::instance().stop();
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
        co_await end(QStringLiteral("boot failed: ") + PosNetworkErrors::friendlyMessage(failure));
        co_return;
    }
    m_title->setText(kAgentTitlePrefix + m_restaurantName);
    if (!allowed) {
        co_await end(QStringLiteral("this account may not print kitchen tickets"));
        co_return;
    }
    PosPrintQueuePoller::instance().start(repositories, true);
    if (QWidget *w = window(); w && w != this)
        w->hide();
    m_running = true;
    m_status->setText(kAgentRunning);
    emit runningChanged(true);
}

QCoro::Task<void> PosPrintAgentScreen::end(QString reason)
{
    if (m_ended)
        co_return;
    m_ended = true;
    m_running = false;
    qInfo().noquote() << "PosPrintAgentScreen: ending the print agent:" << reason;
    const ExitQuietly exitQuietly = m_exitQuietly;
    PosPrintQueuePoller::instance().stop();
    try {
        co_await PosRealtimeSync::instance().stop();
    } catch (...) {
        // The process ends either way.
    }
    if (exitQuietly)
        exitQuietly();
}
