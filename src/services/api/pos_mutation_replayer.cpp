/*
 * Sends a stored table change to the server again and reduces the answer to the JSON of a table
 * order. One method does the whole send itself: it rebuilds the request and its reads from the
 * record, adds the callbacks the send may need, and awaits the client. The other hands out the
 * same building blocks as separate functions, together with a thread copy of the client, for a
 * caller that runs the send elsewhere.
 */
#include "services/api/pos_mutation_replayer.h"

#include "offline/mutation_queue_store.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_send_gate.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "offline/pos_unanswered_change.h"
#include "services/api/kitchen_api.h"
#include "services/api/pos_mutation_kinds.h"
#include "services/api/tables_api.h"

PosMutationReplayer::PosMutationReplayer(std::shared_ptr<TablesApi> tables, std::shared_ptr<KitchenApi> kitchen)
    : m_tables(std::move(tables))
    , m_kitchen(std::move(kitchen))
{
}

QCoro::Task<Json> PosMutationReplayer::replay(PosMutationRecord record)
{
    // A copy keeps the group alive while the request runs.
    std::shared_ptr<TablesApi> tables = m_tables;
    std::shared_ptr<PosApiClient> client = tables->client();
    // A row that cannot be rebuilt fails here, before anything is sent.
    PosApiRequest request = PosMutationKinds::replayRequest(record);
    PosApiRequest readBack = PosMutationKinds::readBack(record.payload());
    // Judged, should it go unanswered, against the basis its claim wrote with it.
    PosChangeCheck check = PosUnansweredChange::checkFor(record);
    check.confirmRead = PosMutationKinds::confirmRead(record.payload());
    const std::shared_ptr<PosTransactionEngine> engine = tables->engine();
    if (engine) {
        // One change of the sync pass on the wire at a time, whichever lane it comes from.
        check.turn = [gate = engine->context()->sendGate]() { return gate->enter(); };
    }
    if (engine && PosUnansweredChange::isUnread(record.payload())) {
        std::shared_ptr<PosOfflineContext> context = engine->context();
        // Id, sequence and payload are captured by value because the record lives only as long as
        // this coroutine, while the callback is handed to the client; the shared context keeps the
        // store alive for it.
        check.keepBasis = [context, sent = MutationQueueStore::Sent{record.id(), record.queueSeq()}, payload = record.payload()](Json basis) {
            return context->store.keepBasis(sent, PosUnansweredChange::inFlight(payload, basis));
        };
    }
    PosApiAnswer answer = co_await client->sendChange(std::move(request), std::move(readBack), std::move(check));
    // An answer that is not JSON throws here instead of being returned.
    co_return PosTableOrderResponse::fromJson(TablesApi::directAnswerBody(std::move(answer))).toJson();
}

QCoro::Task<PosReplayRoute> PosMutationReplayer::route()
{
    std::shared_ptr<PosApiClient> client = m_tables->client();
    PosReplayRoute route;
    route.client = co_await client->threadCopy();
    route.request = [](const PosMutationRecord &record) { return PosMutationKinds::replayRequest(record); };
    route.readBack = [](const PosMutationRecord &record) { return PosMutationKinds::readBack(record.payload()); };
    route.confirmRead = [](const PosMutationRecord &record) { return PosMutationKinds::confirmRead(record.payload()); };
    // What replay() yields: the answer as TablesApi::sendDirect reads it.
    route.read = [](PosApiAnswer answer) { return PosTableOrderResponse::fromJson(TablesApi::directAnswerBody(std::move(answer))).toJson(); };
    // Holds the original client, not the thread copy placed in the route.
    route.rejectSession = [client] { return client->rejectSession(); };
    co_return route;
}
