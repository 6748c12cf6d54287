/*
 * Fetches reports through the shared PosApi and maps each kind of answer with its own mapper into
 * the common PosReportEntity. The methods differ mainly in how they treat the period: some filter
 * blank dates through PosReportDates::given(), one passes them on as they are, and others take no
 * dates. No report is cached, so each call makes a new request.
 */
#include "data/repositories/pos_reports_repository_impl.h"

#include "data/repositories/pos_report_dates.h"
#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

PosReportsRepositoryImpl::PosReportsRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchDailyReport(std::optional<qint64> registerId)
{
    const auto api = m_api;
    co_return PosDailyReportDomain::toEntity(co_await api->fetchDailyReport(registerId));
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchRangeReport(QString from, std::optional<qint64> registerId,
                                                                        QString to)
{
    const auto api = m_api;
    // Both dates go to the facade as plain texts without given(), so a blank one arrives there as
    // a text and not as std::nullopt.
    co_return PosRangeReportDomain::toEntity(co_await api->fetchRangeReport(from, registerId, to));
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchDebtsReport(QString from, std::optional<qint64> registerId,
                                                                        QString to)
{
    const auto api = m_api;
    // given() turns "" and "  " into std::nullopt; a text with spaces around it passes with those
    // spaces, as only the test uses the trimmed copy.
    co_return PosDebtsReportDomain::toEntity(
        co_await api->fetchDebtsReport(PosReportDates::given(from), registerId, PosReportDates::given(to)));
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchInvoicesReport(QString from, qint64 limit,
                                                                           std::optional<qint64> registerId, QString to)
{
    // The interface requires the parameter but the facade call has no place for it, so limits of
    // 10 and 1000 give the same request.
    Q_UNUSED(limit)
    const auto api = m_api;
    co_return PosInvoicesReportDomain::toEntity(
        co_await api->fetchInvoicesReport(PosReportDates::given(from), registerId, PosReportDates::given(to)));
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchReportPrintPayload(QString from,
                                                                               std::optional<qint64> registerId,
                                                                               QString to)
{
    const auto api = m_api;
    co_return PosReportPrintPayloadDomain::toEntity(
        co_await api->fetchReportPrintPayload(PosReportDates::given(from), registerId, PosReportDates::given(to)));
}

QCoro::Task<PosReportEntity> PosReportsRepositoryImpl::fetchShiftTablesSnapshot()
{
    const auto api = m_api;
    co_return PosShiftTablesDomain::toEntity(co_await api->fetchShiftTablesSnapshot());
}
