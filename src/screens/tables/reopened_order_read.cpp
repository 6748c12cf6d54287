#include "screens/tables/reopened_order_read.h"

#include "core/pos_api_exception.h"
#include "data/pos_repositories.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "domain/usecases/pos_use_cases.h"
#include "util/pos_network_errors.h"

namespace {

std::optional<ShiftTableRowView> openRow(const QList<ShiftTableRowView> &rows, qint64 orderId)
{
    for (const ShiftTableRowView &row : rows)
        if (row.orderId == orderId)
            return row;
    return std::nullopt;
}

} // namespace

namespace ReopenedOrderRead {

bool unanswered(const std::exception_ptr &failure)
{
    return PosApiException::refusedRepeat(failure, {409, 422}) || PosNetworkErrors::isRetryableRead(failure);
}

QCoro::Task<std::optional<Reopened>> find(std::shared_ptr<const PosRepositories> repositories,
                                          QList<PosFloorView> floors, qint64 orderId)
{
    const PosReportEntity snapshot = co_await repositories->useCases->queries.getShiftTablesSnapshot.execute();
    const ShiftTablesSummaryView shift = ReportMapper::shiftTablesSummary(snapshot);
    const std::optional<ShiftTableRowView> row = openRow(shift.dineIn.open.tables, orderId);
    if (!row) {
        if (openRow(shift.delivery.open.orders, orderId) || openRow(shift.dineIn.open.orders, orderId))
            co_return Reopened{};
        co_return std::nullopt;
    }
    // The shift names the table by its label; a label may repeat, so each table bearing it is read
    // until one holds the order. The order is reopened either way: a table that does not read only
    // leaves it without a table to open.
    const QString label = row->label.trimmed();
    for (const PosFloorView &floor : floors) {
        for (const PosFloorTableView &table : floor.tables()) {
            if (!table.id() || table.label().trimmed() != label)
                continue;
            std::optional<qint64> held;
            try {
                const PosTableOrderEntity read
                    = co_await repositories->tablesRepository->fetchTableOrder(QString::number(*table.id()));
                held = OrderStateMapper::fromEntity(read).orderId();
            } catch (...) {
            }
            if (held == orderId)
                co_return Reopened{table.id(), table.label()};
        }
    }
    co_return Reopened{std::nullopt, label};
}

} // namespace ReopenedOrderRead
