#pragma once

#include "core/json.h"
#include "printing/toolkit/pos_report_print_style.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the cash-drawer and daily reports read alike from the report print payload {"layout",
// "restaurant", "report"}: the style of its layout, the report and its summary (empty when
// missing), the restaurant's name, the currency texts, the period lines and the printed-at text.
struct PosReportPrintPayload
{
    PosReportPrintStyle style;
    Json report;
    Json summary;
    QString restaurantName;
    QString currencySymbol;
    QString baseLabel;
    QStringList periodLines;
    QString printedAt;

    // `now` stands in for a missing or unreadable "printed_at".
    static PosReportPrintPayload read(const Json &payload, const QDateTime &now);
    // The summary's "cash_drawer" map, or null.
    const Json *cashDrawer() const;
};
