#pragma once

#include "application/table_flow_options.h"
#include "domain/view_models/table_settlement_mapper.h"

#include <QHash>
#include <QString>

#include <memory>

class PosRepositories;
class TableOrderFlowBundle;

// Hands out the object graph of an open table by table key, and disposes it when the table-order
// screen closes. The screen builds its own coordinator, so the map holds at most its one bundle.
class PosCoordinator
{
public:
    explicit PosCoordinator(std::shared_ptr<const PosRepositories> repositories, TableFlowOptions options = {});
    ~PosCoordinator();

    PosCoordinator(const PosCoordinator &) = delete;
    PosCoordinator &operator=(const PosCoordinator &) = delete;

    // The key's bundle, built on first use.
    std::shared_ptr<TableOrderFlowBundle> tableFlow(bool taxesByDefault, PosAmountFormatter moneyFormatter,
                                                    qint64 tableId, const QString &tableKey);
    // Removes the key's bundle and stops its heartbeat; nothing for an unknown key.
    void disposeTableFlow(const QString &tableKey);

    const std::shared_ptr<const PosRepositories> &repositories() const { return m_repositories; }

private:
    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<const TableFlowOptions> m_options;
    QHash<QString, std::shared_ptr<TableOrderFlowBundle>> m_flows;
};
