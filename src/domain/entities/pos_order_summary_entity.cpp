#include "domain/entities/pos_order_summary_entity.h"

PosOrderSummaryEntity posOrderSummaryFromMap(const Json &map)
{
    const auto read = PosJsonReader::tolerant(map);
    return PosOrderSummaryEntity(read.withNumericText().wholeNumber("id"), read.text("status", QString()),
                                 JsonSnapshot::fromJson(map));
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
