#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class PosRepositories;
class PosWindowController;

// What the entry, the sign-in and the print agent use of printing, background work and the customer
// display where those are not part of the program yet: each call keeps its neighbour's contract,
// and does nothing (or gives none) until the neighbour is wired in here.
namespace PosPendingServices {

// The bearer token handed over by the main window, read once and deleted; none without a hand-off.
QCoro::Task<std::optional<QString>> consumeHandoffToken();

// The process's print-queue poller.
void startPrintQueuePoller(std::shared_ptr<const PosRepositories> repositories, bool agentMode);
void stopPrintQueuePoller();
bool printQueuePollerRunning();

// The print agent's real-time client: installed as the facade's configurator at start, stopped
// before the agent ends.
void installRealtimeConfigurator();
void stopRealtimeClient();

// Finds the new-order alert's sound ahead of the first alert; never fails.
QCoro::Task<void> warmUpOrderAlert();

// True when a window's argument string marks the customer display (a case-sensitive prefix).
bool isCustomerDisplayArguments(const QString &arguments);
// Runs the customer display in the given window.
QCoro::Task<void> runCustomerDisplayWindow(PosWindowController *controller);

} // namespace PosPendingServices
