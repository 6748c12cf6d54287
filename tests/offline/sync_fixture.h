#pragma once

#include "../services/services_fixture.h"
#include "observability/pos_event_record.h"
#include "offline/pos_sync_worker.h"
#include "services/api/pos_mutation_replayer.h"
#include "support/manual_wakes.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A sync worker over the services fixture: the stand-in on loopback (signed in), a real database
// file, a replayer over the tables and kitchen groups, a clock that moves only when the test moves
// it, so that back-offs of seconds cost nothing, and back-off timers the test fires by hand.
class SyncFixture : public ServicesFixture
{
public:
    SyncFixture();
    ~SyncFixture();

    std::shared_ptr<TablesApi> sharedTables;
    std::shared_ptr<KitchenApi> sharedKitchen;
    std::shared_ptr<PosMutationReplayer> replayer;
    bool session = true;
    int jitter = 0; // what the random source gives
    qint64 nowMs = 1000000; // the worker's monotonic clock
    ManualWakes wakes;
    QList<PosEventRecord> events; // every event recorded on the bus while the fixture lives
    std::unique_ptr<PosSyncWorker> worker;

    // Builds a worker; `replay` replaces the replayer's when given.
    void makeWorker(PosSyncWorker::ReplayFunction replay = {});

    // Writes a pending record straight into the queue, after every earlier one.
    PosMutationRecord enqueue(PosMutationType type, Json payload, QString id = QString());
    // Adds `n` single items to the table as queued additions.
    QList<PosMutationRecord> enqueueAdditions(const QString &table, int n);
    std::optional<PosMutationRecord> row(const QString &id);
    // The quantities of the additions the stand-in applied to the table, in the order it applied them.
    QList<double> appliedQuantities(const QString &table);
    // One item (101) of the given quantity, as the table's add call takes it; and as a queued
    // addition's payload.
    static Json items(double qty);
    static Json addition(const QString &table, double qty);
    QString status(const QString &id);
    int retryCount(const QString &id);
    void flush();
    // A pass once every back-off has ended (the clock moved on five minutes).
    void flushLater();

    // Another terminal put five of item 102 on the table, and this terminal holds the server's
    // order as it is then (its copy of the table): a change sent without an answer can be judged
    // against it. Gives the order.
    Json holdServerOrder(const QString &table);
    // How much of item 101 the order's lines hold, and whether any of them exists only here.
    static double itemQuantity(const Json &order, bool *optimistic = nullptr);
    // Opens an order on the table through the server directly; gives the order.
    Json openOrder(const QString &table);
    // A settlement of that order in cash, in dinars, with an Arabic receipt.
    static TableSettleArgs cashSettlement(const QString &table, const Json &order, const QString &settlementId);

    QList<standin::Request> replays() const; // API requests other than reads
    QStringList eventTypes() const;
    int countEvents(const QString &type) const;

private:
    QObject m_context;
    qint64 m_next = 0;
};

// A caller of the stand-in that is not this terminal.
standin::Caller otherTerminal();
// Runs `act` once, when the terminal first reads table `table` back after its change went out
// (before that read is answered).
void onReadBack(SyncFixture &f, const QString &table, std::function<void()> act);
