#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// How the current server facade sends a replayed mutation, in pieces a pass can carry to the
// database thread: the request and the reading of its answer need no thread of their own, the
// client travels as a copy, and a refused session is reported back to the facade's own client.
struct PosReplayRoute
{
    PosApiClient::ThreadCopy client;
    // The request of a mutation, as the replay function sends it (any thread).
    std::function<PosApiRequest(const PosMutationRecord &)> request;
    // The read of the mutation's table that stands in for an answer whose body was lost (any thread).
    std::function<PosApiRequest(const PosMutationRecord &)> readBack;
    // The read that confirms a change found applied on its table (PosChangeCheck::confirmRead).
    std::function<std::optional<PosApiRequest>(const PosMutationRecord &)> confirmRead;
    // A 2xx answer as the replay function yields it (any thread).
    std::function<Json(PosApiAnswer)> read;
    // On the facade's thread: the unauthorized handling of its client, run when a copy met a 401
    // after sending the token.
    std::function<QCoro::Task<void>()> rejectSession;
};

// A run of one pass's changes sent and marked on the database thread: each change is sent only
// once the one before it is marked delivered, and the mark claims the next in its commit, as the
// pass does; nothing crosses threads between a send and its mark. The run stops at the first
// change it does not simply deliver (a failure, a row claimed elsewhere or due for a back-off, a
// mark not written, a cancellation) and leaves that change to the pass.
class PosReplayLine
{
public:
    struct Link
    {
        QString id;
        qint64 seq = 0;
    };
    struct Run
    {
        PosReplayRoute route;
        std::optional<PosMutationRecord> first; // claimed and held by the pass, "syncing", never failed
        // Without `first`: the row, held by the pass, that the run claims first (as claimSeen
        // does) and sends when it needs no back-off.
        std::optional<Link> claimFirst;
        // The rows the pass would send after it, in order, each held by the pass.
        QList<Link> chain;
        QString now; // the time text of the marks
        // Set by the pass's thread: no further change is sent.
        std::shared_ptr<std::atomic_bool> cancel;
        // Called on the database thread, in the order of the changes: after a change is delivered
        // and marked (the record, whether its table still had changes queued then; when a next
        // change is sent, once its request has left), and as a change after the first is sent,
        // before its answer is read.
        std::function<void(PosMutationRecord, std::optional<bool>)> onDelivered;
        std::function<void(PosMutationRecord)> onSending;
    };

    enum class Stop {
        chainEnd,  // the last change of the chain was delivered
        ahead,     // the next row was not claimed as sendable: the pass takes it from `ahead`
        failed,    // `record` was sent and failed with `failure`
        unsaved,   // `record` was delivered but its mark not written
        cancelled, // `record` was not sent
        notTaken,  // the row of `claimFirst` was not claimed as sendable: the pass takes it from `firstClaim`
    };
    struct Result
    {
        Stop stop = Stop::chainEnd;
        QStringList delivered;   // in order
        QStringList claimed;     // rows the run claimed (delivered ones included)
        std::optional<PosMutationRecord> record;
        std::exception_ptr failure;
        bool tokenSent = false;
        MutationQueueStore::Sent sent;
        std::optional<PosLocalDatabase::SnapshotChange> snapshot;
        // Stop::ahead: what the mark's claim of the next row gave.
        QString aheadId;
        MutationQueueStore::Delivered ahead;
        // Stop::notTaken: what the claim of the first row gave.
        MutationQueueStore::Claim firstClaim;
    };

    // On the database thread, through PosLocalDatabase::runAsync.
    static QCoro::Task<Result> run(PosDatabaseConnection &connection, QNetworkAccessManager &network, Run run);

    // A claimed row a run sends without the pass: no back-off due, and no earlier send of it
    // whose outcome is still to be judged (the pass sends those, PosMutationReplayer).
    static bool sendsAtOnce(const PosMutationRecord &row);
};
