/*
 * Decodes the bytes once into a JSON body and hands that same body to the response models and
 * mappers of many different answers, whichever answer it resembles. Each conversion runs in a step
 * of its own, so a refusal in one does not stop the next. Some steps only exercise a mapper and
 * drop its result; others leave a count or a list of ids in a string. Those strings make up the
 * returned outcome, followed by a reports part and a kitchen-send part when the body holds the
 * keys that call for them.
 */
#include "fuzz/entry/pos_fuzz_entry.h"

#include "core/api_json.h"
#include "domain/mappers/app_order_mapper.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/mappers/order_snapshot_hash.h"
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/pos_response_domain.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "domain/mappers/print_config_mapper.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "domain/value_objects/floor_plan_table_patch.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "models/pos_json_response.h"
#include "models/pos_menu_response.h"
#include "models/pos_order_summary.h"
#include "models/pos_orders_poll_response.h"
#include "models/pos_table_order_response.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_state_reconciler.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// A mapper that refuses a value of the wrong kind does so with an exception the screen reports;
// that is the normal outcome for a malformed answer.
void serverAnswerStep(const std::function<void()> &step)
{
    // Only the step that threw ends here, and what it had already assigned to captured variables
    // stays. The steps that report an outcome therefore assign it after their mapping calls, so
    // that a throw leaves the starting word in place. Exceptions not derived from std::exception
    // pass through.
    try {
        step();
    } catch (const std::exception &) {
    }
}

// An answer that holds a key only the report answers have is also told report by report: "read"
// (the invoices with their order ids) or "refused".
QString serverAnswerReports(const Json &body)
{
    static const char *const reportKeys[] = {"invoices", "accounts", "stations", "items_count", "lines_total",
                                             "grand_revenue", "grand_qty", "grand_total", "completed_orders",
                                             "summary", "financial", "cash_drawer", "top_items"};
    // One key is enough, and its value is not looked at: {"accounts": []} is read through all six
    // reports below, not just the debts. Without any of the keys the result is empty and the
    // outcome has no reports part.
    if (!body.is_object() || std::none_of(std::begin(reportKeys), std::end(reportKeys), [&body](const char *key) {
            return body.contains(key);
        }))
        return {};
    const ReportMoneyFormatter money = ReportMapper::moneyFormatter();
    // Each report gets its own try, so the outcome can show one report refused beside another that
    // was read from the same body.
    const auto outcome = [](const std::function<QString()> &read) {
        try {
            return read();
        } catch (const std::exception &) {
            return QStringLiteral("refused");
        }
    };
    const QString read = QStringLiteral("read");
    QStringList parts;
    parts << QStringLiteral("daily ") + outcome([&] {
        ReportMapper::dailyReport(PosDailyReportDomain::toEntity(PosDailyReportResponse::fromJson(body)));
        return read;
    });
    parts << QStringLiteral("invoices ") + outcome([&] {
        QStringList ids;
        // Rows holding orders 7 and 9 give "[7 9]". A report that was read but has no rows gives
        // "[]", which keeps it apart from "refused".
        const InvoicesReportView v =
            ReportMapper::invoicesReport(PosInvoicesReportDomain::toEntity(PosInvoicesReportResponse::fromJson(body)), money);
        for (const ReportInvoiceView &row : v.rows)
            ids << QString::number(row.orderId);
        return QStringLiteral("[%1]").arg(ids.join(QLatin1Char(' ')));
    });
    parts << QStringLiteral("voids ") + outcome([&] {
        ReportMapper::kitchenVoids(PosKitchenVoidsReportDomain::toEntity(PosKitchenVoidsReportResponse::fromJson(body)), money);
        return read;
    });
    parts << QStringLiteral("stations ") + outcome([&] {
        ReportMapper::stationSales(PosStationSalesReportDomain::toEntity(PosStationSalesReportResponse::fromJson(body)), money);
        return read;
    });
    parts << QStringLiteral("debts ") + outcome([&] {
        QStringList ids;
        const DebtSummaryReportView v =
            ReportMapper::debtSummary(PosDebtsReportDomain::toEntity(PosDebtsReportResponse::fromJson(body)), money);
        // The ids of all accounts run together in account order: one account with invoices 4 and 5
        // and another with 6 give "[4 5 6]".
        for (const DebtAccountView &account : v.accounts)
            for (const DebtInvoiceView &invoice : account.invoices)
                ids << QString::number(invoice.orderId);
        return QStringLiteral("[%1]").arg(ids.join(QLatin1Char(' ')));
    });
    parts << QStringLiteral("shift ") + outcome([&] {
        ReportMapper::shiftTablesSummary(PosShiftTablesDomain::toEntity(PosShiftTablesResponse::fromJson(body)));
        return read;
    });
    return QStringLiteral("; reports ") + parts.join(QStringLiteral(", "));
}

