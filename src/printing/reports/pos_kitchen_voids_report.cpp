/*
 * Lays out the order lines voided after reaching the kitchen: a header with the count and total
 * value, then a block per line closed by a divider, or a single message when there are none. The
 * answer is first made plain and then read in two ways: strictly for figures, so that one bad
 * figure refuses the whole report, and tolerantly for texts and the list itself. File-local
 * helpers shape the time, the table and the spread rows, and build() drops a time or table that
 * comes back empty.
 */
#include "printing/reports/pos_kitchen_voids_report.h"

#include "core/pos_json_reader.h"
#include "domain/mappers/pos_mapper_support.h"
#include "domain/services/pos_iso_date_time.h"
#include "l10n/pos_bidi_isolate.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_report_blocks.h"

namespace {

// When the line was voided, as "DD-MM-YYYY h:mm ص|م" kept whole; empty when unreadable.
QString voidedAtText(const PosJsonReader &line)
{
    // Either step can fail, by a missing text or by one that does not parse, and both end in an
    // empty string that the caller tests. The time is made local before formatting, so it prints
    // in the machine's own time zone.
    const std::optional<QString> text = line.text("voided_at");
    const std::optional<QDateTime> at = text ? PosIsoDateTime::parse(text->trimmed()) : std::nullopt;
    return at ? PosReportBlocks::dateTime12(at->toLocalTime()) : QString();
}

// The service word, a colon and the table, or nothing without a table.
QString voidTableText(const PosJsonReader &line)
{
    // The prefix serves twice, to work out the display from the label and to stand before it; the
    // test on display keeps a prefix from printing with no table after it.
    const QString prefix = PosReceiptFormat::tablePrefixForService(line.text("service_type", QString()));
    const QString display = PosReceiptFormat::tableDisplay(line.text("table_label", QString()).trimmed(), prefix);
    return display.isEmpty() ? QString() : prefix + QStringLiteral(": ") + PosBidi::isolate(display);
}

// Spreads its children over the full width: two sit at the ends and a third falls between them.
// The fixed left-to-right direction keeps the first child on the left.
PosPdfNode voidsSpreadRow(std::vector<PosPdfNode> children)
{
    PosPdfRowOptions options;
    options.direction = Qt::LeftToRight;
    options.main = PosPdfMainAlign::SpaceBetween;
    options.cross = PosPdfVAlign::Center;
    options.fullWidth = true;
    return PosPdf::row(std::move(children), options);
}

} // namespace

PosReportDocument PosKitchenVoidsReport::build(const QString &symbolGiven, const QString &periodLabel,
                                               const Json &answer, const QString &restaurantGiven, const QDateTime &now)
{
    // Server text in its logical order; the screen hands on the symbol and the name from the
    // report, and the period as its own text, its dates isolated by it.
    std::optional<Json> held;
    const Json &report = PosPrintServerText::plain(answer, held);
    const QString currencySymbol = PosPrintServerText::plain(symbolGiven);
    const QString restaurantName = PosPrintServerText::plain(restaurantGiven);
    const PosJsonReader r = PosJsonReader::strict(report);
    // A count that is not whole, an amount beyond 10^15 or a quantity beyond 2^53 refuses the
    // report: never a cut count, nor a figure of hundreds of digits.
    const qint64 count = PosMapperSupport::reportCount(r, "items_count", 0);
    // Like the count, this is the answer's own figure and is not added up from the lines printed
    // below.
    const double total = r.amount("lines_total").value_or(0);
    const QList<Json> lines = PosJsonReader::tolerant(report).objectList("items");
    const auto style = PosReportBlocks::textStyle;

    PosReportBlocks::Elements body;
    body.push_back(PosReceiptPdfText::text(restaurantName, style(14, true), PosPdfAlign::Center));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("محذوفات بعد المطبخ"), style(11, false), PosPdfAlign::Center));
    for (PosPdfNode &n : PosReportBlocks::periodHeaderLines(periodLabel))
        body.push_back(std::move(n));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("طُبع: ") + PosReportBlocks::dateTime12(now),
                                           style(8, false), PosPdfAlign::Center));
    body.push_back(PosReportBlocks::divider());
    body.push_back(voidsSpreadRow({PosReceiptPdfText::text(QStringLiteral("عدد الأصناف"), style(10, false)),
                                   PosReceiptPdfText::text(QString::number(count), style(10, true))}));
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("قيمة المحذوف"), currencySymbol, total, 10, true));
    body.push_back(PosPdf::gap(0, 6));

    for (const Json &line : lines) {
        const PosJsonReader l = PosJsonReader::strict(line);
        // A missing quantity or value counts as 0 and the line still prints.
        const double qty = l.quantity("qty", 0);
        const double value = l.amount("line_total").value_or(0);
        const PosJsonReader t = PosJsonReader::tolerant(line);
        body.push_back(PosReceiptPdfText::text(t.text("item_name", QString()), style(10, true), PosPdfAlign::Right));
        std::vector<PosPdfNode> spread{PosReceiptPdfText::text(PosReportBlocks::fmtQtyPrint(qty) + QStringLiteral("×"), style(9, false))};
        // The table is the optional middle child; without it the quantity and the value keep their
        // places at the ends.
        const QString table = voidTableText(t);
        if (!table.isEmpty())
            spread.push_back(PosReceiptPdfText::text(table, style(9, false)));
        spread.push_back(PosReceiptPdfText::money(value, style(9, false), currencySymbol));
        body.push_back(voidsSpreadRow(std::move(spread)));
        const QString reason = t.text("reason", QString()).trimmed();
        if (!reason.isEmpty())
            body.push_back(PosReceiptPdfText::text(QStringLiteral("السبب: ") + reason, style(8, false), PosPdfAlign::Right));
        const QString at = voidedAtText(t);
        // A missing name becomes a dash, so the line reads time, dot, dash. A name that is present
        // but empty leaves the time alone, and with neither the line is dropped.
        const QString by = t.text("voided_by_name", QStringLiteral("—"));
        if (!at.isEmpty() || !by.isEmpty()) {
            const QString who = by.isEmpty() ? QString() : QStringLiteral(" · ") + by;
            body.push_back(PosReceiptPdfText::text(at + who, style(8, false), PosPdfAlign::Right));
        }
        body.push_back(PosPdf::gap(0, 6));
        body.push_back(PosReportBlocks::divider());
    }
    // Tested on the list itself, not on the count printed in the header.
    if (lines.isEmpty())
        body.push_back(PosReceiptPdfText::text(QStringLiteral("لا توجد محذوفات في هذه الفترة"), style(10, false),
                                               PosPdfAlign::Center));
    return PosReportDocument{PosReportBlocks::rollReportColumn(std::move(body)), PosReportDocument::roll80(), jobName};
}
