#include "domain/entities/pos_order_summary_entity.h"

#include "domain/mappers/app_order_mapper.h"

PosOrderSummaryEntity posOrderSummaryFromMap(const Json &map)
{
    const auto read = PosJsonReader::tolerant(map);
    PosOrderSummaryEntity order(read.withNumericText().id("id"), read.text("status", QString()), JsonSnapshot::fromJson(map));
    // The cards map their order while they are built and painted, where a failure cannot be
    // reported: an order they could not read fails here, with the answer that brought it.
    AppOrderMapper::fromEntity(order);
    return order;
}

QList<PosOrderSummaryEntity> posOrderSummariesFromRaw(const Json *raw)
{
    QList<PosOrderSummaryEntity> out;
    if (!raw || !raw->is_array())
        return out;
    for (const Json &element : *raw)
        // Elements that are not objects carry no order; they are skipped.
        if (element.is_object())
            out.append(posOrderSummaryFromMap(element));
    return out;
}
