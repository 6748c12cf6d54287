#pragma once

#include "models/pos_json_response.h"

#include <QList>

#include <optional>

// The answer of every table-order operation.
class PosTableOrderResponse final : public PosKeptResponse<PosTableOrderResponse>
{
public:
    // A copy of "order" when it is an object.
    std::optional<Json> order() const;
    // The order's "lines" when the order exists and has that key, else the answer's own "lines";
    // read as a list of objects (an element that is not an object is a PosJsonTypeError).
    QList<Json> lines() const;
};
