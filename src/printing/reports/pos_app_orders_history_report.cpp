/*
 * Turns a period's app orders and their summary map into one column for the 80 mm roll: title and
 * period, then the totals, then a heading row per order. The totals come from the summary as given
 * and are not added up from the orders. Summary figures go through a strict reader, while an
 * order's texts go through a tolerant one and its total through a strict one that also takes
 * numeric text. Nodes are gathered in body in print order and moved into the roll column at the
 * end.
 */
#include "printing/reports/pos_app_orders_history_report.h"

#include "core/pos_json_reader.h"
#include "domain/mappers/pos_mapper_support.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_report_blocks.h"

PosReportDocument PosAppOrdersHistoryReport::build(const QString &currencyGiven, const QList<Json> &orders,
                                                   const QString &periodLabel, const QString &restaurantGiven,
                                                   const Json &summary, const QDateTime &now)
{
    // Server text in its logical order (the orders' texts are made plain as each is printed); the
    // period is the screen's own text, its dates isolated by it.
    const QString currency = PosPrintServerText::plain(currencyGiven);
    const QString restaurantName = PosPrintServerText::plain(restaurantGiven);
    const auto style = PosReportBlocks::textStyle;
    // Amounts within 10^15 and a whole count, or the report is refused.
    const PosJsonReader sr = PosJsonReader::strict(summary);
    // The two foreign amounts are read ahead because each is tested before its line is added; a
    // missing one counts as 0 and so gets no line.
    const double cashUsd = sr.amount("cash_usd").value_or(0);
    const double cashEur = sr.amount("cash_eur").value_or(0);

    PosReportBlocks::Elements body;
    body.push_back(PosReceiptPdfText::text(restaurantName, style(14, true), PosPdfAlign::Center));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("سجل طلبات التطبيق"), style(11, false), PosPdfAlign::Center));
    for (PosPdfNode &n : PosReportBlocks::periodHeaderLines(periodLabel))
        body.push_back(std::move(n));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("طُبع: ") + PosReportBlocks::dateTime12(now), style(8, false),
                                           PosPdfAlign::Center));
    body.push_back(PosReportBlocks::divider());
    // The count shares the money line's layout, so it is widened to double and given an empty
    // currency.
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("عدد الطلبات"), QString(),
                                              double(PosMapperSupport::reportCount(sr, "orders_count", 0)), 10));
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("إجمالي المبيعات"), currency, sr.amount("total_sales").value_or(0), 10));
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("نقد (د.ع)"), currency, sr.amount("cash_iqd").value_or(0), 10));
    if (cashUsd > 0)
        body.push_back(PosReportBlocks::totalLine(QStringLiteral("نقد (USD)"), QStringLiteral("$"), cashUsd, 10));
    if (cashEur > 0)
        body.push_back(PosReportBlocks::totalLine(QStringLiteral("نقد (€)"), QStringLiteral("€"), cashEur, 10));
    body.push_back(PosReportBlocks::divider());
    body.push_back(PosReceiptPdfText::text(QStringLiteral("تفاصيل الطلبات"), style(10, true)));
    body.push_back(PosPdf::gap(0, 4));

    PosPdfRowOptions spread;
    spread.direction = Qt::LeftToRight;
    spread.main = PosPdfMainAlign::SpaceBetween;
    spread.cross = PosPdfVAlign::Center;
    spread.fullWidth = true;
    // The cap keeps the roll's length bounded: with 95 orders, shown is 80 and the loop stops
    // there.
    const int shown = std::min<int>(int(orders.size()), maxOrders);
    for (int i = 0; i < shown; ++i) {
        // Storage handed to plain() for the cleaned order. It is declared outside the call, once
        // per pass, so that the order reference and the readers built on it stay valid for the
        // whole block.
        std::optional<Json> held;
        const Json &order = PosPrintServerText::plain(orders.at(i), held);
        const PosJsonReader t = PosJsonReader::tolerant(order);
        // As the history's cards read it: numeric text ("12500.00") is a number.
        const double total = PosJsonReader::strict(order).withNumericText().amount("total").value_or(0);
        const QString heading = QStringLiteral("#") + t.text("id", QString()) + QStringLiteral(" · ") + t.text("status", QString());
        PosReportBlocks::Elements block{
            PosPdf::row({PosReceiptPdfText::text(heading, style(9, true)),
                         PosReceiptPdfText::amount(PosReceiptFormat::formatAmount(total), style(9, false), currency)},
                        spread)};
        // Trimmed first, so a phone of blanks adds no empty line under the order.
        const QString phone = t.text("phone", QString()).trimmed();
        if (!phone.isEmpty())
            block.push_back(PosReceiptPdfText::text(phone, style(8, false), PosPdfAlign::Right));
        body.push_back(PosPdf::padding(QMarginsF(0, 0, 0, 4), PosPdf::column(std::move(block), PosPdfCrossAlign::Stretch)));
    }
    // Tells the reader that the list was cut: 95 orders give "+ 15" ahead of the words, and
    // exactly 80 give no line.
    if (orders.size() > maxOrders)
        body.push_back(PosReceiptPdfText::text(QStringLiteral("+ ") + QString::number(orders.size() - maxOrders)
                                                   + QStringLiteral(" طلبات أخرى"),
                                               style(8, false)));
    return PosReportDocument{PosReportBlocks::rollReportColumn(std::move(body)), PosReportDocument::roll80(), jobName};
}
