/*
 * Builds the text keys of sync states by joining a kind prefix and an id with colons, so that
 * equal ids of different kinds never meet.
 */
#include "offline/entity_sync_scope.h"

#include "offline/pos_mutation_record.h"

QString EntitySyncScope::order(const QString &tableKey)
{
    return QStringLiteral("order:") + tableKey;
}

QString EntitySyncScope::orderItem(const QString &tableKey, qint64 lineId)
{
    return QStringLiteral("order_item:") + tableKey + QLatin1Char(':') + QString::number(lineId);
}

QString EntitySyncScope::payment(const QString &settlementId)
{
    return QStringLiteral("payment:") + settlementId;
}

QString EntitySyncScope::printJob(const QString &jobId)
{
    return QStringLiteral("print_job:") + jobId;
}

QString EntitySyncScope::mutationTable(PosMutationType type, const Json &payload)
{
    return type.wireName() + QLatin1Char(':') + PosMutationRecord::tableOf(payload);
}
