/*
 * Keeps one bundle per table key and hands out the same shared one until disposeTableFlow removes
 * it; the next request then builds a new one.
 */
#include "application/pos_coordinator.h"

#include "application/table_order_flow_bundle.h"

PosCoordinator::PosCoordinator(std::shared_ptr<const PosRepositories> repositories, TableFlowOptions options)
    : m_repositories(std::move(repositories))
    , m_options(std::make_shared<const TableFlowOptions>(std::move(options)))
{
}

PosCoordinator::~PosCoordinator() = default;

std::shared_ptr<TableOrderFlowBundle> PosCoordinator::tableFlow(bool taxesByDefault, PosAmountFormatter moneyFormatter,
                                                                qint64 tableId, const QString &tableKey)
{
    // For a known key the other arguments are ignored, so the bundle keeps the tax default,
    // formatter and table id it was built with.
    if (const auto it = m_flows.constFind(tableKey); it != m_flows.constEnd())
        return *it;
    auto bundle = std::make_shared<TableOrderFlowBundle>(taxesByDefault, std::move(moneyFormatter), m_repositories,
                                                         tableId, tableKey, m_options);
    m_flows.insert(tableKey, bundle);
    return bundle;
}

void PosCoordinator::disposeTableFlow(const QString &tableKey)
{
    // Other holders of the pointer keep the object, but disposed.
    const std::shared_ptr<TableOrderFlowBundle> bundle = m_flows.take(tableKey);
    if (bundle)
        bundle->dispose();
}
