/*
 * Reads online orders, their history and receipts, and posts the changes of an order's state. A
 * method builds its path and query with PosApiPath, awaits the shared client and decodes the JSON
 * into a model. The two list calls share orderList, which picks the usable entries out of the
 * answer; the others hand the whole answer to the model's fromJson. Filters that are blank or not
 * given are left out of the query.
 */
#include "services/api/orders_api.h"

#include "services/api/pos_api_path.h"

#include <QStringList>

using PosApiPath::encode;

OrdersApi::OrdersApi(std::shared_ptr<PosApiClient> client)
    : m_client(std::move(client))
{
}

// An answer without an "orders" array gives an empty list, and entries that are not objects are
// skipped: [order, null, order] yields two summaries. A failed request still throws, so an empty
// list is not a sign of failure.
QCoro::Task<QList<PosOrderSummary>> OrdersApi::orderList(QString path)
{
    // The copy holds the client across the suspension, so the request does not depend on this
    // object staying alive.
    auto client = m_client;
    const Json answer = co_await client->get(path);
    QList<PosOrderSummary> orders;
    if (answer.contains("orders") && answer["orders"].is_array())
        for (const Json &order : answer["orders"])
            if (order.is_object())
                orders.append(PosOrderSummary::fromJson(order));
    co_return orders;
}

QCoro::Task<QList<PosOrderSummary>> OrdersApi::activeOrders()
{
    // Not a coroutine itself: it hands on orderList's task. That works with a temporary path
    // because orderList takes the path by value and keeps it in its own frame.
    return orderList(PosApiPath::pos(QStringLiteral("/orders/active")));
}

QCoro::Task<QList<PosOrderSummary>> OrdersApi::pendingOrders()
{
    return orderList(PosApiPath::pos(QStringLiteral("/orders/pending")));
}

QCoro::Task<PosOrdersPollResponse> OrdersApi::poll(QString kitchenSig, qint64 knownCount, qint64 sinceId)
{
    auto client = m_client;
    PosApiPath::Query query;
    // Sent even when it is 0, unlike the since_id of KitchenApi::pollPrintQueue.
    query.append({QStringLiteral("since_id"), QString::number(sinceId)});
    // A negative count means that no count is known: -1 leaves known_count out, while 0 is a real
    // count and is sent.
    if (knownCount >= 0)
        query.append({QStringLiteral("known_count"), QString::number(knownCount)});
    const QString sig = kitchenSig.trimmed();
    if (!sig.isEmpty())
        query.append({QStringLiteral("kitchen_sig"), sig});
    co_return PosOrdersPollResponse::fromJson(co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/orders/poll")), query)));
}

// Accepting, rejecting and reopening set an order's state: a second send finds it set (and is
// refused as already handled), so a send that went out without an answer goes once more.
QCoro::Task<PosOrderActionResponse> OrdersApi::acceptOrder(qint64 orderId)
{
    auto client = m_client;
    co_return PosOrderActionResponse::fromJson(co_await client->post(
        PosApiPath::pos(QStringLiteral("/orders/")) + encode(orderId) + QStringLiteral("/accept"), Json::object(), PosPostOptions::valueSet()));
}

QCoro::Task<PosOrderActionResponse> OrdersApi::rejectOrder(qint64 orderId, QString reason)
{
    auto client = m_client;
    Json body = Json::object();
    // A blank reason is left out, and the body is then an empty object.
    if (!reason.trimmed().isEmpty())
        body["reason"] = reason.trimmed().toStdString();
    co_return PosOrderActionResponse::fromJson(
        co_await client->post(PosApiPath::pos(QStringLiteral("/orders/")) + encode(orderId) + QStringLiteral("/reject"), body,
                              PosPostOptions::valueSet()));
}

QCoro::Task<PosOrdersHistoryResponse> OrdersApi::fetchAppOrdersHistory(std::optional<QString> from, int limit, QString status,
                                                                       std::optional<QString> to)
{
    auto client = m_client;
    PosApiPath::Query query;
    query.append({QStringLiteral("limit"), QString::number(limit)});
    query.append({QStringLiteral("status"), status});
    // An empty bound counts as not given here, whereas PosApiPath::addPeriod would send it.
    if (from && !from->isEmpty())
        query.append({QStringLiteral("from"), *from});
    if (to && !to->isEmpty())
        query.append({QStringLiteral("to"), *to});
    co_return PosOrdersHistoryResponse::fromJson(
        co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/orders/history")), query)));
}

QCoro::Task<PosReceiptResponse> OrdersApi::fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                                        std::optional<QString> receiptLang, std::optional<QString> settleCurrency)
{
    auto client = m_client;
    // One value serves both the lang parameter and the request options, so the two cannot
    // disagree. Only an absent language falls back to the interface language; an empty one is used
    // as it is.
    const QString lang = receiptLang ? *receiptLang : PosApiClient::uiLang();
    PosApiPath::Query query;
    query.append({QStringLiteral("lang"), lang});
    // An absent list and an empty one both leave line_ids out. The ids 4 and 7 are joined to
    // "4,7", whose comma withQuery then writes as %2C.
    if (lineIds && !lineIds->isEmpty()) {
        QStringList ids;
        for (qint64 id : *lineIds)
            ids << QString::number(id);
        query.append({QStringLiteral("line_ids"), ids.join(QLatin1Char(','))});
    }
    if (settleCurrency && !settleCurrency->isEmpty())
        query.append({QStringLiteral("settle_currency"), *settleCurrency});
    PosGetOptions options;
    options.lang = lang;
    co_return PosReceiptResponse::fromJson(co_await client->get(
        PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/orders/")) + encode(orderId) + QStringLiteral("/receipt"), query), options));
}

QCoro::Task<PosTableOrderResponse> OrdersApi::reopenPosOrder(qint64 orderId)
{
    auto client = m_client;
    Json body = Json::object();
    // Unlike accept and reject, this endpoint takes the order's id in the body, and it is sent
    // without a check for 0.
    body["order_id"] = orderId;
    co_return PosTableOrderResponse::fromJson(
        co_await client->post(PosApiPath::pos(QStringLiteral("/orders/reopen")), body, PosPostOptions::valueSet()));
}
