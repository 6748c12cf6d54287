#include "domain/entities/pos_order_summary_entity.h"

#include "domain/mappers/pos_mapper_support.h"

PosOrderSummaryEntity posOrderSummaryFromMap(const Json &map)
{
    // The cards map their order while they are built and painted, where a failure cannot be
    // reported: an id or a quantity no till holds fails here, with the answer that brought it.
    PosMapperSupport::checkHoldableOrder(map);
    const auto read = PosJsonReader::tolerant(map);
    read.withNumericText().id("pos_floor_table_id");
    return PosOrderSummaryEntity(read.withNumericText().id("id"), read.text("status", QString()), JsonSnapshot::fromJson(map));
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
