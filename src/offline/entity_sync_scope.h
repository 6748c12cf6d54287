#pragma once

#include "core/json.h"
#include "offline/pos_mutation_type.h"

#include <QString>

// The scope keys under which orders, lines, payments, print jobs and queued mutations carry their
// on-screen sync state. Table keys are the table's id in decimal ("12").
class EntitySyncScope
{
public:
    static QString order(const QString &tableKey);
    static QString orderItem(const QString &tableKey, qint64 lineId);
    static QString payment(const QString &settlementId);
    // The receipt print of an order uses the job id "receipt:" + order id.
    static QString printJob(const QString &jobId);
    // Wire name + ":" + the payload's "table", else "from_table", else "table_key"; nothing
    // after the colon when none is given.
    static QString mutationTable(PosMutationType type, const Json &payload);
};
