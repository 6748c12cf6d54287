#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosPrintJobStore;
class PosRepositories;
class PosUnprintedTickets;
class PosUnprintedTicketsBanner;
struct PosUnprintedTicket;
class QWidget;

// The kitchen-printing station's part of the signed-in period, for a user who prints kitchen
// tickets: the print queue's poller, the print agent made sure of with the session's token, the
// sign of unprinted tickets (from the print-job rows both printing processes share) and a message
// over the window when a ticket fails. Inactive for any other user.
class PosShellPrintStation : public QObject
{
    Q_OBJECT

public:
    static constexpr int ticketFailureMessageMs = 8'000;

    struct Options
    {
        // Makes sure the print agent runs with the token; null: the launcher.
        std::function<QCoro::Task<void>(std::optional<QString> token)> ensurePrintAgent;
        // Where the unprinted tickets are read; null: the process-wide print-job rows.
        PosPrintJobStore *printJobs = nullptr;
    };

    // `messageHost` is the page whose window shows the failure messages.
    PosShellPrintStation(std::shared_ptr<const PosRepositories> repositories, bool active,
                         PosUnprintedTicketsBanner *banner, QWidget *messageHost, Options options,
                         QObject *parent = nullptr);

    bool isActive() const { return m_active; }
    // Feeds the sign from the print-job rows and the poller's results; tickets left unprinted
    // before this window opened are on it at once.
    void watchUnprintedTickets();
    // Starts the poller and the print agent when active, else makes sure the poller is stopped.
    void start();
    void stop();
    QCoro::Task<void> ensurePrintAgentRunning();
    // Waits for the print agent's launch at most `boundMs`; the launch runs on after the bound.
    QCoro::Task<void> ensurePrintAgentRunningWithin(int boundMs);

private:
    void onTicketFailed(const PosUnprintedTicket &ticket);

    const std::shared_ptr<const PosRepositories> m_repositories;
    const bool m_active;
    QPointer<PosUnprintedTicketsBanner> m_banner;
    QPointer<QWidget> m_messageHost;
    Options m_options;
    PosUnprintedTickets *m_unprinted = nullptr;
};
