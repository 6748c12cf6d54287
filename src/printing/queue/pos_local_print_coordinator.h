#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class PosTableOrderEntity;

// Links the terminal's own order actions to the print queue: after a kitchen dispatch, a void of
// a kitchen line or a settlement done here the server has queued print jobs, and the print-queue
// poller is woken at once when the signed-in user may print them. Keeps the fingerprints of the
// kitchen and void tickets this process printed, so that a second job with the same content is
// acknowledged without printing. Static operations over one process-wide set.
class PosLocalPrintCoordinator
{
public:
    // Polls now when the answer carries kitchen jobs and the user may print kitchen tickets.
    static QCoro::Task<void> printDispatchJobs(PosTableOrderEntity answer);
    // The same for the void jobs of a line void.
    static QCoro::Task<void> printVoidJobs(PosTableOrderEntity answer);

    // Station, table label, cancel flag, order time and every line's id and quantity, joined by
    // "|"; numbers in the server's text form, so 2 and 2.0 differ.
    static QString kitchenJobFingerprint(const Json &payload);
    static void markKitchenPrinted(const QList<Json> &payloads);
    // A ticket whose printing failed: its retry prints it.
    static void forgetKitchenPrinted(const Json &payload);
    static bool shouldSkipKitchenPoll(const Json &payload);

private:
    static QCoro::Task<void> wakeForKitchenJobs(bool hasJobs);
};
