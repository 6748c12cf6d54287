/*
 * Wraps each object of "orders" in a summary, in list order; one non-object element fails the
 * whole read.
 */
#include "models/pos_orders_list_response.h"

#include "core/pos_json_reader.h"

PosOrdersListResponse PosOrdersListResponse::fromJson(const Json &answer)
{
    PosOrdersListResponse model;
    for (Json &order : PosJsonReader::strict(answer).objectList("orders"))
        model.m_orders.append(PosOrderSummary::fromJson(std::move(order)));
    return model;
}
