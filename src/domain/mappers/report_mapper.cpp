/*
 * Converts report answers held as JSON snapshots into view structs with labels ready to show, and
 * supplies the money, quantity and date formatting for them. The public functions open a reader on
 * the snapshot, and the helpers in the unnamed namespace read its nested objects and lists. Where
 * a report has a cash drawer, the drawer is built before the summary, because its figures replace
 * two of the summary's totals. Functions that label amounts with a currency take a formatter,
 * which moneyFormatter can build. A malformed list element ends a report with PosJsonTypeError,
 * except in the invoice list, which leaves the row out and counts it, and in lists whose code
 * skips elements that are not objects.
 */
#include "domain/mappers/report_mapper.h"

#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"
#include "domain/services/iqd_finance_service.h"
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_iso_date_time.h"
#include "l10n/pos_bidi_isolate.h"
#include "util/pos_currency_display.h"
#include "util/pos_money_text.h"
#include "util/pos_qty_text.h"

#include <cmath>

using namespace PosMapperSupport;

namespace {

const QString kDash = QStringLiteral("—");
const QString kDot = QStringLiteral(" · ");
const QChar kMinus(0x2212);
const QString kDinar = QStringLiteral("د.ع");

// Applied to dinar amounts; dollar and euro amounts are kept or formatted without it.
double quarter(double value)
{
    return IqdFinanceService::roundToQuarterDinar(value);
}

Json emptyObject()
{
    return Json::object();
}

// Returns a reference either into the document or to the caller's own empty object. That object
// must outlive every use of the result, which is why callers keep it in a named local rather than
// passing a temporary.
const Json &objectOr(const PosJsonReader &r, std::string_view key, const Json &empty)
{
    const Json *v = r.value(key);
    return (v && v->is_object()) ? *v : empty;
}

// Calls fn for every element of a list that must be a list (or missing) of objects.
template<typename Fn>
void eachObject(const PosJsonReader &strict, std::string_view key, Fn fn)
{
    const Json *list = listOrMissing(strict, key);
    if (!list)
        return;
    for (const Json &element : *list) {
        // Checked before fn runs, so fn can open a reader on the element without testing it. The
        // first bad element ends the walk by exception, after the earlier ones have already been
        // handed over.
        requireObject(element, key);
        fn(element);
    }
}

// As eachObject, but a value that is not a list gives no elements.
template<typename Fn>
void eachObjectIfList(const PosJsonReader &r, std::string_view key, Fn fn)
{
    const Json *list = r.value(key);
    if (!list || !list->is_array())
        return;
    for (const Json &element : *list) {
        // The tolerance covers the list itself, not its contents: an element that is not an object
        // still raises.
        requireObject(element, key);
        fn(element);
    }
}

// The texts stay optional, so that formatFilterPeriodLabel can tell a missing period start or end
// from a present one and turn to the shift bounds instead.
ReportPeriodView periodOf(const PosJsonReader &r)
{
    return {r.text("period_label"), r.text("period_start"), r.text("period_end"), r.text("shift_start"),
            r.text("shift_end")};
}

// The report's completed total stands in when the drawer has no "cash_sales_iqd". With a completed
// total of 50000, a debt of 10000 and no grand total, cash sales become 50000 and the grand total
// 60000.
CashDrawerReportView cashDrawerOf(const Json &object, std::optional<double> completedTotal)
{
    const PosJsonReader r = PosJsonReader::strict(object);
    CashDrawerReportView c;
    c.balanceIqd = r.amount("balance_iqd").value_or(0);
    c.balanceUsd = r.amount("balance_usd").value_or(0);
    c.balanceDebt = quarter(r.amount("balance_debt").value_or(0));
    c.balanceEur = r.amount("balance_eur").value_or(0);
    const auto cashSales = r.amount("cash_sales_iqd");
    c.cashSalesIqd = quarter(cashSales ? *cashSales : completedTotal.value_or(0));
    // A grand total sent by the server is taken as it is, even if it differs from cash sales plus
    // debt.
    if (const std::optional<double> grandTotal = r.amount("sales_grand_total_iqd")) {
        c.salesGrandTotalIqd = *grandTotal;
    } else {
        // The sum stands in for the server's figure and keeps to its bound: two amounts a till
        // holds may add up to one it does not.
        c.salesGrandTotalIqd = c.cashSalesIqd + c.balanceDebt;
        if (std::fabs(c.salesGrandTotalIqd) > PosJson::maxAmount)
            throw PosJsonTypeError("sales_grand_total_iqd", "an amount a till can hold", "cash sales and debt beyond it");
    }
    c.usdRate = r.amount("usd_rate").value_or(0);
    c.eurRate = r.amount("eur_rate").value_or(0);
    return c;
}

// No result means that the report has no drawer, and summaryOf then uses its own totals. A
// "cash_drawer" that is not an object counts as missing.
std::optional<CashDrawerReportView> cashDrawerIn(const PosJsonReader &r, std::optional<double> completedTotal)
{
    const Json *cd = r.value("cash_drawer");
    if (!cd || !cd->is_object())
        return std::nullopt;
    return cashDrawerOf(*cd, completedTotal);
}

// A drawer's cash sales and debt take precedence over "completed_total" and "debt_total", so that
// the two views agree. With a "completed_total" of 50000 and drawer cash sales of 45000, the
// summary shows 45000. The open and hospitality figures do not depend on the drawer.
ReportSummaryView summaryOf(const PosJsonReader &r, const std::optional<CashDrawerReportView> &cd)
{
    ReportSummaryView s;
    s.completedOrders = reportCount(r, "completed_orders", 0);
    // Read even when the drawer's figure replaces it, so the reader's checks on this key apply in
    // both cases.
    const double completedTotal = r.amount("completed_total").value_or(0);
    s.completedTotal = quarter(cd ? cd->cashSalesIqd : completedTotal);
    s.openOrders = reportCount(r, "open_orders", 0);
    s.openTotal = quarter(r.amount("open_total").value_or(0));
    s.hospitalityOrders = reportCount(r, "hospitality_orders", 0);
    s.hospitalityValue = quarter(r.amount("hospitality_value").value_or(0));
    s.debtOrders = reportCount(r, "debt_orders", 0);
    const double debtTotal = r.amount("debt_total").value_or(0);
    s.debtTotal = quarter(cd ? cd->balanceDebt : debtTotal);
    return s;
}

// Builds one text from the payment lines in their given order. Elements that are not objects and
// amounts below 0.001 in size are skipped, and if nothing remains the result is absent rather than
// an empty text.
std::optional<QString> paymentLinesLabel(const Json *lines)
{
    if (!lines || !lines->is_array() || lines->empty())
        return std::nullopt;
    QStringList parts;
    for (const Json &element : *lines) {
        if (!element.is_object())
            continue;
        const PosJsonReader r = PosJsonReader::strict(element);
        const double amount = r.amount("amount").value_or(0);
        if (std::fabs(amount) < 0.001)
            continue;
        // A missing code counts as IQD, and any code other than USD or EUR takes the dinar form
        // below.
        const QString code = r.text("currency_code").value_or(QStringLiteral("IQD")).toUpper();
        // The sign comes from the direction: "payment" puts a minus in front, before the currency
        // sign, and a missing direction counts as a receipt.
        const QString sign =
            r.text("direction").value_or(QStringLiteral("receipt")) == QLatin1String("payment") ? QString(kMinus)
                                                                                                 : QString();
        // Plain text: the page that shows it isolates each part in its own direction (an amount
        // with its unit reads as the line above it does, on either side).
        if (code == QLatin1String("USD"))
            parts.append(sign + QLatin1Char('$') + ReportMapper::formatForeign(amount));
        else if (code == QLatin1String("EUR"))
            parts.append(sign + QStringLiteral("€") + ReportMapper::formatForeign(amount));
        else
            parts.append(sign + ReportMapper::formatIqdNumber(amount) + QLatin1Char(' ') + kDinar);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(kDot);
}

// Texts that are missing become a dash and a missing order id becomes 0, so neither costs the row.
// A PosJsonTypeError raised here is caught by invoicesReport and drops this invoice alone.
ReportInvoiceView invoiceOf(const Json &object, const ReportMoneyFormatter &money)
{
    const PosJsonReader r = PosJsonReader::strict(object);
    ReportInvoiceView v;
    v.orderId = r.id("order_id").value_or(0);
    v.tableLabel = textOr(r, "table_label", kDash);
    v.dateLabel = ReportMapper::dateLabel(r.text("confirmed_at"));
    v.totalLabel = money(r.amount("total"));
    v.settlementLabel = textOr(r, "settlement_label", kDash);
    v.isHospitality = r.isTrue("is_hospitality");
    v.isDebt = r.isTrue("is_debt");
    v.paymentLinesLabel = paymentLinesLabel(r.value("payment_lines"));
    return v;
}

// formatIqdNumber of the value when present and at least 0.005 in size.
std::optional<QString> amountLabel(std::optional<double> value)
{
    if (!value || std::fabs(*value) < 0.005)
        return std::nullopt;
    return ReportMapper::formatIqdNumber(*value);
}

ReportInvoiceLineView invoiceLineOf(const Json &object)
{
    const PosJsonReader r = PosJsonReader::strict(object);
    // A line without a quantity counts as one piece, so its derived unit price equals the line
    // total.
    const double qty = r.quantity("qty", 1);
    const double lineTotal = r.amount("line_total").value_or(0);
    const auto unit = r.amount("unit_price");
    // The server's unit price wins. Otherwise it is derived: a total of 7500 for a quantity of 3
    // gives 2500, and a quantity of 0 uses the total itself to avoid dividing by zero.
    const double unitPrice = unit ? *unit : (qty == 0 ? lineTotal : lineTotal / qty);
    // A total over a tiny quantity gives a price no menu has, as on the receipt.
    if (std::fabs(unitPrice) > PosJson::maxAmount)
        throw PosJsonTypeError("unit_price", "an amount a till can hold", "line_total / qty beyond it");
    ReportInvoiceLineView v;
    v.name = textOr(r, "name", kDash);
    v.qtyLabel = ReportMapper::formatQty(qty);
    // The unit price is shown without its sign, while the line total below keeps it, so a negative
    // line shows its minus once, in the total.
    v.unitPriceLabel = ReportMapper::formatIqdNumber(std::fabs(unitPrice));
    v.lineTotalLabel = ReportMapper::formatIqdNumber(lineTotal);
    QStringList variant;
    // Color comes before size. Blank texts are left out so that no separator stands alone, but a
    // text that is kept is not trimmed.
    for (const char *key : {"color", "size"}) {
        const auto t = r.text(key);
        if (t && !t->trimmed().isEmpty())
            variant.append(*t);
    }
    if (!variant.isEmpty())
        v.variantLabel = variant.join(kDot);
    v.notes = trimmedText(r, "notes");
    v.isHospitality = r.isTrue("is_hospitality");
    return v;
}

// Shared by the table and order lists of a section, which differ here in the key that holds the
// label.
ShiftTableRowView shiftRowOf(const Json &object, std::string_view labelKey)
{
    const PosJsonReader r = PosJsonReader::strict(object);
    ShiftTableRowView row;
    row.label = textOr(r, labelKey, QString());
    row.orderId = r.id("order_id");
    row.guestCount = reportCount(r, "guest_count");
    row.itemsCount = reportCount(r, "items_count", 0);
    row.total = r.amount("total").value_or(0);
    row.isHospitality = r.isTrue("is_hospitality");
    row.isDebt = r.isTrue("is_debt");
    // A missing, empty or unreadable time leaves confirmedAt at its default; the row and its
    // amounts still stand. A readable time is converted to the till's local time zone.
    if (const auto text = r.text("confirmed_at"); text && !text->isEmpty()) {
        if (const auto parsed = PosIsoDateTime::parse(*text))
            row.confirmedAt = parsed->toLocalTime();
    }
    return row;
}

ShiftSectionView shiftSectionOf(const Json &object)
{
    const PosJsonReader r = PosJsonReader::strict(object);
    ShiftSectionView s;
    s.count = reportCount(r, "count", 0);
    s.guestsCount = reportCount(r, "guests_count", 0);
    s.total = r.amount("total").value_or(0);
    // Both lists are optional and independent of each other. The section's count and total are
    // read from their own keys, not summed from the rows.
    eachObjectIfList(r, "tables", [&](const Json &e) { s.tables.append(shiftRowOf(e, "table_label")); });
    eachObjectIfList(r, "orders", [&](const Json &e) { s.orders.append(shiftRowOf(e, "label")); });
    return s;
}

// A half that is not an object is read as an empty one, which gives a section with zero counts and
// no rows instead of an error.
ShiftAreaView shiftAreaOf(const Json &open, const Json &settled)
{
    const Json empty = emptyObject();
    return {shiftSectionOf(open.is_object() ? open : empty), shiftSectionOf(settled.is_object() ? settled : empty)};
}

} // namespace

// The symbol is resolved once and captured by value, so the returned formatter stays valid after
// both arguments are gone. It shows a missing amount as zero with the symbol.
ReportMoneyFormatter ReportMapper::moneyFormatter(const QString &currencySymbol, const QString &baseCurrency)
{
    const QString symbol = PosCurrencyDisplay::localizeSymbol(currencySymbol, baseCurrency);
    return [symbol](std::optional<double> amount) { return formatIqdNumber(amount) + QLatin1Char(' ') + symbol; };
}

// A missing value is formatted as 0, so a caller that wants to hide it must test first, as
// amountLabel does.
QString ReportMapper::formatIqdNumber(std::optional<double> value)
{
    return PosMoneyText::grouped(quarter(value.value_or(0)));
}

// Infinity and NaN give "0" instead of their printed names. Other values are written with two
// decimals first, so 12.5 is "12.50" before trimDecimals works on it.
QString ReportMapper::formatForeign(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return PosQtyText::trimDecimals(QString::number(value, 'f', 2));
}

QString ReportMapper::formatQty(double value)
{
    return PosQtyText::wholeOrDecimals(value, 2);
}

// The base currency is taken from "base_currency", then from "currency", then as IQD, and is
// upper-cased before it goes along with the symbol. The fallback argument replaces just a missing
// "currency_symbol".
QString ReportMapper::reportSymbol(const Json &answer, const QString &fallback)
{
    const PosJsonReader r = PosJsonReader::tolerant(answer);
    auto base = r.text("base_currency");
    if (!base)
        base = r.text("currency");
    const QString baseCurrency = base.value_or(QStringLiteral("IQD")).toUpper();
    return PosCurrencyDisplay::localizeSymbol(r.text("currency_symbol").value_or(fallback), baseCurrency);
}

// A missing or empty text gives a dash and a readable one its local date. Text that cannot be
// parsed is returned unchanged, so the user still sees what the server sent.
QString ReportMapper::dateLabel(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return kDash;
    if (const auto parsed = PosIsoDateTime::parse(*text))
        return PosDateFormatCore::formatDate(parsed->toLocalTime());
    return *text;
}

DailyReportView ReportMapper::dailyReport(const PosReportEntity &entity)
{
    const PosJsonReader r = entity.snapshot().strictReader();
    DailyReportView v;
    v.cashDrawer = cashDrawerIn(r, r.amount("completed_total"));
    v.summary = summaryOf(r, v.cashDrawer);
    v.period = periodOf(r);
    v.posShiftStart = r.text("pos_shift_start");
    v.posShiftEnd = r.text("pos_shift_end");
    return v;
}

// A value that is not an object gives an empty view instead of an error. An object is wrapped as
// an entity and takes the same path as a full daily report.
DailyReportView ReportMapper::dailyReportFromSummary(const Json &value)
{
    if (!value.is_object())
        return {};
    return dailyReport(PosReportEntity(JsonSnapshot::fromJson(value)));
}

// Here the figures lie in a nested "summary" object, unlike the daily report, which has them at
// the top level. The dates may be in either "summary" or "period". A missing object is read as
// empty, so its figures become zero.
RangeReportView ReportMapper::rangeReport(const PosReportEntity &entity)
{
    const PosJsonReader top = entity.snapshot().reader();
    const Json empty = emptyObject();
    const PosJsonReader s = PosJsonReader::strict(objectOr(top, "summary", empty));
    const PosJsonReader p = PosJsonReader::tolerant(objectOr(top, "period", empty));
    RangeReportView v;
    v.cashDrawer = cashDrawerIn(s, s.amount("completed_total"));
    v.summary = summaryOf(s, v.cashDrawer);
    v.period.label = p.text("label");
    // The summary's bound is preferred to the period's. Each bound falls back on its own, so start
    // and end may come from different objects.
    v.period.start = s.text("period_start");
    if (!v.period.start)
        v.period.start = p.text("start");
    v.period.end = s.text("period_end");
    if (!v.period.end)
        v.period.end = p.text("end");
    return v;
}

InvoicesReportView ReportMapper::invoicesReport(const PosReportEntity &entity, const ReportMoneyFormatter &money)
{
    InvoicesReportView v;
    const PosJsonReader r = entity.snapshot().strictReader();
    const Json *list = listOrMissing(r, "invoices");
    if (!list)
        return v;
    v.rows.reserve(qsizetype(list->size()));
    for (const Json &e : *list) {
        // The row is what is wrong, not the period: it is left out and counted, the others stand.
        try {
            // Inside the try, so that an element that is not an object is counted like one with a
            // bad field. Five elements of which two raise give three rows and an unreadableRows of
            // 2.
            requireObject(e, "invoices");
            v.rows.append(invoiceOf(e, money));
        } catch (const PosJsonTypeError &) {
            ++v.unreadableRows;
        }
    }
    return v;
}

// Lines and notes come from "order", while amounts, labels and payment come from "receipt". Either
// object may be missing and is then read as empty.
ReportInvoiceDetailView ReportMapper::invoiceDetailFromReceipt(const JsonSnapshot &receipt)
{
    const PosJsonReader top = receipt.reader();
    const Json empty = emptyObject();
    const PosJsonReader o = PosJsonReader::strict(objectOr(top, "order", empty));
    const PosJsonReader r = PosJsonReader::strict(objectOr(top, "receipt", empty));
    ReportInvoiceDetailView v;
    // Unlike the invoice list, nothing is skipped here: one bad line raises, and no detail is
    // returned.
    eachObject(o, "items", [&](const Json &e) { v.lines.append(invoiceLineOf(e)); });

    // Hospitality is tested first, so an invoice with both flags carries the hospitality label.
    if (r.isTrue("is_hospitality"))
        v.settlementBadge = r.text("hospitality_label");
    else if (r.isTrue("is_debt"))
        v.settlementBadge = r.text("debt_label");

    // The received amount is used just when the paid one is absent. A "paid_usd" of 0 is present,
    // so it does not fall back, and the test below then leaves dollars out.
    auto usd = r.amount("paid_usd");
    if (!usd)
        usd = r.amount("received_usd");
    auto eur = r.amount("paid_eur");
    if (!eur)
        eur = r.amount("received_eur");
    const auto iqd = r.amount("paid_iqd");
    const auto change = r.amount("change_iqd");
    const auto counts = [](const std::optional<double> &x) { return x && std::fabs(*x) >= 0.005; };
    QStringList parts;
    // The parts stand in a fixed order: dollars, euros, dinars, then change. Each is isolated as
    // left-to-right, so that signs and digits keep their order inside right-to-left text.
    if (counts(usd))
        parts.append(PosBidi::isolateLtr(QLatin1Char('$') + formatForeign(*usd)));
    if (counts(eur))
        parts.append(PosBidi::isolateLtr(QStringLiteral("€") + formatForeign(*eur)));
    if (counts(iqd))
        parts.append(PosBidi::isolateLtr(formatIqdNumber(*iqd)));
    // Change is money handed back, so it gets a leading minus.
    if (counts(change))
        parts.append(PosBidi::isolateLtr(kMinus + formatIqdNumber(*change)));
    if (!parts.isEmpty())
        v.paymentsLabel = parts.join(kDot);

    // Amounts that are missing or practically zero leave their label absent, so the view can omit
    // the row. The total further down has no such test and reads as zero when missing.
    v.subtotalLabel = amountLabel(r.amount("subtotal"));
    v.discountLabel = amountLabel(r.amount("discount_amount"));
    v.taxStateAmount = amountLabel(r.amount("tax_state_amount"));
    v.taxServiceAmount = amountLabel(r.amount("tax_service_amount"));
    v.taxStateLabel = r.text("tax_state_label");
    v.taxServiceLabel = r.text("tax_service_label");
    v.cashierName = r.text("cashier_name");
    v.serviceTypeLabel = r.text("service_type_label");
    v.notes = o.text("notes");
    v.totalLabel = formatIqdNumber(r.amount("total"));
    return v;
}

QString ReportMapper::formatFilterPeriodLabel(bool shiftMode, const PosDateFormatLabels &labels,
                                              const ReportPeriodView &period, const QString &savedShiftEnd,
                                              const QString &savedShiftStart, const QDateTime &rangeStart,
                                              const QDateTime &rangeEnd)
{
    // In shift mode the report's own bounds come before its shift bounds, and both the result and
    // the saved shift times go to the formatter. The range arguments play no part in this mode.
    if (shiftMode) {
        const auto start = period.start ? period.start : period.shiftStart;
        const auto end = period.end ? period.end : period.shiftEnd;
        return PosDateFormatCore::formatShiftFromSaved(savedShiftStart, savedShiftEnd, labels, start, end);
    }
    // A label that is not blank wins over the chosen range, which is formatted only when the
    // report brings no label.
    if (period.label && !period.label->trimmed().isEmpty())
        return PosDateFormatCore::formatPeriodLabelFromApi(*period.label, labels);
    return PosDateFormatCore::formatDateRange(rangeStart, rangeEnd, labels);
}

// Hands over the whole snapshot instead of rebuilding it from a view, so keys that no view reads
// are kept for printing.
Json ReportMapper::entityPrintFields(const PosReportEntity &entity)
{
    return entity.snapshot().toJson();
}

ReportPrintContextView ReportMapper::printContext(const PosReportEntity &entity, const QString &fallbackSymbol,
                                                  const QString &periodLabel)
{
    const PosJsonReader r = entity.snapshot().reader();
    return {textOr(r, "restaurant_name", QStringLiteral("Velmora")), reportSymbol(entity.snapshot().snapshot(), fallbackSymbol),
            periodLabel};
}

KitchenVoidsReportView ReportMapper::kitchenVoids(const PosReportEntity &entity, const ReportMoneyFormatter &money)
{
    const PosJsonReader r = entity.snapshot().strictReader();
    KitchenVoidsReportView v;
    v.itemsCount = reportCount(r, "items_count", 0);
    v.linesTotal = r.amount("lines_total").value_or(0);
    v.period = periodOf(r);
    // The rows carry finished labels, while the total and count above remain numbers taken from
    // the report's own keys. The row is moved into the list as the last step and must not be used
    // after it.
    eachObject(r, "items", [&](const Json &e) {
        const PosJsonReader i = PosJsonReader::strict(e);
        KitchenVoidItemView row;
        row.itemName = textOr(i, "item_name", QString());
        // A void without a quantity counts as one piece; the station report takes 0 in the same
        // case.
        row.qtyLabel = formatQty(i.quantity("qty", 1));
        row.tableLabel = textOr(i, "table_label", kDash);
        row.lineTotalLabel = money(i.amount("line_total"));
        row.reason = textOr(i, "reason", QString());
        // A missing time leaves the label at its default, where dateLabel would give a dash. An
        // unreadable time is shown as sent.
        if (const auto at = i.text("voided_at")) {
            const auto parsed = PosIsoDateTime::parse(*at);
            row.voidedAtLabel = parsed ? PosDateFormatCore::formatDate(parsed->toLocalTime()) : *at;
        }
        row.voidedByName = textOr(i, "voided_by_name", kDash);
        v.rows.append(std::move(row));
    });
    return v;
}

// Uses the same formatter as the station and item quantities, so the grand quantity reads in the
// same form as the figures it stands beside.
QString StationSalesReportView::grandQtyLabel() const
{
    return ReportMapper::formatQty(grandQty);
}

StationSalesReportView ReportMapper::stationSales(const PosReportEntity &entity, const ReportMoneyFormatter &money)
{
    const PosJsonReader r = entity.snapshot().strictReader();
    StationSalesReportView v;
    v.grandRevenue = r.amount("grand_revenue").value_or(0);
    v.grandQty = r.quantity("grand_qty", 0);
    v.period = periodOf(r);
    v.restaurantName = textOr(r, "restaurant_name", QStringLiteral("Velmora"));
    v.currencySymbol = reportSymbol(entity.snapshot().snapshot());
    // The walk is nested, stations and then their items. A bad item raises through both levels, so
    // the caller gets either the full report or the exception.
    eachObject(r, "stations", [&](const Json &e) {
        const PosJsonReader s = PosJsonReader::strict(e);
        StationSalesStationView station;
        station.station = textOr(s, "station", QString());
        // Falls back to the station key when no label is sent, so the key has to be read first.
        station.label = s.text("station_label").value_or(station.station);
        station.revenueLabel = money(s.amount("revenue_total"));
        station.qty = formatQty(s.quantity("qty_total", 0));
        eachObject(s, "items", [&](const Json &ie) {
            const PosJsonReader i = PosJsonReader::strict(ie);
            station.items.append({textOr(i, "name", QString()), formatQty(i.quantity("qty_sold", 0)),
                                  money(i.amount("revenue"))});
        });
        v.stations.append(std::move(station));
    });
    return v;
}

// Returns the station's JSON element as the server sent it, not the formatted view. Elements that
// are not objects are skipped, and the first match wins if a key occurs twice. No list or no match
// gives no payload.
std::optional<Json> ReportMapper::singleStationPrintPayload(const PosReportEntity &entity, const QString &stationKey)
{
    const Json *list = entity.snapshot().reader().array("stations");
    if (!list)
        return std::nullopt;
    for (const Json &element : *list) {
        if (!element.is_object())
            continue;
        if (PosJsonReader::tolerant(element).text("station").value_or(QString()) == stationKey)
            return element;
    }
    return std::nullopt;
}

DebtSummaryReportView ReportMapper::debtSummary(const PosReportEntity &entity, const ReportMoneyFormatter &money)
{
    const PosJsonReader r = entity.snapshot().strictReader();
    DebtSummaryReportView v;
    v.grandTotal = r.amount("grand_total").value_or(0);
    v.ordersCount = reportCount(r, "orders_count", 0);
    v.period = periodOf(r);
    // Each account carries its own invoices. The account's total and order count are read from the
    // answer and not worked out from those invoices, so they may differ from the rows shown.
    eachObject(r, "accounts", [&](const Json &e) {
        const PosJsonReader a = PosJsonReader::strict(e);
        DebtAccountView account;
        account.accountName = textOr(a, "account_name", QString());
        account.accountType = a.text("account_type");
        account.accountTypeLabel = a.text("account_type_label");
        account.ordersCount = reportCount(a, "orders_count", 0);
        account.debtTotalLabel = money(a.amount("debt_total"));
        eachObject(a, "invoices", [&](const Json &ie) {
            const PosJsonReader i = PosJsonReader::strict(ie);
            // The table label stays optional here, whereas the invoice list fills in a dash. The
            // values must follow the field order of the invoice struct, since they are given by
            // position.
            account.invoices.append({i.id("order_id").value_or(0), i.text("table_label"),
                                     dateLabel(i.text("confirmed_at")), money(i.amount("total"))});
        });
        v.accounts.append(std::move(account));
    });
    return v;
}

ShiftTablesSummaryView ReportMapper::shiftTablesSummary(const PosReportEntity &entity)
{
    const Json &answer = entity.snapshot().snapshot();
    const PosJsonReader top = entity.snapshot().reader();
    const Json empty = emptyObject();
    ShiftTablesSummaryView v;
    v.currencySymbol = reportSymbol(answer);
    v.usdSymbol = PosCurrencyDisplay::localizeSymbol(textOr(top, "usd_symbol", QStringLiteral("$")), QStringLiteral("USD"));
    v.eurSymbol = PosCurrencyDisplay::localizeSymbol(textOr(top, "eur_symbol", QStringLiteral("€")), QStringLiteral("EUR"));

    // A missing "financial" object is read as empty and gives zero amounts. The dinar figures are
    // rounded to the quarter; the dollar and euro ones are kept as read.
    const PosJsonReader f = PosJsonReader::strict(objectOr(top, "financial", empty));
    v.financial.cashIqd = quarter(f.amount("cash_iqd").value_or(0));
    v.financial.cashUsd = f.amount("cash_usd").value_or(0);
    v.financial.cashEur = f.amount("cash_eur").value_or(0);
    v.financial.debtTotal = quarter(f.amount("debt_total").value_or(0));
    // These flags come from the answer and are not derived from the amounts, so a positive amount
    // does not set its flag.
    v.financial.hasCashUsd = f.isTrue("has_cash_usd");
    v.financial.hasCashEur = f.isTrue("has_cash_eur");
    v.financial.hasDebt = f.isTrue("has_debt");
    v.financial.cashDrawerTotalIqd = quarter(f.amount("cash_drawer_total_iqd").value_or(0));

    // Picks the open and settled halves of an area, with the empty object for a missing one. It
    // holds that object by reference, so it must not be kept beyond this function.
    const auto areaOf = [&empty](const Json &area) {
        const PosJsonReader a = PosJsonReader::tolerant(area);
        const Json *open = a.value("open");
        const Json *settled = a.value("settled");
        return shiftAreaOf(open ? *open : empty, settled ? *settled : empty);
    };
    const Json *dineIn = top.object("dine_in");
    // Without a "dine_in" object the answer itself is read as the dine-in area, with its top-level
    // "open" and "settled". Delivery has no such fallback and becomes an empty area.
    v.dineIn = areaOf(dineIn ? *dineIn : answer);
    const Json *delivery = top.object("delivery");
    v.delivery = areaOf(delivery ? *delivery : empty);
    return v;
}
