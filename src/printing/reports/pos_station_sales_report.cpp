/*
 * Lays out what print stations sold as a printable report: a heading, the total and the sold
 * quantity, then the items station by station. Both public entries pass the server's JSON through
 * PosPrintServerText::plain, read the totals and hand everything to the shared build(), then wrap
 * its node tree with the page of the layout and a job name. Totals and quantities go through
 * strict readers, names and labels through tolerant ones. The totals at the top are the server's
 * own figures; nothing here adds up items or stations.
 */
#include "printing/reports/pos_station_sales_report.h"

#include "core/pos_json_reader.h"
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_report_format.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_print_page.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_report_blocks.h"
#include "printing/toolkit/pos_report_print_style.h"

namespace {

// The display label comes first, then the station's key, then an empty text, so a station without
// a label is still named by its key.
QString stationLabelOf(const Json &station)
{
    const PosJsonReader r = PosJsonReader::tolerant(station);
    if (const std::optional<QString> label = r.text("station_label"))
        return *label;
    return r.text("station", QString());
}

} // namespace

// Built from the key, not the display label. The key is trimmed first, so a key of blanks counts
// as none, while " grill " gives "station-grill.pdf".
QString PosStationSalesReport::singleStationJobName(const Json &station)
{
    const QString key = PosJsonReader::tolerant(station).text("station", QString()).trimmed();
    return key.isEmpty() ? allStationsJobName : QStringLiteral("station-") + key + QStringLiteral(".pdf");
}

PosReportDocument PosStationSalesReport::allStations(const QString &currencySymbol, const PosReceiptLayout &layout,
                                                     const Json &answer, const QString &restaurantName,
                                                     const QDateTime &now, const PosL10n *l10n)
{
    // Declared ahead of the reference and kept to the end of the function, because `report` may
    // refer into it.
    std::optional<Json> held;
    const Json &report = PosPrintServerText::plain(answer, held);
    const PosJsonReader r = PosJsonReader::strict(report);
    const PosReportPrintStyle style = PosReportPrintStyle::fromLayout(layout);
    // The period is formatted here from the server's text, whereas singleStation() takes a label
    // that is ready to print.
    const QString periodLabel = PosDateFormatCore::formatPeriodLabelFromApi(
        PosJsonReader::tolerant(report).text("period_label", QString()).trimmed(),
        PosReportFormat::labels(l10n ? l10n : &posL10n()));
    // An empty list still gives a document: the heading, the total and the quantity, with no
    // station under them.
    const QList<Json> stations = PosJsonReader::tolerant(report).objectList("stations");
    // A grand total without a value prints as 0; it is not worked out from the stations.
    return PosReportDocument{build(currencySymbol, periodLabel, restaurantName, stations, style,
                                   QStringLiteral("مبيعات المحطات"), r.quantity("grand_qty", 0),
                                   r.amount("grand_revenue").value_or(0), now),
                             PosPrintPage::ofLayout(layout), allStationsJobName};
}

PosReportDocument PosStationSalesReport::singleStation(const QString &currencySymbol, const PosReceiptLayout &layout,
                                                       const QString &periodLabel, const QString &restaurantName,
                                                       const Json &entry, const QDateTime &now)
{
    std::optional<Json> held;
    const Json &station = PosPrintServerText::plain(entry, held);
    const PosJsonReader r = PosJsonReader::strict(station);
    const PosReportPrintStyle style = PosReportPrintStyle::fromLayout(layout);
    // The one station goes in as a list of one, which makes build() leave out the station's own
    // heading. Its "qty_total" and "revenue_total" take the place of the grand totals, so the
    // figures are not printed twice.
    return PosReportDocument{build(currencySymbol, periodLabel, restaurantName, {station}, style,
                                   QStringLiteral("مبيعات ") + stationLabelOf(station), r.quantity("qty_total", 0),
                                   r.amount("revenue_total").value_or(0), now),
                             PosPrintPage::ofLayout(layout), singleStationJobName(station)};
}

