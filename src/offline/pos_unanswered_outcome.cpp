/*
 * Settles a queued change whose send got no answer, by trying up to three places for its mark in
 * turn. When the exception carries a server state, the row is marked uncertain with that state as
 * its snapshot, and the caller gets the state back. Without a state, or when that write throws,
 * the row is marked unanswered together with its basis. Should that write throw as well, the
 * marked payload goes to the unsaved deliveries, which keep trying.
 */
#include "offline/pos_unanswered_outcome.h"

#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "offline/pos_unsaved_deliveries.h"

#include <QDebug>

QCoro::Task<PosUnansweredOutcome::Settled> PosUnansweredOutcome::settle(std::shared_ptr<PosOfflineContext> context, PosMutationRecord record,
                                                                       MutationQueueStore::Sent sent, PosNetworkException unknown,
                                                                       std::unique_ptr<MutationInflightRegistry::Hold> hold, bool notify)
{
    Settled settled;
    // Read from the payload as it came in, before `kept` puts the mark of this send on it.
    settled.firstTime = !PosUnansweredChange::isJudgedFirst(record.payload());
    // The basis stays with the change: every later send of it, of either process, judges first.
    const Json kept = PosUnansweredChange::marked(record.payload(), unknown.basis());
    if (const std::optional<Json> &state = unknown.serverState()) {
        try {
            QCoro::Task<void> marking = context->store.markUncertain(sent, PosUnansweredChange::setAside(kept), PosUnansweredChange::setAsideNote,
                                                                     PosStateReconciler::snapshotOf(record, *state));
            co_await std::move(marking);
            // Set only once the write has returned: a throw leaves it false, and control falls
            // through to the pending mark below.
            settled.setAside = true;
            settled.state = *state;
            co_return settled;
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("PosUnansweredOutcome: the uncertain outcome of %1 was not written: %2")
                                        .arg(record.id(), QString::fromUtf8(e.what()));
        }
    }
    // Nothing could be read (or the mark above was not written): pending, to be judged before it
    // is sent again.
    try {
        QCoro::Task<void> marking = context->store.markUnanswered(sent, kept, notify);
        co_await std::move(marking);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("PosUnansweredOutcome: the unanswered send of %1 was not written: %2")
                                    .arg(record.id(), QString::fromUtf8(e.what()));
        // The id has to stay in flight while its mark waits, so a missing hold, or one that no
        // longer holds, is replaced first.
        if (!hold || !hold->held())
            hold = std::make_unique<MutationInflightRegistry::Hold>(context->inflight, record.id());
        context->unsaved.keepUnanswered(record, sent, kept, std::move(hold));
    }
    co_return settled;
}
