#pragma once

#include "core/json.h"
#include "printing/reports/pos_report_document.h"

#include <QDateTime>
#include <QList>
#include <QString>

class PosL10n;
class PosReceiptLayout;
class PosReportPrintStyle;

// What every print station sold in a period, or one station alone, on the paper of the general
// report layout. Station lines and item revenues are written as the server sent them; only the
// grand total is grouped. Fonts must be loaded before building; a number given as text raises
// PosJsonTypeError.
class PosStationSalesReport
{
public:
    static inline const QString allStationsJobName = QStringLiteral("station-sales.pdf");

    // The station-sales answer ("stations", "grand_revenue", "grand_qty", "period_label"); the
    // server's period label is written in the language of `l10n` (else the interface's).
    static PosReportDocument allStations(const QString &currencySymbol, const PosReceiptLayout &layout,
                                         const Json &report, const QString &restaurantName, const QDateTime &now,
                                         const PosL10n *l10n = nullptr);
    // One station's entry of that answer, under the period label the screen shows.
    static PosReportDocument singleStation(const QString &currencySymbol, const PosReceiptLayout &layout,
                                           const QString &periodLabel, const QString &restaurantName,
                                           const Json &station, const QDateTime &now);

    // "station-" with the station's key and ".pdf", or "station-sales.pdf" without a key.
    static QString singleStationJobName(const Json &station);

private:
    static PosPdfNode build(const QString &currencySymbol, const QString &periodLabel, const QString &restaurantName,
                            const QList<Json> &stations, const PosReportPrintStyle &style, const QString &title,
                            double grandQty, double grandRevenue, const QDateTime &now);
};
