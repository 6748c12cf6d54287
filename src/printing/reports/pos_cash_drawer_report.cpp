/*
 * Prints the balances of a cash drawer as a block of lines, and wraps that block in a full report
 * with restaurant, title and period. build() reads the payload once, takes sizes, spacing,
 * alignment and paper from its style, and passes the drawer map to cashDrawerLines(), which yields
 * an empty list when there is nothing to show. The block brings its own heading and dividers, so a
 * caller only has to move its nodes into a body.
 */
#include "printing/reports/pos_cash_drawer_report.h"

#include "core/pos_json_reader.h"
#include "printing/reports/pos_report_print_payload.h"
#include "printing/toolkit/pos_print_page.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

namespace {

const QString kCashDrawerTitle = QStringLiteral("حركة الصندوق");

} // namespace

PosReportBlocks::Elements PosCashDrawerReport::cashDrawerLines(const Json *cashDrawer, const QString &currencySymbol,
                                                               const QString &baseLabel,
                                                               const PosReceiptSpacing &spacing, double fontSize)
{
    // A null pointer or a value that is no map yields no lines at all, so no heading or divider is
    // left standing alone.
    if (!cashDrawer || !cashDrawer->is_object())
        return {};
    const PosJsonReader r = PosJsonReader::strict(*cashDrawer);
    // Without this total the balances are dropped too, even if they are present.
    if (r.isMissingOrNull("total_iqd"))
        return {};
    const double t = fontSize;
    // Every figure within 10^15: a wider one refuses the report rather than printing hundreds of
    // digits.
    const auto amount = [&r](std::string_view key) { return r.amount(key).value_or(0); };
    const double balanceEur = amount("balance_eur");
    const double usdRate = amount("usd_rate");
    const double eurRate = amount("eur_rate");
    const double grandTotal = amount("total_iqd");
    // The sales grand total takes precedence: total_iqd 500000 beside a grand total of 750000
    // prints 750000, and without one prints 500000.
    const double total = r.amount("sales_grand_total_iqd").value_or(grandTotal);

    PosReportBlocks::Elements out;
    out.push_back(spacing.v(1.5));
    out.push_back(PosReportBlocks::divider());
    out.push_back(PosReceiptPdfText::text(kCashDrawerTitle, PosReportBlocks::textStyle(t, true), PosPdfAlign::Center));
    out.push_back(spacing.v(0.5));
    out.push_back(PosReportBlocks::balanceLine(QStringLiteral("رصيد ") + baseLabel, currencySymbol, spacing,
                                               amount("balance_iqd"), t));
    out.push_back(PosReportBlocks::balanceLine(QStringLiteral("رصيد الدولار"), QStringLiteral("$"), spacing,
                                               amount("balance_usd"), t));
    out.push_back(PosReportBlocks::balanceLine(QStringLiteral("رصيد الذمة"), currencySymbol, spacing,
                                               amount("balance_debt"), t));
    // Tested against zero and not for being positive, so a negative euro balance still prints.
    if (balanceEur != 0)
        out.push_back(PosReportBlocks::balanceLine(QStringLiteral("رصيد اليورو"), QStringLiteral("€"), spacing,
                                                   balanceEur, t));
    out.push_back(PosReportBlocks::divider());
    out.push_back(PosReportBlocks::balanceLine(QStringLiteral("المجموع بـ ") + baseLabel, currencySymbol, spacing,
                                               total, t, true));
    if (usdRate > 0)
        out.push_back(PosReportBlocks::balanceLine(QStringLiteral("سعر الدولار"), currencySymbol, spacing, usdRate, t - 1));
    // Unlike the dollar rate, the euro rate also needs a euro balance, since otherwise no euro
    // line stands above it.
    if (balanceEur != 0 && eurRate > 0)
        out.push_back(PosReportBlocks::balanceLine(QStringLiteral("سعر اليورو"), currencySymbol, spacing, eurRate, t - 1));
    return out;
}

PosReportDocument PosCashDrawerReport::build(const Json &payload, const QDateTime &now)
{
    const PosReportPrintPayload p = PosReportPrintPayload::read(payload, now);
    const double s = p.style.fs();
    const PosReceiptSpacing &spacing = p.style.spacing();
    const PosPdfAlign ta = p.style.ta();

    PosReportBlocks::Elements body;
    body.push_back(PosReceiptPdfText::text(p.restaurantName, PosReportBlocks::textStyle(s + 1, true), ta));
    body.push_back(PosReceiptPdfText::text(kCashDrawerTitle, PosReportBlocks::textStyle(s - 1), ta));
    // With period lines the meta block is handed the printing time as well; without them the time
    // gets a line of its own.
    if (!p.periodLines.isEmpty()) {
        body.push_back(spacing.v());
        for (PosPdfNode &n : PosReportBlocks::reportMetaBlock(p.printedAt, p.periodLines, p.summary, ta, s))
            body.push_back(std::move(n));
    } else {
        body.push_back(PosReceiptPdfText::text(p.printedAt, PosReportBlocks::textStyle(s - 3), ta));
    }
    body.push_back(PosReportBlocks::divider());
    // Three points below the base size: at 12 the balances are set in 9 and the rates, one less
    // again, in 8.
    for (PosPdfNode &n : cashDrawerLines(p.cashDrawer(), p.currencySymbol, p.baseLabel, spacing, s - 3))
        body.push_back(std::move(n));

    return PosReportDocument{PosReportBlocks::rollReportColumn(std::move(body)), PosPrintPage::ofLayout(p.style.layout()),
                             PosPrintingService::defaultJobName};
}
