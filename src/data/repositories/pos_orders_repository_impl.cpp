/*
 * Forwards order operations to the shared PosApi and turns each answer into the domain layer's
 * form. An operation awaits one request, then a mapper or answer() converts the result, so callers
 * get entities or JSON snapshots instead of service responses. The facade pointer is the only
 * state. Nothing here catches exceptions, so a failed request surfaces at the caller's co_await.
 */
#include "data/repositories/pos_orders_repository_impl.h"

#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

#include <algorithm>
#include <limits>

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

namespace {

// Shared by both list operations; the server's order is kept and an empty list stays empty.
QList<PosOrderSummaryEntity> ordersRepositorySummaries(const QList<PosOrderSummary> &orders)
{
    QList<PosOrderSummaryEntity> out;
    out.reserve(orders.size());
    for (const PosOrderSummary &order : orders)
        out.append(PosOrderSummaryDomain::toEntity(order));
    return out;
}

} // namespace

PosOrdersRepositoryImpl::PosOrdersRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<QList<PosOrderSummaryEntity>> PosOrdersRepositoryImpl::activeOrders()
{
    const auto api = m_api;
    co_return ordersRepositorySummaries(co_await api->activeOrders());
}

QCoro::Task<QList<PosOrderSummaryEntity>> PosOrdersRepositoryImpl::pendingOrders()
{
    const auto api = m_api;
    co_return ordersRepositorySummaries(co_await api->pendingOrders());
}

QCoro::Task<PosOrdersPollEntity> PosOrdersRepositoryImpl::poll(QString kitchenSig, qint64 knownCount, qint64 sinceId)
{
    const auto api = m_api;
    co_return PosOrdersPollResponseDomain::toEntity(co_await api->poll(kitchenSig, knownCount, sinceId));
}

QCoro::Task<PosOrderActionEntity> PosOrdersRepositoryImpl::acceptOrder(qint64 orderId)
{
    const auto api = m_api;
    co_return PosOrderActionResponseDomain::toEntity(co_await api->acceptOrder(orderId));
}

QCoro::Task<PosOrderActionEntity> PosOrdersRepositoryImpl::rejectOrder(qint64 orderId, std::optional<QString> reason)
{
    const auto api = m_api;
    // The facade takes a plain text, so a missing reason becomes a null QString, for which
    // isEmpty() is true just as for an empty one.
    co_return PosOrderActionResponseDomain::toEntity(co_await api->rejectOrder(orderId, reason.value_or(QString())));
}

QCoro::Task<JsonSnapshot> PosOrdersRepositoryImpl::fetchAppOrdersHistory(std::optional<QString> from, qint64 limit,
                                                                         QString status, std::optional<QString> to)
{
    const auto api = m_api;
    // The facade takes an int, so the 64-bit limit is clamped before the cast: -5 becomes 0 and
    // 3000000000 becomes 2147483647, where a bare cast would wrap to -1294967296.
    const int pageLimit = int(std::clamp<qint64>(limit, 0, std::numeric_limits<int>::max()));
    co_return PosOrdersHistoryResponseDomain::toSnapshot(co_await api->fetchAppOrdersHistory(from, pageLimit, status, to));
}

QCoro::Task<JsonSnapshot> PosOrdersRepositoryImpl::fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                                                std::optional<QString> receiptLang,
                                                                std::optional<QString> settleCurrency)
{
    const auto api = m_api;
    // The parentheses matter: member access binds tighter than co_await, so without them answer()
    // would be looked up on the task and not on its result.
    co_return (co_await api->fetchReceipt(orderId, lineIds, receiptLang, settleCurrency)).answer();
}

QCoro::Task<PosTableOrderEntity> PosOrdersRepositoryImpl::reopenPosOrder(qint64 orderId)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->reopenPosOrder(orderId));
}
