#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

PosMutationRecord pending(const QString &id, int retries = 0)
{
    return PosMutationRecord::create(id, PosMutationType::createOrder, Json{{"table", "12"}, {"items", Json::array()}},
                                     QDateTime::currentDateTime(), retries);
}

// Queue-change events still on their way are delivered before a later event, so counting after a
// sentinel tells exactly how many were announced.
int announcementsSoFar(QSignalSpy &queueChanged)
{
    QSignalSpy sentinel(&PosSyncEvents::instance(), &PosSyncEvents::reconcileAll);
    PosSyncEvents::instance().notifyReconcileAll();
    if (!sentinel.wait(5000))
        return -1;
    const int n = queueChanged.count();
    queueChanged.clear();
    return n;
}

// An addition of one item 101 to table 12.
PosMutationRecord addition(const QString &id)
{
    return PosMutationRecord::create(id, PosMutationType::createOrder,
                                     Json{{"table", "12"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1}}})}},
                                     QDateTime::currentDateTime());
}

// The server's order of table 12 as this terminal holds it: order 7 at state version 4.
Json heldOrder()
{
    return Json{{"id", 7}, {"state_version", 4}, {"status", "open"},
                {"items", Json::array({Json{{"id", 1}, {"item_id", 101}, {"qty", 2.0}}})}};
}

MutationQueueStore::Claim claimOnly(MutationQueueStore &store)
{
    const QList<PosMutationRecord> rows = runTask(store.loadAll());
    return runTask(store.claimSeen(rows.first().id(), rows.first().queueSeq()));
}

} // namespace

class TestMutationQueueStore : public QObject
{
    Q_OBJECT

private slots:
    // Announcements still queued by the previous test are delivered before this one counts.
    void init() { QCoreApplication::sendPostedEvents(); }

