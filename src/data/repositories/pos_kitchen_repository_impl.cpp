/*
 * Carries kitchen work to the server facade: table order changes, the print queue and two reports.
 * Each method makes one facade call and, except for the acknowledgement, maps the answer to an
 * entity. Nothing is stored between calls and no cache is touched, so a caller that changes an
 * order must see to cached data itself.
 */
#include "data/repositories/pos_kitchen_repository_impl.h"

#include "data/repositories/pos_report_dates.h"
#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

PosKitchenRepositoryImpl::PosKitchenRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<PosTableOrderEntity> PosKitchenRepositoryImpl::dispatchTable(QString tableKey, qint64 orderId)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->dispatchTable(tableKey, orderId));
}

// Answers with the table's order as mapped from the response, like the other two order changes.
// The quantity and the optional reason are passed on without a check here.
QCoro::Task<PosTableOrderEntity> PosKitchenRepositoryImpl::voidTableLine(QString tableKey, qint64 lineId,
                                                                         std::optional<QString> reason, double qty)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->voidTableLine(tableKey, lineId, reason, qty));
}

QCoro::Task<PosTableOrderEntity> PosKitchenRepositoryImpl::setTableLineHospitality(QString tableKey, qint64 lineId,
                                                                                   bool isHospitality)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->setTableLineHospitality(tableKey, lineId, isHospitality));
}

// No position is remembered here: the caller supplies sinceId for each poll, and polling does not
// acknowledge the jobs it returns.
QCoro::Task<PosPrintQueuePollEntity> PosKitchenRepositoryImpl::pollPrintQueue(qint64 sinceId)
{
    const auto api = m_api;
    co_return PosPrintQueuePollResponseDomain::toEntity(co_await api->pollPrintQueue(sinceId));
}

QCoro::Task<void> PosKitchenRepositoryImpl::ackPrintJob(qint64 printJobId)
{
    const auto api = m_api;
    co_await api->ackPrintJob(printJobId);
}

// Both dates pass through PosReportDates::given, while registerId goes on unchanged, empty or not.
// The converted dates are temporaries of the co_await expression, so they live until the call has
// finished.
QCoro::Task<PosReportEntity> PosKitchenRepositoryImpl::fetchKitchenVoidsReport(QString from,
                                                                               std::optional<qint64> registerId,
                                                                               QString to)
{
    const auto api = m_api;
    co_return PosKitchenVoidsReportDomain::toEntity(
        co_await api->fetchKitchenVoidsReport(PosReportDates::given(from), registerId, PosReportDates::given(to)));
}

// Treats its arguments as the voids report does, but needs its own mapper for the response.
QCoro::Task<PosReportEntity> PosKitchenRepositoryImpl::fetchStationSalesReport(QString from,
                                                                               std::optional<qint64> registerId,
                                                                               QString to)
{
    const auto api = m_api;
    co_return PosStationSalesReportDomain::toEntity(
        co_await api->fetchStationSalesReport(PosReportDates::given(from), registerId, PosReportDates::given(to)));
}
