#pragma once

#include "core/json.h"

// Whether the restaurant's taxes apply to an order (the decoded server order object), decided by
// its "service_type": only dine-in orders are taxed.
class PosTaxPolicy
{
public:
    // True when the service type, trimmed and lower-cased, is "dine_in"; a missing or null service
    // type counts as dine-in.
    static bool appliesToTableOrder(const Json &order);
    // The caller's default when the order names no service type (missing, null or blank), else
    // appliesToTableOrder.
    static bool appliesWithDefault(const Json &order, bool fallback);
};
