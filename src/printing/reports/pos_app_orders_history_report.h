#pragma once

#include "core/json.h"
#include "printing/reports/pos_report_document.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The online (app) orders of a period as the order-history section lists them, with the period's
// totals, on an 80 mm roll with fixed sizes. At most the first 80 orders are printed. Fonts must be
// loaded before building. A summary figure given as text, or an order total that is neither a
// number nor numeric text, raises PosJsonTypeError.
class PosAppOrdersHistoryReport
{
public:
    static inline const QString jobName = QStringLiteral("app-orders-history.pdf");
    static constexpr int maxOrders = 80;

    // `orders` are the orders' print maps ("id", "status", "total", "phone"); `summary` holds
    // "orders_count", "total_sales", "cash_iqd", "cash_usd" and "cash_eur".
    static PosReportDocument build(const QString &currency, const QList<Json> &orders, const QString &periodLabel,
                                   const QString &restaurantName, const Json &summary, const QDateTime &now);
};
