#pragma once

#include "core/json.h"
#include "printing/reports/pos_report_document.h"
#include "printing/toolkit/pos_report_blocks.h"

#include <QDateTime>
#include <QString>

// The cash-drawer report ("حركة الصندوق"): the restaurant, the period with its tables and guests,
// and the drawer's balances per currency with the period's total and the exchange rates. Its
// drawer block is also part of the daily report. Fonts must be loaded before building.
class PosCashDrawerReport
{
public:
    // The report print payload {"layout", "restaurant", "report"}, on the paper of its layout;
    // `now` stands in for a missing or unreadable "printed_at". A number given as text raises
    // PosJsonTypeError.
    static PosReportDocument build(const Json &payload, const QDateTime &now);

    // The drawer block: nothing without a drawer map holding "total_iqd".
    static PosReportBlocks::Elements cashDrawerLines(const Json *cashDrawer, const QString &currencySymbol,
                                                     const QString &baseLabel, const PosReceiptSpacing &spacing,
                                                     double fontSize);
};
