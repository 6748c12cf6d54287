#pragma once

#include "models/pos_json_response.h"
#include "models/pos_order_summary.h"

#include <QList>
#include <QString>

#include <optional>

// The online-order poll answer.
class PosOrdersPollResponse final : public PosKeptResponse<PosOrdersPollResponse>
{
public:
    // "kitchen_sig" as text (empty when missing), trimmed.
    QString kitchenSig() const;
    // "orders" as a list of objects (a non-object element is a PosJsonTypeError).
    QList<Json> orders() const;
    // "latest" when it is an object.
    std::optional<PosOrderSummary> latestOrder() const;
    // "pending_count" as a whole number (integer text accepted), 0 when it cannot be read.
    qint64 pendingCount() const;
    // "has_new" is exactly true.
    bool hasNew() const;
};
