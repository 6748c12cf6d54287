/*
 * Sends a table's kitchen work, the print queue's traffic and two report queries to the server and
 * decodes the answers that carry data. Dispatching a table goes through TablesApi::writeAhead with
 * the transaction engine, while the other calls await the client directly; that is why dispatch
 * alone has a second, direct form for the replay. Posts that set a value pass
 * PosPostOptions::valueSet(), and the void leaves the options out. The direct calls copy the
 * client pointer first and use no member after that.
 */
#include "services/api/kitchen_api.h"

#include "offline/pos_transaction_engine.h"
#include "services/api/pos_api_path.h"
#include "services/api/pos_mutation_kinds.h"
#include "services/api/tables_api.h"

using PosApiPath::encode;

namespace {

// Shared by both reports, so their filters are written alike: from, to, then pos_register_id, each
// left out when not given. With register 0 and no period the query is pos_register_id=0, because
// only an absent register is dropped.
PosApiPath::Query reportQuery(const std::optional<QString> &from, std::optional<qint64> registerId,
                              const std::optional<QString> &to)
{
    PosApiPath::Query query;
    PosApiPath::addPeriod(query, from, to);
    PosApiPath::addRegister(query, registerId);
    return query;
}

} // namespace

KitchenApi::KitchenApi(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine)
    : m_client(std::move(client))
    , m_engine(std::move(engine))
{
}

QCoro::Task<PosTableOrderResponse> KitchenApi::dispatchTable(QString tableKey, qint64 orderId)
{
    // The change is built before writeAhead is entered, so a table key that is not all digits
    // throws std::invalid_argument and nothing is written ahead.
    co_return co_await TablesApi::writeAhead(m_client, m_engine, PosMutationKinds::dispatch(tableKey, orderId));
}

QCoro::Task<PosTableOrderResponse> KitchenApi::dispatchTableDirect(QString tableKey)
{
    // The local copy keeps the client alive while the coroutine is suspended, even if this object
    // is destroyed in the meantime. The calls below do the same.
    auto client = m_client;
    // The replay sends no order id.
    PosApiRequest request = PosMutationKinds::dispatch(tableKey, 0).request;
    request.body = Json::object();
    co_return PosTableOrderResponse::fromJson(TablesApi::directAnswerBody(co_await client->send(std::move(request))));
}

QCoro::Task<PosTableOrderResponse> KitchenApi::voidTableLine(QString tableKey, qint64 lineId, std::optional<QString> reason,
                                                            double qty)
{
    auto client = m_client;
    Json body = Json::object();
    if (reason && !reason->trimmed().isEmpty())
        body["reason"] = reason->trimmed().toStdString();
    // The quantity is sent in every case, the reason only when it holds more than blanks: a reason
    // of two spaces and qty 1.5 give {"qty":1.5}.
    body["qty"] = qty;
    // A void takes away an amount: a send that went out without an answer is not repeated here
    // (the flow judges it on the table read back); the free flag and a job's mark set a value.
    co_return PosTableOrderResponse::fromJson(
        co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/items/") + encode(lineId) + QStringLiteral("/void")), body));
}

QCoro::Task<PosTableOrderResponse> KitchenApi::setTableLineHospitality(QString tableKey, qint64 lineId, bool isHospitality)
{
    auto client = m_client;
    Json body = Json::object();
    body["is_hospitality"] = isHospitality;
    // The wanted state is sent, not a toggle, so a second send of true leaves the line free as the
    // first did.
    co_return PosTableOrderResponse::fromJson(
        co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/items/") + encode(lineId) + QStringLiteral("/hospitality")), body,
                              PosPostOptions::valueSet()));
}

QCoro::Task<PosPrintQueuePollResponse> KitchenApi::pollPrintQueue(qint64 sinceId)
{
    auto client = m_client;
    PosApiPath::Query query;
    // An id below 1 means there is no starting point: 0 polls without since_id, 1 sends
    // since_id=1.
    if (sinceId >= 1)
        query.append({QStringLiteral("since_id"), QString::number(sinceId)});
    co_return PosPrintQueuePollResponse::fromJson(
        co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/print-queue/poll")), query)));
}

QCoro::Task<void> KitchenApi::ackPrintJob(qint64 jobId)
{
    auto client = m_client;
    // The job is named by the path alone and the body is an empty object. The answer is dropped,
    // so a failure reaches the caller only as an exception.
    co_await client->post(PosApiPath::pos(QStringLiteral("/print-queue/") + encode(jobId) + QStringLiteral("/ack")), Json::object(), PosPostOptions::valueSet());
}

QCoro::Task<void> KitchenApi::failPrintJob(qint64 jobId)
{
    auto client = m_client;
    co_await client->post(PosApiPath::pos(QStringLiteral("/print-queue/") + encode(jobId) + QStringLiteral("/fail")), Json::object(), PosPostOptions::valueSet());
}

QCoro::Task<PosKitchenVoidsReportResponse> KitchenApi::fetchKitchenVoidsReport(std::optional<QString> from,
                                                                              std::optional<qint64> registerId,
                                                                              std::optional<QString> to)
{
    auto client = m_client;
    co_return PosKitchenVoidsReportResponse::fromJson(co_await client->get(
        PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/reports/kitchen-voids")), reportQuery(from, registerId, to))));
}

QCoro::Task<PosStationSalesReportResponse> KitchenApi::fetchStationSalesReport(std::optional<QString> from,
                                                                              std::optional<qint64> registerId,
                                                                              std::optional<QString> to)
{
    auto client = m_client;
    co_return PosStationSalesReportResponse::fromJson(co_await client->get(
        PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/reports/station-sales")), reportQuery(from, registerId, to))));
}