// The order in which nodes are pushed to `body` is the order on paper. The period label goes in as
// given, while the symbol and the restaurant's name are first put through
// PosPrintServerText::plain.
PosPdfNode PosStationSalesReport::build(const QString &symbolGiven, const QString &periodLabel,
                                        const QString &restaurantGiven, const QList<Json> &stations,
                                        const PosReportPrintStyle &style, const QString &title, double grandQty,
                                        double grandRevenue, const QDateTime &now)
{
    // The screen hands these on from the report: server text, in its logical order. The period is
    // the screen's own text, its dates isolated by it.
    const QString currencySymbol = PosPrintServerText::plain(symbolGiven);
    const QString restaurantName = PosPrintServerText::plain(restaurantGiven);
    // The other sizes are steps from this one: with 12, the restaurant's name is 13 and bold, the
    // title 10, the period and the total 9, the items 8.
    const double s = style.fs();
    const PosReceiptSpacing &spacing = style.spacing();
    const double u = spacing.unit();
    const PosPdfAlign ta = style.ta();
    // Decided by the count alone, so an answer of allStations() that holds one station is also
    // laid out without a station heading.
    const bool single = stations.size() == 1;
    const PosPdfTextStyle small = PosReportBlocks::textStyle(s - 4);
    PosReportBlocks::Elements body;
    body.push_back(PosReceiptPdfText::text(restaurantName, PosReportBlocks::textStyle(s + 1, true), ta));
    body.push_back(PosReceiptPdfText::text(title, PosReportBlocks::textStyle(s - 2), ta));
    for (PosPdfNode &n : PosReportBlocks::periodHeaderLines(periodLabel, s - 3, spacing))
        body.push_back(std::move(n));
    body.push_back(PosReceiptPdfText::text(PosReportBlocks::dateTime12(now), PosReportBlocks::textStyle(s - 3), ta));
    body.push_back(PosReportBlocks::divider());
    body.push_back(PosReportBlocks::totalLine(single ? QStringLiteral("إجمالي المحطة") : QStringLiteral("إجمالي المبيعات"),
                                              currencySymbol, grandRevenue, s - 3, false, spacing));
    // The number is isolated as left-to-right so that the Arabic text around it cannot reorder its
    // digits and signs.
    body.push_back(PosReceiptPdfText::text(QStringLiteral("كمية مباعة: ") + PosBidi::isolateLtr(PosReportBlocks::fmtQtyPrint(grandQty)),
                                           small, ta));
    body.push_back(spacing.v(2));

    // One set of options serves all item rows. Left to right puts the name first, then the
    // quantity, then the amount; Top keeps the figures beside the first line of a name that wraps.
    PosPdfRowOptions itemRow;
    itemRow.direction = Qt::LeftToRight;
    itemRow.cross = PosPdfVAlign::Top;
    itemRow.fullWidth = true;
    for (const Json &station : stations) {
        const PosJsonReader r = PosJsonReader::strict(station);
        // With several stations, each gets its label and a line of its own totals before its
        // items.
        if (!single) {
            body.push_back(PosReceiptPdfText::text(stationLabelOf(station), PosReportBlocks::textStyle(s - 1, true)));
            // This line is joined by hand, so each number is isolated separately and the currency
            // symbol is normalized here.
            body.push_back(PosReceiptPdfText::text(PosBidi::isolateLtr(PosReportBlocks::fmtQtyPrint(r.quantity("qty_total", 0)))
                                                       + QStringLiteral(" وحدة · ")
                                                       + PosBidi::isolateLtr(PosReportBlocks::plainNumber(station, "revenue_total"))
                                                       + QLatin1Char(' ') + PosReceiptFormat::normalizeCurrencySymbol(currencySymbol),
                                                   small));
            body.push_back(PosReportBlocks::divider());
        }
        for (const Json &item : PosJsonReader::tolerant(station).objectList("items")) {
            const PosJsonReader i = PosJsonReader::strict(item);
            const QString qty = PosReportBlocks::fmtQtyPrint(i.quantity("qty_sold", 0)) + QStringLiteral("×");
            // The flexible name takes the width that the quantity and the amount leave. The
            // padding is below the row alone, and the max() turns a negative unit into no padding.
            body.push_back(PosPdf::padding(
                QMarginsF(0, 0, 0, std::max(0.0, u)),
                PosPdf::row({PosPdf::flexible(PosReceiptPdfText::text(PosJsonReader::tolerant(item).text("name", QString()),
                                                                      small, PosPdfAlign::Right)),
                             PosPdf::gap(spacing.xs(), 0), PosReceiptPdfText::text(qty, small),
                             PosPdf::gap(spacing.xs(), 0),
                             PosReceiptPdfText::amount(PosReportBlocks::plainNumber(item, "revenue"), small, currencySymbol)},
                            itemRow)));
        }
        body.push_back(spacing.v(1.5));
    }
    return PosReportBlocks::rollReportColumn(std::move(body));
}
