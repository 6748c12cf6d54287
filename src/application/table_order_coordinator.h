#pragma once

#include "core/json.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/value_objects/table_order_bootstrap_data.h"
#include "domain/view_models/table_settlement_input_view.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PosRepositories;

// The per-table flow's entry to the command use cases: each operation forwards to one use case
// with the table key first and lets its failure pass unchanged. Holds no state.
class TableOrderCoordinator
{
public:
    TableOrderCoordinator(std::shared_ptr<const PosRepositories> repositories, QString tableKey);

    const QString &tableKey() const { return m_tableKey; }

    QCoro::Task<PosTableOrderEntity> addItems(QList<Json> items, std::optional<qint64> expectedStateVersion,
                                              std::optional<qint64> orderId) const;
    QCoro::Task<PosTableOrderEntity> updateLine(qint64 lineId, std::optional<qint64> expectedStateVersion,
                                                std::optional<QString> notes, std::optional<double> qty) const;
    QCoro::Task<PosTableOrderEntity> voidLine(PosTableOrderEntity order, qint64 lineId, std::optional<QString> reason,
                                              double qty) const;
    QCoro::Task<PosTableOrderEntity> transferLines(QString toTableKey, QList<qint64> lineIds,
                                                   PosTableOrderEntity order) const;
    // No input, as for a free order: a plain cash settlement.
    QCoro::Task<PosTableOrderEntity> settleTable(PosTableOrderEntity order, QString notes, QString receiptLang,
                                                 std::optional<TableSettlementInputView> input,
                                                 QString settlementId) const;
    QCoro::Task<TableOrderBootstrapData> bootstrap() const;

private:
    std::shared_ptr<const PosRepositories> m_repositories;
    QString m_tableKey;
};
