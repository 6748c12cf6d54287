/*
 * Unpacks a report payload into one struct that the report builders share: style, report and
 * summary maps, name, currency, period lines and printing time. Reading is tolerant, so a missing
 * report, summary or name becomes an empty map or a default and the builders need not test for it.
 */
#include "printing/reports/pos_report_print_payload.h"

#include "core/pos_json_reader.h"
#include "domain/services/pos_iso_date_time.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_report_blocks.h"

PosReportPrintPayload PosReportPrintPayload::read(const Json &given, const QDateTime &now)
{
    std::optional<Json> held;
    const Json &payload = PosPrintServerText::plain(given, held);
    const PosJsonReader p = PosJsonReader::tolerant(payload);
    const Json *restaurant = p.object("restaurant");
    const Json *report = p.object("report");
    const Json *summary = report ? PosJsonReader::tolerant(*report).object("summary") : nullptr;
    // An empty map stands in for a missing report, so the helpers below are still handed an
    // object.
    const Json reportMap = report ? *report : Json::object();
    const std::optional<QString> printed = PosJsonReader::tolerant(reportMap).string("printed_at");
    const std::optional<QDateTime> parsed = printed ? PosIsoDateTime::parse(*printed) : std::nullopt;
    PosReportPrintPayload out{
        PosReportPrintStyle::fromPayload(payload),
        reportMap,
        summary ? *summary : Json::object(),
        restaurant ? PosJsonReader::tolerant(*restaurant).text("name", QStringLiteral("Velmora")) : QStringLiteral("Velmora"),
        PosReportBlocks::reportCurrencySymbol(reportMap),
        PosReportBlocks::reportBaseCurrencyLabel(reportMap),
        PosReportBlocks::reportShiftPeriodLines(reportMap),
        PosReportBlocks::dateTime12(parsed ? parsed->toLocalTime() : now),
    };
    return out;
}

const Json *PosReportPrintPayload::cashDrawer() const
{
    // Looked up in the stored summary, so the pointer is good only while this payload lives.
    return PosJsonReader::tolerant(summary).object("cash_drawer");
}
