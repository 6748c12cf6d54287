#pragma once

#include "core/json.h"
#include "core/pos_network_exception.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class PosOfflineContext;

// What becomes of a queued change that went out whole and got no answer, once sendChange has
// judged it (PosUnansweredChange) and found it neither applied nor plainly missing: the one
// decision for the live send, the queued replay and the replay run. It is never sent blind.
namespace PosUnansweredOutcome {

struct Settled
{
    // The server's state was read and cannot tell: the change is set aside ("synced", never sent
    // again) and the cashier is told to check the table, shown as `state` has it.
    bool setAside = false;
    std::optional<Json> state;
    // Otherwise it is kept pending with its basis, judged before it is sent again; `firstTime` when
    // no earlier send of it went unanswered (the cashier is told once).
    bool firstTime = true;
};

// Writes the decision for the version `sent` of `record`. A mark the database does not take now
// is kept by the unsaved deliveries with `hold` (or a hold of its own), never put back unmarked:
// a later pass would send it blind. `notify`: the queue is announced as changed when it is kept.
QCoro::Task<Settled> settle(std::shared_ptr<PosOfflineContext> context, PosMutationRecord record, MutationQueueStore::Sent sent,
                            PosNetworkException unknown, std::unique_ptr<MutationInflightRegistry::Hold> hold, bool notify);

} // namespace PosUnansweredOutcome
