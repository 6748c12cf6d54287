/*
 * Builds the sales report from a print payload: header, period, completed sales, the shared drawer
 * block, hospitality and a table of top items. The summary goes through a strict reader, so a bad
 * total stops the whole report, whereas a bad row in the top items is only skipped and counted.
 * build() reads its own counts and amounts before laying out, appends nodes to one body in print
 * order, and puts the number of rows that topItemsTable() left out in a note beneath the table.
 */
#include "printing/reports/pos_daily_report.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/reports/pos_cash_drawer_report.h"
#include "printing/reports/pos_report_print_payload.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_print_page.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_report_blocks.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kDailyTopItemRows = 10;

} // namespace

PosPdfNode PosDailyReport::topItemsTable(const Json &topItems, double s, int *unreadable)
{
    // Kept locally and written out at the end, since the caller may pass no counter.
    int skipped = 0;
    const PosPdfTextStyle header = PosReportBlocks::textStyle(s - 4, true);
    const PosPdfTextStyle cell = PosReportBlocks::textStyle(s - 4);
    std::vector<std::vector<PosPdfNode>> rows;
    // Headings and figures stay whole on narrow paper: smaller type rather than a broken number.
    rows.push_back({PosReceiptPdfText::fitted(QStringLiteral("السعر"), header, PosPdfAlign::Right),
                    PosReceiptPdfText::fitted(QStringLiteral("العدد"), header, PosPdfAlign::Center),
                    PosReceiptPdfText::text(QStringLiteral("اسم المادة"), header, PosPdfAlign::Right),
                    PosReceiptPdfText::fitted(QStringLiteral("الإجمالي"), header, PosPdfAlign::Right)});
    if (topItems.is_array()) {
        for (const Json &entry : topItems) {
            // rows already holds the header, so the test is > and not >=: after ten items its size
            // is 11 and the loop ends. Skipped entries add no row, so a later entry can take their
            // place; entries after the tenth printed item are neither read nor counted.
            if (int(rows.size()) > kDailyTopItemRows)
                break;
            // An entry that is no item, or an item without its quantity, is left out and counted:
            // a quantity it does not give is never printed as 0 at a price equal to its revenue.
            if (!entry.is_object()) {
                ++skipped;
                continue;
            }
            const PosJsonReader r = PosJsonReader::tolerant(entry);
            // The one quantity rule ("٣" and "1,5" read 3 and 1.5) and the money bound, numeric text
            // taken: a row whose figure reads as none of them is left out and counted too; the rest
            // of the report stands.
            const PosJsonReader figures = PosJsonReader::strict(entry).withNumericText();
            std::optional<double> q;
            double revenue = 0;
            // Both figures are read inside the try, so a row is either complete or left out.
            // Without the catch, one bad row would end the whole report.
            try {
                // A null "qty_sold" counts as missing, so "qty" is then used.
                q = figures.quantity(r.isMissingOrNull("qty_sold") ? "qty" : "qty_sold");
                revenue = figures.amount("revenue").value_or(0);
            } catch (const PosJsonTypeError &) {
                ++skipped;
                continue;
            }
            if (!q) {
                ++skipped;
                continue;
            }
            // The price is derived, not read: 4 sold for 10000 give 2500. A quantity of 0 cannot
            // be divided by, so the revenue itself stands as the price.
            const double unitPrice = *q != 0 ? revenue / *q : revenue;
            // Both figures can be within bounds and their quotient not: a revenue of 10^14 over a
            // quantity of 0.01 gives 10^16.
            if (std::fabs(unitPrice) > PosJson::maxAmount) {
                ++skipped;
                continue;
            }
            // A difference under a thousandth counts as whole: 2.9995 prints as 3, while 1.5 is
            // 0.5 away from 2 and goes through formatAmount instead.
            const double whole = std::round(*q);
            const QString qtyText = std::fabs(*q - whole) >= 0.001 ? PosReceiptFormat::formatAmount(*q)
                                                                   : QString::number(whole, 'f', 0);
            rows.push_back({PosReceiptPdfText::fitted(PosReceiptFormat::formatAmount(std::fabs(unitPrice)), cell, PosPdfAlign::Right),
                            PosReceiptPdfText::fitted(qtyText, cell, PosPdfAlign::Center),
                            PosReceiptPdfText::text(r.text("name", QString()), cell, PosPdfAlign::Right),
                            PosReceiptPdfText::fitted(PosReceiptFormat::formatAmount(std::fabs(revenue)), cell, PosPdfAlign::Right)});
        }
    }
    PosPdfTableOptions options;
    // Widths and alignments follow the cell order of the rows pushed above, so a column added or
    // moved must change in the header, the item rows and both lists.
    options.columnWidths = {1.1, 0.7, 2.4, 1.1};
    options.columnAlign = {PosPdfAlign::Right, PosPdfAlign::Center, PosPdfAlign::Right, PosPdfAlign::Right};
    options.borderWidth = 0.5;
    options.borderColor = Qt::black;
    options.cellPadding = QMarginsF(2, 3, 2, 3);
    options.direction = Qt::LeftToRight;
    if (unreadable)
        *unreadable = skipped;
    return PosPdf::table(std::move(rows), options);
}

