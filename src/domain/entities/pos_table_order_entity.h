#pragma once

#include "core/json_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// A table-order answer: the whole answer around one order (under "order"), the kitchen and void
// print jobs the operation created, the lines printed and, after a line transfer, both orders.
class PosTableOrderEntity
{
public:
    PosTableOrderEntity() = default;
    PosTableOrderEntity(JsonSnapshot response, QList<JsonSnapshot> items)
        : m_response(std::move(response))
        , m_items(std::move(items))
    {
    }

    // The answer {"order": order}, with a snapshot per object element of the order's "items".
    static PosTableOrderEntity fromOrderMap(const Json &order);
    // The kitchen-pending test on a raw line object.
    static bool lineNeedsKitchenDispatch(const Json &line);
    // Marks the quantity an optimistic addition folded into a line that has an id of the server's
    // (as "_optimistic" marks a line built here): that quantity is not the server's yet.
    static constexpr const char *optimisticQtyKey = "_optimistic_qty";

    const JsonSnapshot &response() const { return m_response; }
    // The answer's line objects.
    const QList<JsonSnapshot> &items() const { return m_items; }

    // "order" is an object.
    bool hasEmbeddedOrder() const;
    // A copy of "order" when it is an object.
    std::optional<Json> embeddedOrder() const;
    std::optional<Json> fromOrderAfterTransfer() const;
    std::optional<Json> toOrderAfterTransfer() const;
    // The source / destination table's order after a line transfer, as an entity.
    std::optional<PosTableOrderEntity> sourceOrderAfterTransferEntity() const;
    std::optional<PosTableOrderEntity> destinationOrderAfterTransferEntity() const;
    std::optional<qint64> toTableIdAfterTransfer() const;
    std::optional<QString> toTableLabelAfterTransfer() const;
    // Copies of the object elements of "jobs" / "void_jobs".
    QList<Json> kitchenPrintJobs() const;
    QList<Json> voidPrintJobs() const;
    qint64 printedCount() const;
    // A copy of the first line of the embedded order whose id, truncated, is the id.
    std::optional<Json> lineMapById(qint64 id) const;
    int kitchenPendingLineCount() const;
    // The picture while a kitchen dispatch is being sent: every line that needs the kitchen marked
    // as sent, and "printed_count" set to their number when there are any.
    PosTableOrderEntity withOptimisticKitchenDispatch() const;

    std::optional<qint64> tableId() const;
    QString tableLabel() const;
    int voidJobsCount() const;
    bool hasQueuedVoidJobs() const { return voidJobsCount() > 0; }

private:
    const Json *orderObject() const;

    JsonSnapshot m_response;
    QList<JsonSnapshot> m_items;
};