// An answer that counts printed lines (a kitchen send's) is also told as the answer to a kitchen
// send the server took: the copy of the table it leaves ("unchanged", "none", or its lines), or
// "refused" when reading it fails, which would keep the send from being marked delivered.
QString serverAnswerKitchenSend(const Json &body)
{
    // Only the presence of the key is checked; its value plays no part in this choice.
    if (!body.is_object() || !body.contains("printed_count"))
        return {};
    // The record is built from the same id, type, table and null time on each call, so these
    // inputs add no difference between two runs on the same body.
    const PosMutationRecord record =
        PosMutationRecord::create(QStringLiteral("fuzz"), PosMutationType::printJob, Json{{"table", "3"}}, QDateTime());
    QString copy;
    try {
        // Two kinds of absence are told apart: no change at all gives "unchanged", while a change
        // that carries no order gives "none".
        const std::optional<PosLocalDatabase::SnapshotChange> change = PosStateReconciler::snapshotOf(record, body);
        if (!change)
            copy = QStringLiteral("unchanged");
        else if (!change->order)
            copy = QStringLiteral("none");
        else {
            // The end check has to come first, since the iterator may not be dereferenced when the
            // key is missing. A missing "items" and one that is not an array both count as "0
            // lines".
            const auto items = change->order->find("items");
            copy = QString::number(items != change->order->end() && items->is_array() ? items->size() : 0) + QStringLiteral(" lines");
        }
    } catch (const std::exception &) {
        copy = QStringLiteral("refused");
    }
    return QStringLiteral("; kitchen send copy ") + copy;
}

} // namespace