PosReportDocument PosDailyReport::build(const Json &payload, const QDateTime &now, const PosL10n *l10n)
{
    const PosReportPrintPayload p = PosReportPrintPayload::read(payload, now);
    const double s = p.style.fs();
    const PosReceiptSpacing &spacing = p.style.spacing();
    const PosPdfAlign ta = p.style.ta();
    const PosJsonReader rr = PosJsonReader::tolerant(p.report);
    const PosJsonReader sr = PosJsonReader::strict(p.summary);
    const Json *topItems = rr.array("top_items");
    // Worked out only when there are no shift period lines, as the branches below use it only
    // then.
    const QString periodText =
        p.periodLines.isEmpty() ? PosReportBlocks::reportPeriodLabel(p.report, l10n ? l10n : &posL10n()) : QString();

    // Counts are whole and within a till's reach, amounts within 10^15: 2.5 invoices, 1e19 orders
    // or a 401-digit total refuse the report.
    const qint64 completedOrders = PosMapperSupport::reportCount(sr, "completed_orders", 0);
    const double completedTotal = sr.amount("completed_total").value_or(0);
    // Read even when no hospitality line will be printed, so a bad figure here still refuses the
    // report.
    const double hospitalityValue = sr.amount("hospitality_value").value_or(0);
    const qint64 hospitalityOrders = PosMapperSupport::reportCount(sr, "hospitality_orders", 0);

    PosReportBlocks::Elements body;
    body.push_back(PosReceiptPdfText::text(p.restaurantName, PosReportBlocks::textStyle(s + 1, true), ta));
    body.push_back(PosReceiptPdfText::text(rr.text("title", QStringLiteral("تقرير مبيعات")),
                                           PosReportBlocks::textStyle(s - 2), ta));
    const PosPdfTextStyle small = PosReportBlocks::textStyle(s - 3);
    // Three cases, the most detailed first: shift lines with the meta block, a period label
    // followed by the printing time, or the printing time alone.
    if (!p.periodLines.isEmpty()) {
        body.push_back(spacing.v());
        for (PosPdfNode &n : PosReportBlocks::reportMetaBlock(p.printedAt, p.periodLines, p.summary, ta, s))
            body.push_back(std::move(n));
    } else if (!periodText.isEmpty()) {
        body.push_back(spacing.v());
        body.push_back(PosReceiptPdfText::text(periodText, small, ta));
        body.push_back(PosReceiptPdfText::text(p.printedAt, small, ta));
    } else {
        body.push_back(PosReceiptPdfText::text(p.printedAt, small, ta));
    }
    body.push_back(PosReportBlocks::divider());
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("فواتير مكتملة"), QString(), double(completedOrders), s - 3,
                                              false, spacing));
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("مبيعات مكتملة"), p.currencySymbol, completedTotal, s - 3));
    for (PosPdfNode &n : PosCashDrawerReport::cashDrawerLines(p.cashDrawer(), p.currencySymbol, p.baseLabel, spacing, s - 3))
        body.push_back(std::move(n));
    // The count decides and not the value: hospitality worth 0 still prints when it has an order.
    if (hospitalityOrders > 0) {
        body.push_back(PosReportBlocks::totalLine(QStringLiteral("ضيافة على المطعم"), p.currencySymbol, hospitalityValue, s - 3));
        body.push_back(PosReceiptPdfText::text(QStringLiteral("عدد فواتير الضيافة: ")
                                                   + PosBidi::isolateLtr(QString::number(hospitalityOrders)),
                                               PosReportBlocks::textStyle(s - 2, true), ta));
        body.push_back(spacing.v());
    }
    if (topItems && !topItems->empty()) {
        body.push_back(spacing.v(2));
        body.push_back(PosReceiptPdfText::text(QStringLiteral("أكثر الأصناف"), PosReportBlocks::textStyle(s - 3, true),
                                               PosPdfAlign::Center));
        body.push_back(spacing.v(0.5));
        int unreadable = 0;
        body.push_back(topItemsTable(*topItems, s, &unreadable));
        // Of five entries with two unreadable, three rows print and this note ends in 2; with none
        // left out there is no note.
        if (unreadable > 0) {
            const PosL10n &words = l10n ? *l10n : posL10n();
            body.push_back(spacing.v(0.5));
            body.push_back(PosReceiptPdfText::text(
                words.t(QStringLiteral("reports.unreadableRows")) + QLatin1Char(' ') + PosBidi::isolateLtr(QString::number(unreadable)),
                small, ta));
        }
    }

    return PosReportDocument{PosReportBlocks::rollReportColumn(std::move(body)), PosPrintPage::ofLayout(p.style.layout()),
                             PosPrintingService::defaultJobName};
}