    // The claim of an addition writes with it what its send is judged against (the order it is
    // made on, its state version, what it held of the item): a sender that ends while the change
    // is out leaves a row that the next sender judges before it posts anything.
    void aClaimCarriesWhatItsSendIsJudgedAgainst()
    {
        TempDatabase t;
        MutationQueueStore &store = t.queue();
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), heldOrder()));
        runTask(store.enqueue(addition(QStringLiteral("a"))));

        MutationQueueStore::Claim claim = claimOnly(store);
        QVERIFY(claim.claimed);
        QVERIFY(PosUnansweredChange::isInFlight(claim.row->payload()));
        QVERIFY(!PosUnansweredChange::isJudgedFirst(claim.row->payload()));
        const Json basis = *PosUnansweredChange::markOf(claim.row->payload());
        QCOMPARE(basis.value("order_id", 0), 7);
        QCOMPARE(basis.value("state_version", 0), 4);
        QCOMPARE(basis["qty"].value("101|", 0.0), 2.0);
        QCOMPARE(runTask(store.load(QStringLiteral("a")))->payload(), claim.row->payload());

        // Put back unsent: the mark goes with the claim.
        runTask(store.release({QStringLiteral("a")}));
        QVERIFY(!PosUnansweredChange::isMarked(runTask(store.load(QStringLiteral("a")))->payload()));

        // Claimed by another process, which ends while the change is out.
        {
            std::unique_ptr<PosLocalDatabase> other = t.openAnother();
            MutationQueueStore otherStore(*other, PosSyncEvents::instance());
            QVERIFY(claimOnly(otherStore).claimed);
            other->shutdown();
        }
        claim = claimOnly(store);
        QVERIFY(claim.claimed);
        QVERIFY(PosUnansweredChange::isJudgedFirst(claim.row->payload()));
        QCOMPARE(PosUnansweredChange::markOf(claim.row->payload())->value("order_id", 0), 7);
        QVERIFY(PosUnansweredChange::checkFor(*claim.row).judgeFirst);
    }

    // A refusal, or a change that never went out, settles the send its claim was marked for: the
    // next send is judged against the table as it is then.
    void aSettledSendLeavesNoMarkOfItsClaim_data()
    {
        QTest::addColumn<QString>("settled");
        QTest::newRow("refused, tried again later") << QStringLiteral("retry");
        QTest::newRow("not sent, back in the queue") << QStringLiteral("requeue");
    }

    void aSettledSendLeavesNoMarkOfItsClaim()
    {
        QFETCH(QString, settled);
        TempDatabase t;
        MutationQueueStore &store = t.queue();
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), heldOrder()));
        runTask(store.enqueue(addition(QStringLiteral("a"))));
        const MutationQueueStore::Claim claim = claimOnly(store);
        const MutationQueueStore::Sent sent{QStringLiteral("a"), claim.row->queueSeq()};
        if (settled == QLatin1String("retry"))
            runTask(store.markForRetry(sent, QStringLiteral("busy"), false));
        else
            runTask(store.requeue(sent, false));
        const PosMutationRecord row = *runTask(store.load(QStringLiteral("a")));
        QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::pending));
        QVERIFY(!PosUnansweredChange::isMarked(row.payload()));
        QCOMPARE(row.payload()["items"][0].value("item_id", 0), 101);
    }

    // A send that went unanswered keeps its basis to be judged first; set aside, it is known by its
    // mark, not by the words stored with it, and rows set aside by the earlier version (known by
    // their words) still read as set aside.
    void anUnansweredSendKeepsItsBasisAndASetAsideRowIsKnownByItsMark()
    {
        TempDatabase t;
        MutationQueueStore &store = t.queue();
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), heldOrder()));
        runTask(store.enqueue(addition(QStringLiteral("a"))));
        MutationQueueStore::Claim claim = claimOnly(store);
        const Json basis = *PosUnansweredChange::markOf(claim.row->payload());
        runTask(store.markUnanswered({QStringLiteral("a"), claim.row->queueSeq()},
                                     PosUnansweredChange::marked(claim.row->payload(), basis), false));
        PosMutationRecord row = *runTask(store.load(QStringLiteral("a")));
        QVERIFY(PosUnansweredChange::isJudgedFirst(row.payload()));
        QCOMPARE(*PosUnansweredChange::markOf(row.payload()), basis);

        // Claimed again, it stays to be judged first.
        claim = claimOnly(store);
        QVERIFY(PosUnansweredChange::isJudgedFirst(claim.row->payload()));
        runTask(store.markUncertain({QStringLiteral("a"), claim.row->queueSeq()}, PosUnansweredChange::setAside(claim.row->payload()),
                                    QStringLiteral("other words"), std::nullopt));
        row = *runTask(store.load(QStringLiteral("a")));
        QVERIFY(PosUnansweredChange::isSetAside(row));

        runTask(store.enqueue(PosMutationRecord::create(QStringLiteral("old"), PosMutationType::createOrder,
                                                        PosUnansweredChange::marked(addition(QStringLiteral("old")).payload(), basis),
                                                        QDateTime::currentDateTime(), 0, PosMutationStatus::synced,
                                                        PosUnansweredChange::setAsideNote)));
        QVERIFY(PosUnansweredChange::isSetAside(*runTask(store.load(QStringLiteral("old")))));
    }

    // Only the boolean true marks a change in flight, for the queue's SQL as for its reader: a mark
    // written otherwise ("in_flight": 1, by hand or an older version) is one to judge first, and a
    // claim put back unsent keeps it.
    void aMarkInFlightIsTheBooleanTrueAlone()
    {
        TempDatabase t;
        MutationQueueStore &store = t.queue();
        const Json basis{{"known", true}, {"order", true}, {"order_id", 7}, {"state_version", 4}, {"qty", Json{{"101|", 2.0}}}};
        Json payload = PosUnansweredChange::marked(addition(QStringLiteral("a")).payload(), basis);
        payload["_sent_unanswered"]["in_flight"] = 1;
        runTask(store.enqueue(PosMutationRecord::create(QStringLiteral("a"), PosMutationType::createOrder, payload,
                                                        QDateTime::currentDateTime())));
        QVERIFY(PosUnansweredChange::isJudgedFirst(payload));

        const MutationQueueStore::Claim claim = claimOnly(store);
        QVERIFY(claim.claimed);
        QVERIFY(PosUnansweredChange::isJudgedFirst(claim.row->payload()));
        runTask(store.release({QStringLiteral("a")}));

        const PosMutationRecord row = *runTask(store.load(QStringLiteral("a")));
        QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::pending));
        QVERIFY(PosUnansweredChange::isJudgedFirst(row.payload()));
        QCOMPARE(*PosUnansweredChange::markOf(row.payload()), basis);
        QVERIFY(PosUnansweredChange::checkFor(row).judgeFirst);
    }

    void failingThenRequeueingKeepsTheCountAndError()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        QSignalSpy changed(&PosSyncEvents::instance(), &PosSyncEvents::queueChanged);
        runTask(store.enqueue(pending(QStringLiteral("a"), 3)));
        QCOMPARE(announcementsSoFar(changed), 0);

        runTask(store.markFailed(QStringLiteral("a"), QStringLiteral("HTTP 409")));
        auto r = runTask(store.loadAll()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::failed));
        QCOMPARE(r.retryCount(), 4);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("HTTP 409")));
        QCOMPARE(runTask(store.loadPending()).size(), 0);
        QCOMPARE(announcementsSoFar(changed), 1);

        runTask(store.requeue(QStringLiteral("a")));
        r = runTask(store.loadPending()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(r.retryCount(), 4);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("HTTP 409")));
        QCOMPARE(announcementsSoFar(changed), 1);
    }

    void markForRetryIsFailedAndRequeuedAtOnce()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        QSignalSpy changed(&PosSyncEvents::instance(), &PosSyncEvents::queueChanged);
        runTask(store.enqueue(pending(QStringLiteral("a"), 1)));
        QVERIFY(runTask(store.markSyncing(QStringLiteral("a"))));
        runTask(store.markForRetry(QStringLiteral("a"), QStringLiteral("Connection refused")));
        const auto r = runTask(store.loadPending()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(r.retryCount(), 2);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("Connection refused")));
        QCOMPARE(announcementsSoFar(changed), 2);
        // Free to be claimed for the next try.
        QVERIFY(runTask(store.markSyncing(QStringLiteral("a"))));
    }

    void markSyncingClaimsOnce()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        QSignalSpy changed(&PosSyncEvents::instance(), &PosSyncEvents::queueChanged);
        runTask(store.enqueue(pending(QStringLiteral("a"))));
        QVERIFY(runTask(store.markSyncing(QStringLiteral("a"))));
        QCOMPARE(runTask(store.loadPending()).first().status(), PosMutationStatus(PosMutationStatus::syncing));
        QVERIFY(!runTask(store.markSyncing(QStringLiteral("a"))));
        QCOMPARE(announcementsSoFar(changed), 1);

        // Done meanwhile (by the engine, say): a pass that loaded it earlier cannot claim it.
        runTask(store.markSynced(QStringLiteral("a")));
        QVERIFY(!runTask(store.markSyncing(QStringLiteral("a"))));
        QCOMPARE(announcementsSoFar(changed), 1);
    }

    void markSyncedCanStayQuiet()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        QSignalSpy changed(&PosSyncEvents::instance(), &PosSyncEvents::queueChanged);
        runTask(store.enqueue(pending(QStringLiteral("a"))));
        runTask(store.markSynced(QStringLiteral("a"), false));
        QCOMPARE(runTask(store.loadAll()).first().status(), PosMutationStatus(PosMutationStatus::synced));
        QCOMPARE(announcementsSoFar(changed), 0);
    }

    void enqueueingTheSameIdReplacesTheRow()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        runTask(store.enqueue(pending(QStringLiteral("settle-1"))));
        runTask(store.markFailed(QStringLiteral("settle-1"), QStringLiteral("x")));
        runTask(store.enqueue(pending(QStringLiteral("settle-1"))));
        const auto all = runTask(store.loadAll());
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(all.first().retryCount(), 0);
        QCOMPARE(all.first().lastError(), std::nullopt);
    }

    // What a sender does when the version it sent is done, against the same id written again
    // while it was on its way.
    void aSendersStatusChangeLeavesAVersionWrittenAfterIt_data()
    {
        QTest::addColumn<QString>("outcome");
        for (const char *o : {"delivered", "synced", "failed", "retry", "requeue"})
            QTest::newRow(o) << QString::fromLatin1(o);
    }
    void aSendersStatusChangeLeavesAVersionWrittenAfterIt()
    {
        QFETCH(QString, outcome);
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        const MutationQueueStore::Written written = runTask(store.write(pending(QStringLiteral("s")), true));
        QVERIFY(written.claimed);
        const PosMutationRecord again = PosMutationRecord::create(QStringLiteral("s"), PosMutationType::createOrder,
                                                                  Json{{"table", "12"}, {"items", Json::array({1})}}, QDateTime::currentDateTime());
        runTask(store.enqueue(again));

        auto finish = [&](const MutationQueueStore::Sent &sent) {
            if (outcome == QLatin1String("delivered"))
                runTask(store.markDelivered(sent, std::nullopt));
            else if (outcome == QLatin1String("synced"))
                runTask(store.markSynced(sent, false));
            else if (outcome == QLatin1String("failed"))
                runTask(store.markFailed(sent, QStringLiteral("HTTP 422"), false));
            else if (outcome == QLatin1String("retry"))
                runTask(store.markForRetry(sent, QStringLiteral("HTTP 500"), false));
            else
                runTask(store.requeue(sent, false));
        };
        finish({QStringLiteral("s"), written.seq});
        auto row = runTask(store.load(QStringLiteral("s")));
        QVERIFY(row);
        QCOMPARE(row->status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(row->payload(), again.payload());
        QCOMPARE(row->retryCount(), 0);
        QCOMPARE(row->lastError(), std::nullopt);

        // The version that is sent now is changed as before.
        QVERIFY(runTask(store.claim(QStringLiteral("s"))));
        finish({QStringLiteral("s"), row->queueSeq()});
        row = runTask(store.load(QStringLiteral("s")));
        QVERIFY(row->status() != PosMutationStatus(PosMutationStatus::syncing));
        QCOMPARE(row->status() == PosMutationStatus(PosMutationStatus::pending), outcome == QLatin1String("retry") || outcome == QLatin1String("requeue"));
    }

    void removeSyncedOlderThanPurges()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        const QDateTime old = QDateTime::currentDateTime().addDays(-8);
        runTask(store.enqueue(pending(QStringLiteral("a")).copyWith({.createdAt = old, .status = PosMutationStatus::synced})));
        runTask(store.enqueue(pending(QStringLiteral("b")).copyWith({.createdAt = old})));
        runTask(store.removeSyncedOlderThan());
        const auto all = runTask(store.loadAll());
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id(), QStringLiteral("b"));
    }

    // The end of a sync pass: the sweep and the read of the open tables in one job, the read
    // seeing the queue as the sweep left it.
    void sweepThenReadsTheOpenTables()
    {
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        const QDateTime old = QDateTime::currentDateTime().addDays(-8);
        auto forTable = [](const QString &id, const QString &table) {
            return PosMutationRecord::create(id, PosMutationType::createOrder, Json{{"table", table.toStdString()}, {"items", Json::array()}},
                                             QDateTime::currentDateTime());
        };
        runTask(store.enqueue(forTable(QStringLiteral("old"), QStringLiteral("1")).copyWith({.createdAt = old, .status = PosMutationStatus::synced})));
        runTask(store.enqueue(forTable(QStringLiteral("recent"), QStringLiteral("2")).copyWith({.status = PosMutationStatus::synced})));
        runTask(store.enqueue(forTable(QStringLiteral("failed"), QStringLiteral("3")).copyWith({.status = PosMutationStatus::failed})));
        runTask(store.enqueue(forTable(QStringLiteral("waiting"), QStringLiteral("4")).copyWith({.createdAt = old})));
        runTask(store.enqueue(forTable(QStringLiteral("sending"), QStringLiteral("5"))));
        QVERIFY(runTask(store.claim(QStringLiteral("sending"))));

        const QSet<QString> open = runTask(store.removeSyncedOlderThanAndLoadPendingTables());
        QCOMPARE(open, (QSet<QString>{QStringLiteral("4"), QStringLiteral("5")}));
        QCOMPARE(open, runTask(store.loadPendingTables()));
        QStringList kept;
        for (const PosMutationRecord &r : runTask(store.loadAll()))
            kept.append(r.id());
        QCOMPARE(kept, (QStringList{QStringLiteral("recent"), QStringLiteral("failed"), QStringLiteral("waiting"), QStringLiteral("sending")}));
    }

    // A change that is never sent again keeps its refusal for the cashier until it is read;
    // one its sender showed on the spot keeps none. The notice belongs to the version of the row
    // that was refused, and the clean-up of old synced rows leaves an unread one.
    void aRefusalIsKeptUntilItIsRead_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("status");
        QTest::newRow("failed for good") << QStringLiteral("failed") << true << QStringLiteral("failed");
        QTest::newRow("the server's state won") << QStringLiteral("overruled") << true << QStringLiteral("synced");
        QTest::newRow("refused and told on the spot") << QStringLiteral("told") << false << QStringLiteral("failed");
        QTest::newRow("tried again later") << QStringLiteral("retry") << false << QStringLiteral("pending");
        QTest::newRow("delivered") << QStringLiteral("synced") << false << QStringLiteral("synced");
    }
    void aRefusalIsKeptUntilItIsRead()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, kept);
        QFETCH(QString, status);
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        const QDateTime old = QDateTime::currentDateTime().addDays(-8);
        const MutationQueueStore::Written written = runTask(store.write(pending(QStringLiteral("a")).copyWith({.createdAt = old}), true));
        QVERIFY(written.claimed);
        runTask(store.enqueue(pending(QStringLiteral("b"))));
        const MutationQueueStore::Sent sent{QStringLiteral("a"), written.seq};
        const QString words = QStringLiteral("The order is no longer open on this table.");
        if (outcome == QLatin1String("failed"))
            runTask(store.markFailed(sent, words, false));
        else if (outcome == QLatin1String("overruled"))
            runTask(store.markOverruled(sent, words, false));
        else if (outcome == QLatin1String("told"))
            runTask(store.markFailed(sent, words, false, /*toldAlready=*/true));
        else if (outcome == QLatin1String("retry"))
            runTask(store.markForRetry(sent, words, false));
        else
            runTask(store.markSynced(sent, false));
        QCOMPARE(runTask(store.load(QStringLiteral("a")))->status().wireName(), status);

        runTask(store.removeSyncedOlderThan());
        QList<PosMutationRecord> refusals = runTask(store.loadRefusals());
        QCOMPARE(refusals.size(), kept ? 1 : 0);
        QCOMPARE(runTask(store.load(QStringLiteral("a"))).has_value(), kept || outcome != QLatin1String("synced"));
        if (!kept)
            return;
        QCOMPARE(refusals.first().id(), QStringLiteral("a"));
        QCOMPARE(refusals.first().lastError(), std::optional<QString>(words));
        QCOMPARE(refusals.first().table(), QStringLiteral("12"));

        // Read as another version than the refused one: the notice stays.
        runTask(store.closeRefusals({{QStringLiteral("a"), written.seq + 100}}));
        QCOMPARE(runTask(store.loadRefusals()).size(), 1);
        runTask(store.closeRefusals({{QStringLiteral("a"), refusals.first().queueSeq()}}));
        QCOMPARE(runTask(store.loadRefusals()).size(), 0);
        // Read, the old synced row goes with the next clean-up; a failed one stays for ever.
        runTask(store.removeSyncedOlderThan());
        QCOMPARE(runTask(store.load(QStringLiteral("a"))).has_value(), status == QLatin1String("failed"));
        QCOMPARE(runTask(store.loadAll()).last().id(), QStringLiteral("b"));
    }

    // A refusal of a change that is tried again is told from the first one: again when the
    // server's words change, not when they repeat what the cashier read; and no longer once the
    // change has reached the server. The last refusal, never sent again, is told whatever was read.
    void aRefusalTriedAgainIsToldOncePerWordsUntilItGoesThrough_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("reaches the server") << QStringLiteral("synced");
        QTest::newRow("refused for good") << QStringLiteral("failed");
    }
    void aRefusalTriedAgainIsToldOncePerWordsUntilItGoesThrough()
    {
        QFETCH(QString, end);
        TempDatabase t;
        MutationQueueStore store(t.db(), PosSyncEvents::instance());
        const QString closed = QStringLiteral("The kitchen is closed for tonight.");
        const QString full = QStringLiteral("The kitchen is full.");
        runTask(store.enqueue(pending(QStringLiteral("a"))));
        auto refuse = [&](const QString &words) {
            QVERIFY(runTask(store.claim(QStringLiteral("a"))));
            const qint64 seq = runTask(store.load(QStringLiteral("a")))->queueSeq();
            runTask(store.markForRetry(MutationQueueStore::Sent{QStringLiteral("a"), seq}, words, false, /*tell=*/true));
        };
        auto told = [&] {
            QStringList out;
            for (const PosMutationRecord &r : runTask(store.loadRefusals()))
                out << r.id() + QLatin1Char(':') + r.lastError().value_or(QString());
            return out;
        };
        auto read = [&] {
            QList<MutationQueueStore::Sent> rows;
            for (const PosMutationRecord &r : runTask(store.loadRefusals()))
                rows.append({r.id(), r.queueSeq()});
            runTask(store.closeRefusals(rows));
        };

        refuse(closed);
        QCOMPARE(told(), QStringList{QStringLiteral("a:") + closed});
        QCOMPARE(runTask(store.load(QStringLiteral("a")))->status().wireName(), QStringLiteral("pending"));
        refuse(closed);
        QCOMPARE(told(), QStringList{QStringLiteral("a:") + closed});
        read();
        QVERIFY(told().isEmpty());
        refuse(closed);
        QVERIFY(told().isEmpty());
        refuse(full);
        QCOMPARE(told(), QStringList{QStringLiteral("a:") + full});

        QVERIFY(runTask(store.claim(QStringLiteral("a"))));
        const MutationQueueStore::Sent sent{QStringLiteral("a"), runTask(store.load(QStringLiteral("a")))->queueSeq()};
        if (end == QLatin1String("synced")) {
            runTask(store.markDelivered(sent, std::nullopt));
            QVERIFY(told().isEmpty());
        } else {
            read();
            runTask(store.markFailed(sent, full, false));
            QCOMPARE(told(), QStringList{QStringLiteral("a:") + full});
        }
    }

    void inflightRegistry()
    {
        MutationInflightRegistry registry;
        QVERIFY(registry.tryClaim(QStringLiteral("a")));
        QVERIFY(registry.isHeld(QStringLiteral("a")));
        QVERIFY(!registry.tryClaim(QStringLiteral("a")));
        QVERIFY(registry.tryClaim(QStringLiteral("b")));
        registry.release(QStringLiteral("a"));
        registry.release(QStringLiteral("never"));
        QVERIFY(!registry.isHeld(QStringLiteral("a")));
        QVERIFY(registry.tryClaim(QStringLiteral("a")));
        QVERIFY(&MutationInflightRegistry::instance() == &MutationInflightRegistry::instance());
    }
};

POS_TEST(TestMutationQueueStore)
#include "test_mutation_queue_store.moc"
