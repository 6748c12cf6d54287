#include "offline/pos_replay_line.h"

#include "offline/pos_conflict_resolver.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_unanswered_change.h"

#include <QDebug>
#include <QNetworkAccessManager>

bool PosReplayLine::sendsAtOnce(const PosMutationRecord &row)
{
    // A change due for a back-off waits in the pass; one whose earlier send went unanswered is
    // judged there before it is sent, and one whose table is read first is sent apart.
    return row.status() == PosMutationStatus::syncing && row.retryCount() == 0 && !PosUnansweredChange::isJudgedFirst(row.payload())
        && !PosUnansweredChange::isUnread(row.payload());
}

QCoro::Task<PosReplayLine::Result> PosReplayLine::run(PosDatabaseConnection &connection, QNetworkAccessManager &network, Run run)
{
    Result out;
    const std::shared_ptr<PosApiClient> client = PosApiClient::fromThreadCopy(run.route.client, network);
    out.tokenSent = run.route.client.token && !run.route.client.token->isEmpty();
    qsizetype next = 0;
    // What the pass is still to be told of the change marked last (its delivery, with the tables
    // that have open rows then, and the send of the next one). The tables are read once the next
    // request is on its way, while this thread would only wait for the answer: the reading is
    // queued behind the start of the request.
    auto news = std::make_shared<std::function<void()>>();
    auto tellNews = [news] {
        if (!*news)
            return;
        std::function<void()> told = std::move(*news);
        *news = nullptr;
        told();
    };
    if (!run.first) {
        // The pass's first row is claimed here rather than in a job of its own: the pass would
        // otherwise wait for that job to learn whether the row comes here at all.
        const Link &head = *run.claimFirst;
        MutationQueueStore::Claim claim = MutationQueueStore::claimSeenOn(connection, head.id, head.seq);
        if (claim.claimed)
            out.claimed.append(head.id);
        if (!claim.claimed || !claim.row || !sendsAtOnce(*claim.row)) {
            out.stop = Stop::notTaken;
            out.firstClaim = std::move(claim);
            co_return out;
        }
        run.first = claim.row;
        *news = [onSending = run.onSending, row = *claim.row] { onSending(row); };
    }
    PosMutationRecord record = *run.first;
    for (;;) {
        // A change the pass's thread called off, or one whose session ended, is never sent.
        if (run.cancel->load() || !run.route.client.live || !run.route.client.live->load()) {
            tellNews();
            out.stop = Stop::cancelled;
            out.record = record;
            co_return out;
        }
        std::optional<QCoro::Task<PosApiAnswer>> sending;
        std::exception_ptr failure;
        try {
            PosApiRequest request = run.route.request(record);
            PosApiRequest readBack = run.route.readBack(record);
            // Judged, should it go unanswered, against the basis its claim wrote with it.
            PosChangeCheck check = PosUnansweredChange::checkFor(record);
            if (run.route.confirmRead)
                check.confirmRead = run.route.confirmRead(record);
            sending.emplace(client->sendChange(std::move(request), std::move(readBack), std::move(check)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (*news)
            QMetaObject::invokeMethod(&network, tellNews, Qt::QueuedConnection);
        Json answer;
        if (!failure) {
            try {
                PosApiAnswer sentAnswer = co_await *sending;
                answer = run.route.read(std::move(sentAnswer));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The server took it and only its answer was lost: delivered, with nothing to merge.
        if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::applied) {
            failure = nullptr;
            answer = Json::object();
        }
        // Told before anything of this change is.
        tellNews();
        if (failure) {
            out.stop = Stop::failed;
            out.record = record;
            out.failure = failure;
            co_return out;
        }

        const MutationQueueStore::Sent sent{record.id(), record.queueSeq()};
        std::optional<PosLocalDatabase::SnapshotChange> snapshot = PosStateReconciler::snapshotOf(record, answer);
        // The claim rides on the mark's commit only while the pass still wants more.
        QString nextId;
        qint64 nextSeq = 0;
        if (next < run.chain.size() && !run.cancel->load()) {
            nextId = run.chain.at(next).id;
            nextSeq = run.chain.at(next).seq;
        }
        MutationQueueStore::Delivered delivered;
        try {
            // Jobs ran while the request was out; one of them may have closed the file.
            connection.open();
            delivered = MutationQueueStore::deliverAndClaimOn(connection, sent, snapshot, run.now, nextId, nextSeq, false);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("PosSyncWorker: the mark of %1 was not written: %2").arg(record.id(), QString::fromUtf8(e.what()));
            out.stop = Stop::unsaved;
            out.record = record;
            out.sent = sent;
            out.snapshot = std::move(snapshot);
            co_return out;
        }
        out.delivered.append(record.id());
        if (delivered.nextClaimed)
            out.claimed.append(nextId);
        if (nextId.isEmpty()) {
            run.onDelivered(record, MutationQueueStore::pendingTablesOn(connection));
            out.stop = Stop::chainEnd;
            co_return out;
        }
        ++next;
        const bool sendable = delivered.nextRead && delivered.nextClaimed && delivered.next && sendsAtOnce(*delivered.next);
        if (!sendable) {
            run.onDelivered(record, MutationQueueStore::pendingTablesOn(connection));
            out.stop = Stop::ahead;
            out.aheadId = nextId;
            out.ahead = std::move(delivered);
            co_return out;
        }
        PosDatabaseConnection *c = &connection;
        *news = [c, markedRow = record, nextRow = *delivered.next, onDelivered = run.onDelivered, onSending = run.onSending] {
            onDelivered(markedRow, MutationQueueStore::pendingTablesOn(*c));
            onSending(nextRow);
        };
        record = *delivered.next;
    }
}
