#include "screens/shell/pos_shell_print_station.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/queue/pos_unprinted_tickets.h"
#include "screens/shell/pos_unprinted_tickets_banner.h"
#include "services/pos_api.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_snack_bar.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace {

const QString kStationLog = QStringLiteral("PosShellScreen: ");

// Ends the awaited task's wait: runs it to its end, whatever happens, then settles the outcome.
QCoro::Task<void> shellSettleAfter(QCoro::Task<void> task, QPointer<PosAwaitedOutcome> outcome,
                                   std::shared_ptr<bool> done)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << kStationLog + QStringLiteral("starting the print agent failed:") << e.what();
    } catch (...) {
        qWarning().noquote() << kStationLog + QStringLiteral("starting the print agent failed");
    }
    *done = true;
    if (outcome)
        emit outcome->settled();
}

// Waits for the task at most `boundMs`; the task runs on when the bound is reached first.
QCoro::Task<void> shellAwaitBounded(QCoro::Task<void> task, int boundMs)
{
    auto outcome = std::make_unique<PosAwaitedOutcome>();
    auto done = std::make_shared<bool>(false);
    posRunDetached(shellSettleAfter(std::move(task), QPointer<PosAwaitedOutcome>(outcome.get()), done), kStationLog);
    if (*done)
        co_return;
    QTimer::singleShot(std::max(0, boundMs), outcome.get(), [sink = outcome.get()] { emit sink->settled(); });
    co_await qCoro(outcome.get(), &PosAwaitedOutcome::settled);
}

} // namespace

PosShellPrintStation::PosShellPrintStation(std::shared_ptr<const PosRepositories> repositories, bool active,
                                           PosUnprintedTicketsBanner *banner, QWidget *messageHost,
                                           Options options, QObject *parent)
    : QObject(parent)
    , m_repositories(std::move(repositories))
    , m_active(active)
    , m_banner(banner)
    , m_messageHost(messageHost)
    , m_options(std::move(options))
{
}

void PosShellPrintStation::watchUnprintedTickets()
{
    if (!m_active || m_unprinted)
        return;
    PosPrintJobStore &store = m_options.printJobs ? *m_options.printJobs : PosPrintJobStore::instance();
    m_unprinted = new PosUnprintedTickets(store, {}, this);
    connect(m_unprinted, &PosUnprintedTickets::changed, this, [this] {
        if (m_banner)
            m_banner->showState(m_unprinted->tickets());
    });
    PosPrintQueuePoller &poller = PosPrintQueuePoller::instance();
    m_unprinted->follow(poller);
    connect(&poller, &PosPrintQueuePoller::ticketFailed, this, &PosShellPrintStation::onTicketFailed);
    // Tickets the print agent could not print before this window opened are on the sign at once.
    posRunDetached(m_unprinted->refresh(), kStationLog);
}

void PosShellPrintStation::start()
{
    if (m_active) {
        PosPrintQueuePoller::instance().start(m_repositories, false);
        posRunDetached(ensurePrintAgentRunning(), kStationLog);
    } else {
        PosPrintQueuePoller::instance().stop();
    }
}

void PosShellPrintStation::stop()
{
    PosPrintQueuePoller::instance().stop();
}

void PosShellPrintStation::onTicketFailed(const PosUnprintedTicket &ticket)
{
    if (!m_messageHost)
        return;
    const PosL10n &l10n = posL10n();
    // Which ticket first (station and table), then what became of it.
    const QString text = PosUnprintedTicketsBanner::ticketText(l10n, ticket) + QLatin1Char('\n')
        + l10n.t(ticket.isVoid ? QStringLiteral("printQueue.voidTicketFailed") : QStringLiteral("printQueue.ticketFailed"));
    // Over whatever page the window shows now: the table's screen the order was sent from, most
    // often. Longer than a confirmation: the shell's sign is not in sight there.
    PosSnackBar::showFailure(m_messageHost, text, ticketFailureMessageMs);
}

QCoro::Task<void> PosShellPrintStation::ensurePrintAgentRunning()
{
    if (!m_active)
        co_return;
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    const auto ensure = m_options.ensurePrintAgent;
    const std::optional<QString> token = co_await repositories->api->getToken();
    if (ensure)
        co_await ensure(token);
    else
        co_await PosPrintAgentLauncher::ensureRunning(token);
}

QCoro::Task<void> PosShellPrintStation::ensurePrintAgentRunningWithin(int boundMs)
{
    co_await shellAwaitBounded(ensurePrintAgentRunning(), boundMs);
}

#include "moc_pos_shell_print_station.cpp"
