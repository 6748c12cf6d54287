#pragma once

#include "domain/entities/pos_order_summary_entity.h"
#include "domain/entities/pos_orders_history_entity.h"
#include "domain/value_objects/pos_date_format_labels.h"
#include "domain/view_models/pos_app_order_views.h"

// Online orders to their flat view and to the rows of the history report. A "total",
// "line_total" or "pos_floor_table_id" that is present and neither a number nor numeric text
// (integer text for the table id), and a line quantity or id no till can hold, raise
// PosJsonTypeError.
class AppOrderMapper
{
public:
    static PosAppOrderDetailView fromEntity(const PosOrderSummaryEntity &entity);
    // The order object with "id" (when the entity has one) and "status" set from the entity.
    static Json toPrintMap(const PosOrderSummaryEntity &entity);
};

// The order-history answer's period and summary. A summary figure that is present and not a number
// raises PosJsonTypeError.
class OrderHistoryMapper
{
public:
    // The period label is written with the page's labels ("لە … بۆ" on a Kurdish page).
    static PosAppOrdersHistoryView fromEntity(const PosOrdersHistoryEntity &entity,
                                              const PosDateFormatLabels &labels = PosDateFormatLabels());
    // {"orders_count", "total_sales", "cash_iqd", "cash_usd"} for the printed totals.
    static Json printSummary(const PosOrderHistorySummaryView &summary);
};
