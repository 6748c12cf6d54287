#include "domain/mappers/app_order_mapper.h"

#include "domain/mappers/pos_mapper_support.h"
#include "domain/services/pos_date_format_core.h"

using namespace PosMapperSupport;

PosAppOrderDetailView AppOrderMapper::fromEntity(const PosOrderSummaryEntity &entity)
{
    // Numeric text counts as a number, as in the server's order format ("12500.00" from servers
    // that send decimals as text) and as the poller reads the same order.
    const PosJsonReader r = PosJsonReader::strict(entity.order()).withNumericText();
    PosAppOrderDetailView v;
    v.id = entity.id().value_or(0);
    v.status = entity.status();
    if (const Json *items = r.value("items"); items && items->is_array()) {
        v.lines.reserve(qsizetype(items->size()));
        for (const Json &element : *items) {
            if (!element.is_object())
                continue;
            checkHoldableLine(element);
            const PosJsonReader line = PosJsonReader::strict(element).withNumericText();
            // Shown on the card, so read as the screen, the ticket and the receipt read it, never as
            // sent; a price beyond what a till holds is refused as on a receipt.
            v.lines.append({line.quantity("qty", 1), textOr(line, "name", QString()), line.amount("line_total")});
        }
    }
    v.total = r.amount("total").value_or(0);
    v.currency = textOr(r, "currency", QString()).trimmed();
    v.address = textOr(r, "address", QString()).trimmed();
    v.notes = textOr(r, "notes", QString()).trimmed();
    v.tableLabel = textOr(r, "table_label", QString()).trimmed();
    v.phone = textOr(r, "phone", QStringLiteral("—"));
    v.serviceType = textOr(r, "service_type", QString());
    v.posFloorTableId = r.id("pos_floor_table_id");
    if (const Json *created = r.value("created_at"))
        v.createdAt = *created;
    return v;
}

Json AppOrderMapper::toPrintMap(const PosOrderSummaryEntity &entity)
{
    Json map = entity.order().is_object() ? entity.order() : Json::object();
    if (entity.id())
        map["id"] = *entity.id();
    map["status"] = entity.status().toStdString();
    return map;
}

PosAppOrdersHistoryView OrderHistoryMapper::fromEntity(const PosOrdersHistoryEntity &entity, const PosDateFormatLabels &labels)
{
    const PosJsonReader r = entity.snapshot().reader();
    PosAppOrdersHistoryView v;
    QString label;
    if (const Json *period = r.object("period"))
        label = PosJsonReader::tolerant(*period).text("label").value_or(QString());
    const QString converted = PosDateFormatCore::formatPeriodLabelFromApi(label, labels);
    v.periodLabel = converted.isEmpty() ? label : converted;

    if (const Json *summary = r.object("summary")) {
        // Numeric text counts as a number here too, as in the orders of the same answer.
        const PosJsonReader s = PosJsonReader::strict(*summary).withNumericText();
        v.summary = {s.wholeNumber("orders_count", 0), s.number("total_sales", 0), s.number("cash_iqd", 0),
                     s.number("cash_usd", 0)};
    }
    v.restaurantName = textOr(r, "restaurant_name", QStringLiteral("Velmora"));
    v.currency = textOr(r, "currency", QString()).trimmed();
    return v;
}

Json OrderHistoryMapper::printSummary(const PosOrderHistorySummaryView &summary)
{
    Json m = Json::object();
    m["orders_count"] = summary.ordersCount;
    m["total_sales"] = summary.totalSales;
    m["cash_iqd"] = summary.cashIqd;
    m["cash_usd"] = summary.cashUsd;
    return m;
}
