#pragma once

#include "core/json_snapshot.h"

// One order object of an online-order list or poll, kept whole.
class PosOrderSummary
{
public:
    PosOrderSummary() = default;
    explicit PosOrderSummary(JsonSnapshot order)
        : m_order(std::move(order))
    {
    }
    static PosOrderSummary fromJson(Json order) { return PosOrderSummary(JsonSnapshot(std::move(order))); }

    const JsonSnapshot &order() const { return m_order; }
    const Json &json() const { return m_order.snapshot(); }

private:
    JsonSnapshot m_order;
};
