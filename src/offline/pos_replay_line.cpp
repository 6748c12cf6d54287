#include "offline/pos_replay_line.h"

#include "offline/pos_state_reconciler.h"

#include <QDebug>

QCoro::Task<PosReplayLine::Result> PosReplayLine::run(PosDatabaseConnection &connection, QNetworkAccessManager &network, Run run)
{
    Result out;
    const std::shared_ptr<PosApiClient> client = PosApiClient::fromThreadCopy(run.route.client, network);
    out.tokenSent = run.route.client.token && !run.route.client.token->isEmpty();
    PosMutationRecord record = *run.first;
    qsizetype next = 0;
    for (;;) {
        // A change the pass's thread called off, or one whose session ended, is never sent.
        if (run.cancel->load() || !run.route.client.live || !run.route.client.live->load()) {
            out.stop = Stop::cancelled;
            out.record = record;
            co_return out;
        }
        Json answer;
        try {
            PosApiRequest request = run.route.request(record);
            PosApiAnswer sentAnswer = co_await client->send(std::move(request));
            answer = run.route.read(std::move(sentAnswer));
        } catch (...) {
            out.stop = Stop::failed;
            out.record = record;
            out.failure = std::current_exception();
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
            delivered = MutationQueueStore::deliverAndClaimOn(connection, sent, snapshot, run.now, nextId, nextSeq);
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
        run.onDelivered(record, delivered.pendingTables);
        if (nextId.isEmpty()) {
            out.stop = Stop::chainEnd;
            co_return out;
        }
        ++next;
        const bool sendable = delivered.nextRead && delivered.nextClaimed && delivered.next
            && delivered.next->status() == PosMutationStatus::syncing && delivered.next->retryCount() == 0;
        if (!sendable) {
            out.stop = Stop::ahead;
            out.aheadId = nextId;
            out.ahead = std::move(delivered);
            co_return out;
        }
        record = *delivered.next;
        run.onSending(record);
    }
}