QString PosFuzzEntry::serverAnswer(QByteArrayView bytes)
{
    bool notJson = false;
    const Json body = posJsonDecodeMap(QString::fromUtf8(bytes), 200, &notJson);
    // Nothing below runs for such input. The outcome carries the message of the decoded body, or
    // an empty text after the colon when there is none.
    if (notJson)
        return QStringLiteral("refused: ") + QString::fromStdString(body.value("message", std::string()));

    // A refused table order leaves "none" here, unlike the floors, online, latest and display
    // outcomes, which start as "refused".
    QString items = QStringLiteral("none");
    serverAnswerStep([&] {
        const PosTableOrderEntity entity = PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(body));
        // The hash and the order state are dropped, but both must succeed before the count is set:
        // if either throws, the outcome stays "none".
        OrderSnapshotHash::hash(entity.response().snapshot());
        OrderStateMapper::fromEntity(entity);
        items = QString::number(FloorPlanTablePatch::fromOrderEntity(entity).itemsCount());
    });
    // The plan's floors, and the ids its tables are opened by.
    QString floors = QStringLiteral("refused");
    serverAnswerStep([&] {
        const QList<PosFloorView> plan =
            FloorPlanMapper::floorsFromEntity(PosFloorPlanResponseDomain::toEntity(PosFloorPlanResponse::fromJson(body)));
        // A table without an id keeps its place as "none": two floors holding tables 1, 2 and one
        // without an id give "2 [1 2 none]". With no tables the floor count stands alone.
        QStringList tables;
        for (const PosFloorView &floor : plan)
            for (const PosFloorTableView &table : floor.tables())
                tables << (table.id() ? QString::number(*table.id()) : QStringLiteral("none"));
        floors = QString::number(plan.size());
        if (!tables.isEmpty())
            floors += QStringLiteral(" [%1]").arg(tables.join(QLatin1Char(' ')));
    });
    serverAnswerStep([&] { PosSettingsMapper::fromEntity(PosSettingsResponseDomain::toEntity(PosSettingsResponse::fromJson(body))); });
    serverAnswerStep([&] { PrintConfigMapper::fromSnapshot(JsonSnapshot(body)); });
    serverAnswerStep([&] { ReceiptLayoutMapper::fromMap(body); });
    serverAnswerStep([&] { ReceiptSampleMapper::fromSnapshot(JsonSnapshot(body)); });
    serverAnswerStep([&] { PosMenuResponseDomain::toEntity(PosMenuResponse::fromJson(body)); });
    // The body as a customer-display snapshot: its lines' quantities, or refused.
    QString display = QStringLiteral("refused");
    serverAnswerStep([&] {
        // Two lines with quantities 1 and 3 give "2 [1 3]"; a snapshot without lines gives just
        // "0".
        const CustomerDisplaySnapshot snapshot = CustomerDisplaySnapshot::fromJson(body);
        QStringList quantities;
        for (const CustomerDisplayLine &line : snapshot.lines())
            quantities << QString::number(line.qty());
        display = QString::number(snapshot.lines().size());
        if (!quantities.isEmpty())
            display += QStringLiteral(" [%1]").arg(quantities.join(QLatin1Char(' ')));
    });

    const ReportMoneyFormatter money = ReportMapper::moneyFormatter();
    // The report mappers run here for every decoded body, with or without report keys, and their
    // results are dropped. The range report and the invoice detail are exercised only here; the
    // other six are read again when the reports part is written.
    serverAnswerStep([&] { ReportMapper::dailyReport(PosDailyReportDomain::toEntity(PosDailyReportResponse::fromJson(body))); });
    serverAnswerStep([&] { ReportMapper::rangeReport(PosRangeReportDomain::toEntity(PosRangeReportResponse::fromJson(body))); });
    serverAnswerStep([&] {
        ReportMapper::invoicesReport(PosInvoicesReportDomain::toEntity(PosInvoicesReportResponse::fromJson(body)), money);
    });
    serverAnswerStep([&] {
        ReportMapper::kitchenVoids(PosKitchenVoidsReportDomain::toEntity(PosKitchenVoidsReportResponse::fromJson(body)), money);
    });
    serverAnswerStep([&] {
        ReportMapper::stationSales(PosStationSalesReportDomain::toEntity(PosStationSalesReportResponse::fromJson(body)), money);
    });
    serverAnswerStep([&] { ReportMapper::debtSummary(PosDebtsReportDomain::toEntity(PosDebtsReportResponse::fromJson(body)), money); });
    serverAnswerStep([&] { ReportMapper::shiftTablesSummary(PosShiftTablesDomain::toEntity(PosShiftTablesResponse::fromJson(body))); });
    serverAnswerStep([&] { ReportMapper::invoiceDetailFromReceipt(JsonSnapshot(body)); });

    serverAnswerStep([&] { AppOrderMapper::fromEntity(PosOrderSummaryDomain::toEntity(PosOrderSummary::fromJson(body))); });
    // Online orders as the list, the history and the poll read them; every order that comes out is
    // mapped as its card maps it.
    QString online = QStringLiteral("refused");
    serverAnswerStep([&] {
        const JsonSnapshot history = PosOrdersHistoryResponseDomain::toSnapshot(PosOrdersHistoryResponse::fromJson(body));
        const PosOrdersHistoryEntity orders = PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(history);
        OrderHistoryMapper::fromEntity(orders);
        // The count is set after the loop, so a single order that cannot be mapped makes the whole
        // list "refused" rather than giving a partial count.
        for (const PosOrderSummaryEntity &order : orders.orders())
            AppOrderMapper::fromEntity(order);
        online = QString::number(orders.orders().size());
    });
    QString latest = QStringLiteral("refused");
    serverAnswerStep([&] {
        const PosOrdersPollEntity poll = PosOrdersPollResponseDomain::toEntity(PosOrdersPollResponse::fromJson(body));
        // "none" is a poll that was read and has no latest order; "refused" means reading the poll
        // or mapping its order threw. Otherwise the number is that of the mapped order's lines.
        latest = poll.latestOrder() ? QString::number(AppOrderMapper::fromEntity(*poll.latestOrder()).lines.size()) : QStringLiteral("none");
    });
    // The last two parts bring their own leading "; " and are empty when their keys are missing,
    // so a body with only "printed_count" gets the kitchen-send part directly after the display.
    return QStringLiteral("accepted; items %1; floors %2; online %3; latest %4; display %5").arg(items, floors, online, latest, display)
           + serverAnswerReports(body) + serverAnswerKitchenSend(body);
}
