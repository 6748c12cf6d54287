#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_mutation_type.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosOfflineContext;
class PosStateReconciler;

// The single entry for every write-ahead table change: the change is written to the queue before
// anything reaches the server, sent at once when the network is reachable, and otherwise answered
// with the queued response from which the caller shows the optimistic order.
class PosTransactionEngine
{
public:
    // Performs the HTTP request of the change; the answer tells whether its body was JSON.
    // `basis` is what the change's table held before it (PosUnansweredChange::basis): a change
    // sent without an answer is judged against it (PosUnansweredChange::check).
    using Call = std::function<QCoro::Task<PosApiAnswer>(Json basis)>;

    static inline const QString queuedMessage = QStringLiteral("تم حفظ العملية محلياً وسيتم مزامنتها عند عودة الاتصال");

    // The process-wide pieces, with a probe of the engine's own.
    PosTransactionEngine();
    explicit PosTransactionEngine(std::shared_ptr<PosOfflineContext> context);
    ~PosTransactionEngine();

    PosTransactionEngine(const PosTransactionEngine &) = delete;
    PosTransactionEngine &operator=(const PosTransactionEngine &) = delete;

    // The server's answer, or, for a change left queued or accepted for later, the answer with
    // the optimistic order written in the same commit as the change; fails with the server's
    // refusal (the row is then failed) or with the error of that commit, which then kept nothing.
    QCoro::Task<Json> execute(Call call, Json payload, PosMutationType kind, std::optional<QString> mutationId = std::nullopt);

    // The wait before the next replay of a mutation that has failed `retryCount` times.
    static std::chrono::seconds backoffFor(int retryCount);

    // The reconciler that builds optimistic orders for this engine's changes.
    PosStateReconciler &reconciler() const;
    // The offline pieces this engine works on (its reconciler, sync state and announcements); the
    // per-table flow reaches them here rather than through the process-wide instances.
    std::shared_ptr<PosOfflineContext> context() const;

    static Json queuedResponse(PosMutationType kind, const QString &mutationId);
    // "offline_queued" true and no "order": the caller still has to add the optimistic order.
    static bool isQueuedResponse(const Json &answer);

private:
    struct Shared;
    static QCoro::Task<Json> run(std::shared_ptr<Shared> d, Call call, Json payload, PosMutationType kind,
                                 std::optional<QString> mutationId);
    // A change sent without an answer whose outcome stays unknown (`failure`): kept queued to be
    // judged again when nothing could be read (answered by the queued response over `optimistic`),
    // else set aside for the cashier to check (answered by the server's state).
    // `hold` goes with a mark that must wait for the database.
    static QCoro::Task<Json> settleUnanswered(std::shared_ptr<Shared> d, PosMutationRecord record, MutationQueueStore::Sent sent,
                                              std::exception_ptr failure, Json optimistic,
                                              std::unique_ptr<MutationInflightRegistry::Hold> &hold);

    std::shared_ptr<Shared> d;
};
