#pragma once

#include "core/json.h"
#include "printing/reports/pos_report_document.h"

#include <QDateTime>
#include <QString>

// The lines voided after they reached the kitchen: a header with their count and value, then one
// block per line with its quantity, table, value, reason, time and who voided it. Always an 80 mm
// roll with fixed sizes. Fonts must be loaded before building; a "qty", "line_total",
// "items_count" or "lines_total" given as text raises PosJsonTypeError.
class PosKitchenVoidsReport
{
public:
    static inline const QString jobName = QStringLiteral("kitchen-voids.pdf");

    // The kitchen-voids answer ("items", "items_count", "lines_total").
    static PosReportDocument build(const QString &currencySymbol, const QString &periodLabel, const Json &report,
                                   const QString &restaurantName, const QDateTime &now);
};
