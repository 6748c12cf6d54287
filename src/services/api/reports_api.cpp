/*
 * Fetches the sales reports, one GET per call, and decodes each answer into its response type.
 * Methods that take a period or register gather them in a query that is appended to the report's
 * path. Each coroutine first copies the shared client pointer into a local, so the client lives
 * until the answer arrives even if this object is gone by then; QCoro tasks start at once, so the
 * copy is taken before the caller goes on.
 */
#include "services/api/reports_api.h"

#include "services/api/pos_api_path.h"

namespace {

// The name goes in unescaped, so it must be a plain Latin-1 path segment: "daily" gives
// /api/v1/pos/reports/daily.
QString reportPath(const char *name)
{
    return QStringLiteral("/api/v1/pos/reports/") + QLatin1String(name);
}

} // namespace

ReportsApi::ReportsApi(std::shared_ptr<PosApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<PosDailyReportResponse> ReportsApi::fetchDailyReport(std::optional<qint64> registerId)
{
    auto client = m_client;
    PosApiPath::Query query;
    PosApiPath::addRegister(query, registerId);
    co_return PosDailyReportResponse::fromJson(co_await client->get(PosApiPath::withQuery(reportPath("daily"), query)));
}

// Both dates are required here, and the register stands between them in the argument list.
QCoro::Task<PosRangeReportResponse> ReportsApi::fetchRangeReport(QString from, std::optional<qint64> registerId, QString to)
{
    auto client = m_client;
    PosApiPath::Query query;
    PosApiPath::addPeriod(query, from, to);
    PosApiPath::addRegister(query, registerId);
    co_return PosRangeReportResponse::fromJson(co_await client->get(PosApiPath::withQuery(reportPath("range"), query)));
}

QCoro::Task<PosInvoicesReportResponse> ReportsApi::fetchInvoicesReport(std::optional<QString> from,
                                                                       std::optional<qint64> registerId,
                                                                       std::optional<QString> to)
{
    auto client = m_client;
    // The fixed limit is set before the optional filters, so it goes out even when none of them is
    // given.
    PosApiPath::Query query{{QStringLiteral("limit"), QStringLiteral("500")}};
    PosApiPath::addPeriod(query, from, to);
    PosApiPath::addRegister(query, registerId);
    co_return PosInvoicesReportResponse::fromJson(co_await client->get(PosApiPath::withQuery(reportPath("invoices"), query)));
}

QCoro::Task<PosDebtsReportResponse> ReportsApi::fetchDebtsReport(std::optional<QString> from,
                                                                 std::optional<qint64> registerId,
                                                                 std::optional<QString> to)
{
    auto client = m_client;
    PosApiPath::Query query;
    PosApiPath::addPeriod(query, from, to);
    PosApiPath::addRegister(query, registerId);
    co_return PosDebtsReportResponse::fromJson(co_await client->get(PosApiPath::withQuery(reportPath("debts"), query)));
}

QCoro::Task<PosReportPrintPayloadResponse> ReportsApi::fetchReportPrintPayload(std::optional<QString> from,
                                                                               std::optional<qint64> registerId,
                                                                               std::optional<QString> to)
{
    auto client = m_client;
    PosApiPath::Query query;
    // Without a start the server prints the current shift, whatever the end.
    if (from)
        PosApiPath::addPeriod(query, from, to);
    // Added outside the condition above: an end without a start is dropped, but register 3 still
    // goes out with the request.
    PosApiPath::addRegister(query, registerId);
    co_return PosReportPrintPayloadResponse::fromJson(co_await client->get(PosApiPath::withQuery(reportPath("print"), query)));
}

QCoro::Task<PosShiftTablesResponse> ReportsApi::fetchShiftTablesSnapshot()
{
    auto client = m_client;
    co_return PosShiftTablesResponse::fromJson(co_await client->get(reportPath("shift-tables")));
}
