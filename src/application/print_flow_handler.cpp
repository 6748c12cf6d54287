/*
 * Fetches a receipt, hands it to the print seam and reports the outcome through the job's sync
 * state, the observability events and the returned value or exception. The cash drawer goes
 * through the same seams, but without any job state.
 */
#include "application/print_flow_handler.h"

#include "application/table_flow_options.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "observability/pos_observability.h"
#include "offline/entity_sync_scope.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_transaction_engine.h"
#include "services/pos_api.h"
#include "util/app_error.h"

namespace {

const QString kPrintFlowLogPrefix = QStringLiteral("PrintFlowHandler: ");

} // namespace

PrintFlowHandler::PrintFlowHandler(std::shared_ptr<const PosRepositories> repositories, std::shared_ptr<PosApi> api,
                                   std::shared_ptr<const TableFlowOptions> options)
    : m_repositories(std::move(repositories))
    , m_api(std::move(api))
    , m_options(std::move(options))
{
}

QCoro::Task<bool> PrintFlowHandler::printReceipt(std::optional<QList<qint64>> lineIds, qint64 orderId,
                                                 QString receiptLang, std::optional<QString> settleCurrency)
{
    const auto self = shared_from_this();
    const std::shared_ptr<PosOfflineContext> offline = m_api->engine->context();
    // Order 42 gives "receipt:42" for the whole receipt as well as for selected lines, so both
    // share one sync state.
    const QString job = QStringLiteral("receipt:") + QString::number(orderId);
    const QString scope = EntitySyncScope::printJob(job);
    offline->syncState.mark(scope, PosSyncStatus::syncing);
    posRunDetached(PosObservability::printRequested(job), kPrintFlowLogPrefix);

    const auto seams = m_options->seams();
    // Carried out of the catch block so that a failed fetch and a failed print take the same path
    // below: mark, report, rethrow.
    std::exception_ptr error;
    bool printed = false;
    try {
        QCoro::Task<JsonSnapshot> fetch =
            m_repositories->useCases->queries.getReceipt.execute(orderId, lineIds, receiptLang, settleCurrency);
        const JsonSnapshot receipt = co_await std::move(fetch);
        QCoro::Task<bool> print = seams->printReceiptSnapshot(receipt);
        printed = co_await std::move(print);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        offline->syncState.mark(scope, PosSyncStatus::failed);
        Json payload = Json::object();
        const QString text = posErrorText(error);
        payload["error"] = posJsonText(text.isEmpty() ? QStringLiteral("unknown error") : text);
        posRunDetached(PosObservability::printFailed(job, std::move(payload)), kPrintFlowLogPrefix);
        std::rethrow_exception(error);
    }
    // Marked before the cancel check, so that a cancelled dialog does not leave the job in the
    // syncing state.
    offline->syncState.mark(scope, PosSyncStatus::synced);
    // A cancelled dialog printed nothing: nothing to acknowledge.
    if (!printed)
        co_return false;
    posRunDetached(PosObservability::printAcknowledged(job), kPrintFlowLogPrefix);
    // Detached, so the caller gets its true without waiting for the poll, and a failing poll does
    // not turn a printed receipt into an error.
    posRunDetached(TableFlowOptions::holding(seams, seams->pollPrintQueueNow()), kPrintFlowLogPrefix);
    co_return true;
}

QCoro::Task<void> PrintFlowHandler::openCashDrawer()
{
    // Nothing is caught here, and no event or sync mark is written; the caller has to handle a
    // failing drawer.
    const auto self = shared_from_this();
    const auto seams = m_options->seams();
    QCoro::Task<void> open = seams->openCashDrawer(m_api);
    co_await std::move(open);
}
