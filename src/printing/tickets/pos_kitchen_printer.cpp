/*
 * Turns kitchen and void payloads into PDF tickets and sends them to printers. For each payload
 * with lines, printJobs() has buildTicketDocument() lay out the page; that goes through
 * PosPaperLength, which says how many lines buildTicket() may keep. The helpers at the top measure
 * names and labels against the roll's width to choose between one row, stacked rows and wrapping.
 * The receipt fonts must be loaded before a ticket is built, which printJobs() sees to itself.
 */
#include "printing/tickets/pos_kitchen_printer.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "platform/pos_printing_service.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/output/pos_printer_match.h"
#include "l10n/pos_l10n.h"
#include "printing/toolkit/pos_paper_length.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_receipt_spacing.h"
#include "printing/toolkit/pos_report_blocks.h"
#include "util/pos_qty_text.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {

constexpr double kTicketDefaultMargin = 8;
constexpr double kTicketMaxMargin = 48;
constexpr double kTicketDefaultFontSize = 13;

// Zero is a margin like another, since the default is taken just when no number is read: 0 stays
// 0, 60 becomes 48, -5 becomes 0.
double ticketMargin(const PosJsonReader &r, std::string_view key)
{
    const std::optional<double> value = r.number(key);
    return value ? std::clamp(*value, 0.0, kTicketMaxMargin) : kTicketDefaultMargin;
}

// The sizes of one ticket, from its base size.
struct TicketSizes
{
    double title;
    double header;
    double orderTime;
    double tableHeader;
    double tableBody;

    // With a base of 13 the title is 14, the headers 13, the order time and the table body 12. At
    // 10 or less the body keeps the base size, so small tickets do not shrink further.
    explicit TicketSizes(double base)
        : title(base + 1)
        , header(base)
        , orderTime(base - 1)
        , tableHeader(base)
        , tableBody(base > 10 ? base - 1 : base)
    {
    }
};

// How wide the element is on its own: measured inside a row, which gives a child no more than it
// needs.
double ticketNaturalWidth(const PosPdfNode &node, const PosPdfPageFormat &format)
{
    // A throwaway document used just for measuring. It must live until the width is read, because
    // `laid` may refer into it.
    PosPdfDocument probe(format);
    const PosPdfLaidOut &laid = probe.layout(PosPdf::row({node}));
    // A node that lays out nothing has width 0 and so counts as fitting.
    return laid.children.empty() ? 0 : laid.children.front().rect.width();
}

// Label and value: an Arabic label at the right of its value (the toolkit's form), any other at its
// left, as its reader expects; a time after a label of the other kind keeps its left-to-right
// order. A pair wider than its room keeps the label whole beside the value's first line and lets
// the value wrap in what the label leaves.
PosPdfNode ticketLabelValue(PosPdfAlign align, const QString &label, const PosPdfTextStyle &style, const QString &value,
                            bool valueIsTime, double room, const PosPdfPageFormat &format)
{
    // The label's script, not the value's, decides the direction of the pair and the side both
    // texts lean to.
    const bool rtl = PosReceiptPdfText::containsArabic(label);
    const QString v = value.trimmed();
    // Without a value there is nothing to fit, so the toolkit's form is used at once. A
    // left-to-right label goes on and is laid out alone, without gap or value.
    if (rtl && v.isEmpty())
        return PosReceiptPdfText::rtlLabelValue(align, label, style, value);
    const PosPdfNode valueNode = valueIsTime && !rtl ? PosReceiptPdfText::ltr(v, style, PosPdfAlign::Left)
                                                    : PosReceiptPdfText::text(v, style, rtl ? PosPdfAlign::Right
                                                                                             : PosPdfAlign::Left);
    // The blank after the label is a gap of its own: a row short of room drops a text's trailing blank.
    std::vector<PosPdfNode> parts{PosReceiptPdfText::text(label.trimmed(), style, rtl ? PosPdfAlign::Right : PosPdfAlign::Left)};
    // The gap grows with the text: 13 points give 3.9.
    if (!v.isEmpty())
        parts.push_back(PosPdf::gap(style.fontSize * 0.3, 0));
    PosPdfRowOptions options;
    options.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    options.cross = PosPdfVAlign::Top;
    // A copy, so that `parts` stays without the value; the last form below adds it again as a
    // flexible child.
    std::vector<PosPdfNode> fitting = parts;
    if (!v.isEmpty())
        fitting.push_back(valueNode);
    // The value is not flexible here, so the measured width is what the whole pair wants on one
    // line.
    const PosPdfNode pair = PosPdf::row(fitting, options);
    if (ticketNaturalWidth(pair, format) <= room)
        return rtl ? PosReceiptPdfText::rtlLabelValue(align, label, style, value) : PosPdf::align(pair, align);
    // A name that fits its cell whole goes under its label rather than breaking between its words.
    if (!valueIsTime && !v.isEmpty()) {
        // Measured without the label, since the label gets a line of its own. A time never takes
        // this form; it wraps beside its label.
        const QString whole = PosReceiptFormat::keepNameWhole(v);
        const PosPdfAlign side = rtl ? PosPdfAlign::Right : PosPdfAlign::Left;
        PosPdfNode wholeNode = PosReceiptPdfText::text(whole, style, side);
        if (ticketNaturalWidth(wholeNode, format) <= room)
            return PosPdf::column({PosReceiptPdfText::text(label.trimmed(), style, side), std::move(wholeNode)},
                                  rtl ? PosPdfCrossAlign::Right : PosPdfCrossAlign::Left);
    }
    // Last form: the label keeps its width and the value wraps in the rest of the row.
    parts.push_back(PosPdf::flexible(valueNode));
    return PosPdf::row(std::move(parts), options);
}

// Returns null when there is neither a staff name nor a table; buildTicket() then leaves out the
// row and the gap below it.
PosPdfNode ticketInfoRow(const PosJsonReader &r, const TicketSizes &sizes, const PosPdfPageFormat &format)
{
    const QString staffName = r.text("staff_name", QString()).trimmed();
    const QString staffLabel = r.text("staff_label", PosKitchenPrinter::defaultStaffLabel).trimmed();
    // The service type chooses the word that labels the table, and tableDisplay() gets the same
    // word along with the table's own label.
    const QString prefix = PosReceiptFormat::tablePrefixForService(r.text("service_type", QString()));
    const QString table = PosReceiptFormat::tableDisplay(r.text("table_label", QString()), prefix);
    if (staffName.isEmpty() && table.isEmpty())
        return nullptr;

    constexpr double gap = 8;
    const bool both = !staffName.isEmpty() && !table.isEmpty();
    // The width between the side margins, from the same page format the ticket is laid out on.
    const double content = format.widthPt - format.margins.left() - format.margins.right();
    const PosPdfTextStyle style = PosReportBlocks::textStyle(sizes.header, false);
    // A name too wide for half the row whole gets the row to itself, the table on the next.
    const bool stacked = both
                         && ticketNaturalWidth(PosReceiptPdfText::text(PosReceiptFormat::keepNameWhole(staffName), style,
                                                                       PosPdfAlign::Left),
                                               format)
                                > (content - gap) / 2;
    // With 210 points of content and both parts present, each cell gets (210 - 8) / 2 = 101. The
    // stacking test above weighs the name without its label; whether label and name share a line
    // is then settled by ticketLabelValue() against this width.
    const double cell = both && !stacked ? (content - gap) / 2 : content;
    if (stacked)
        return PosPdf::column({ticketLabelValue(PosPdfAlign::Left, staffLabel + QStringLiteral(": "), style, staffName,
                                                false, cell, format),
                               ticketLabelValue(PosPdfAlign::Right, prefix + QStringLiteral(": "), style, table, false,
                                                cell, format)},
                              PosPdfCrossAlign::Stretch);
    // A part that is missing leaves neither cell nor gap, so the other one has the full width to
    // itself.
    std::vector<PosPdfNode> cells;
    if (!staffName.isEmpty())
        cells.push_back(PosPdf::flexible(ticketLabelValue(PosPdfAlign::Left, staffLabel + QStringLiteral(": "), style,
                                                          staffName, false, cell, format)));
    if (both)
        cells.push_back(PosPdf::gap(gap, 0));
    if (!table.isEmpty())
        cells.push_back(PosPdf::flexible(ticketLabelValue(PosPdfAlign::Right, prefix + QStringLiteral(": "), style, table,
                                                          false, cell, format)));
    PosPdfRowOptions options;
    // Fixed, so the staff stays at the left and the table at the right whatever script their
    // labels are in.
    options.direction = Qt::LeftToRight;
    options.main = PosPdfMainAlign::SpaceBetween;
    options.cross = PosPdfVAlign::Top;
    options.fullWidth = true;
    return PosPdf::row(std::move(cells), options);
}

// Shares of the table's width for quantity, note and name. Of 4.55 in total the quantity gets
// 0.75, about a sixth.
constexpr double kTicketColumnWidths[] = {0.75, 1.6, 2.2};
constexpr double kTicketCellPaddingX = 3;
constexpr double kTicketCellPaddingY = 4;

// The first `kept` lines; the lines are all objects (checked before).
PosPdfNode ticketLinesTable(const Json &lines, std::size_t kept, const TicketSizes &sizes)
{
    const PosPdfTextStyle headerStyle = PosReportBlocks::textStyle(sizes.tableHeader, true);
    const PosPdfTextStyle boldBody = PosReportBlocks::textStyle(sizes.tableBody, true);
    const PosPdfTextStyle body = PosReportBlocks::textStyle(sizes.tableBody, false);

    // A header word or a quantity is set smaller rather than broken in two when its column is too
    // narrow for it (the quantity column of an 80 mm roll is, at the usual sizes): "العد" over "د",
    // or "0.5" over "×", reads as nothing to a cook.
    std::vector<std::vector<PosPdfNode>> rows;
    // The cells run quantity, note, name; the data rows, the column widths and the column
    // alignments below follow the same order and must change together.
    rows.push_back({PosReceiptPdfText::fitted(PosKitchenPrinter::quantityHeader, headerStyle, PosPdfAlign::Center),
                    PosReceiptPdfText::fitted(PosKitchenPrinter::noteHeader, headerStyle, PosPdfAlign::Center),
                    PosReceiptPdfText::fitted(PosKitchenPrinter::nameHeader, headerStyle, PosPdfAlign::Right)});
    // The min() lets a caller ask for more lines than there are.
    for (std::size_t i = 0; i < std::min(kept, lines.size()); ++i) {
        const PosJsonReader l = PosJsonReader::tolerant(lines[i]);
        // A line without a quantity counts as 1. Notes and names are not set with fitted() as the
        // quantity is.
        rows.push_back({PosReceiptPdfText::fitted(PosKitchenPrinter::quantityText(l.quantity("qty", 1)), boldBody,
                                                  PosPdfAlign::Center),
                        PosReceiptPdfText::text(l.text("notes", QString()).trimmed(), body, PosPdfAlign::Center),
                        PosReceiptPdfText::text(l.text("name", QString()).trimmed(), boldBody, PosPdfAlign::Right)});
    }

    PosPdfTableOptions options;
    options.columnWidths = {kTicketColumnWidths[0], kTicketColumnWidths[1], kTicketColumnWidths[2]};
    options.columnAlign = {PosPdfAlign::Center, PosPdfAlign::Center, PosPdfAlign::Right};
    options.borderWidth = 1;
    options.borderColor = Qt::black;
    options.cellPadding = QMarginsF(kTicketCellPaddingX, kTicketCellPaddingY, kTicketCellPaddingX, kTicketCellPaddingY);
    options.direction = Qt::LeftToRight;
    return PosPdf::table(std::move(rows), options);
}

} // namespace

// printJobs(), buildTicketDocument() and buildTicket() each work this out for themselves. The
// widths measured for the ticket match its page as long as the result depends on the payload
// alone.
PosPdfPageFormat PosKitchenPrinter::pageFormat(const Json &payload)
{
    const PosJsonReader r = PosJsonReader::tolerant(payload);
    return PosPdfPageFormat{PosPageFormat::roll80().widthPt, std::nullopt,
                            QMarginsF(ticketMargin(r, "margin_left"), ticketMargin(r, "margin_top"),
                                      ticketMargin(r, "margin_right"), ticketMargin(r, "margin_bottom"))};
}

// A "lines" that is present but not an array, such as a text, counts as having lines. The payload
// is then built and raises its type error instead of being skipped silently.
bool PosKitchenPrinter::hasLines(const Json &payload)
{
    const auto it = payload.is_object() ? payload.find("lines") : payload.end();
    return payload.is_object() && it != payload.end() && !it->is_null() && !(it->is_array() && it->empty());
}

// The largest int stands for no limit, so no line is cut and no count is added.
PosPdfNode PosKitchenPrinter::buildTicket(const Json &payload)
{
    return buildTicket(payload, std::numeric_limits<int>::max());
}

int PosKitchenPrinter::lineCount(const Json &payload)
{
    const auto it = payload.is_object() ? payload.find("lines") : payload.end();
    // The size is capped before the cast, since a size_t can hold more than an int.
    return it != payload.end() && it->is_array() ? int(std::min<std::size_t>(it->size(), std::numeric_limits<int>::max())) : 0;
}

PosPdfNode PosKitchenPrinter::buildTicket(const Json &given, int kept)
{
    // The server's texts in their logical order.
    std::optional<Json> held;
    const Json &payload = PosPrintServerText::plain(given, held);
    // Present values of the wrong kind fail the ticket; texts are read as text whatever they are.
    const PosJsonReader strict = PosJsonReader::strict(payload);
    // The print configuration's size, held to the receipt's range: a huge size lays out nothing, a
    // negative one prints unreadably.
    const double base = std::clamp(strict.number("font_size").value_or(kTicketDefaultFontSize),
                                   PosReceiptLayout::minFontSizePt, PosReceiptLayout::maxFontSizePt);
    // A missing or null "lines" is accepted and gives a table with just its header row; any other
    // value that is no array raises the error below.
    const Json *lines = strict.isMissingOrNull("lines") ? nullptr : strict.array("lines");
    if (!strict.isMissingOrNull("lines") && !lines)
        throw PosJsonTypeError("lines", "an array", PosJson::kindName(*strict.value("lines")));
    // Checks all lines, also those past `kept`, before a node is built. A bad line therefore fails
    // the ticket even where it would have been cut, and ticketLinesTable() can rely on objects.
    if (lines)
        for (const Json &line : *lines)
            if (!line.is_object())
                throw PosJsonTypeError("lines", "an object", PosJson::kindName(line));

    const PosJsonReader r = PosJsonReader::tolerant(payload);
    const TicketSizes sizes(base);
    const PosReceiptSpacing spacing = PosReceiptSpacing::fromMap(payload);
    std::vector<PosPdfNode> column;

    const PosPdfTextStyle title = PosReportBlocks::textStyle(sizes.title, true);
    if (r.isTrue("is_cancel"))
        column.push_back(PosReceiptPdfText::text(cancelLine, title, PosPdfAlign::Center));
    const QString station = r.text("station_label", QString()).trimmed();
    if (!station.isEmpty())
        column.push_back(PosReceiptPdfText::text(station, title, PosPdfAlign::Center));
    const PosPdfPageFormat format = pageFormat(payload);
    // The small gap belongs to the row and is added with it.
    if (PosPdfNode info = ticketInfoRow(r, sizes, format)) {
        column.push_back(info);
        column.push_back(PosPdf::gap(0, 2));
    }
    // A missing or unreadable time drops the line below; the current time is not put in its place.
    const QDateTime orderedAt = QDateTime::fromString(r.text("ordered_at", QString()).trimmed(), Qt::ISODateWithMs);
    const QString timeLabel = r.text("order_time_label", defaultOrderTimeLabel).trimmed();
    if (orderedAt.isValid() && !timeLabel.isEmpty())
        column.push_back(ticketLabelValue(PosPdfAlign::Center, timeLabel + QStringLiteral(": "),
                                          PosReportBlocks::textStyle(sizes.orderTime),
                                          PosReceiptFormat::formatDateTime12(orderedAt), true, format.widthPt - format.margins.left() - format.margins.right(), format));
    column.push_back(spacing.v(1.5));
    // A named empty array, so that `all` has something to refer to when the payload has no lines.
    const Json noLines = Json::array();
    const Json &all = lines ? *lines : noLines;
    // A negative `kept` counts as 0. With 30 lines and 25 kept, 25 are shown and the mark below
    // the table counts 5.
    const std::size_t shown = std::min(all.size(), std::size_t(std::max(0, kept)));
    column.push_back(ticketLinesTable(all, shown, sizes));
    if (shown < all.size())
        column.push_back(PosPaperLength::cutMark(int(all.size() - shown), PosL10n(documentLocale), sizes.tableBody));
    return PosPdf::column(std::move(column), PosPdfCrossAlign::Stretch);
}

// The payloads are taken by value, so the coroutine owns them while it is suspended; a reference
// could outlive the caller's list.
QCoro::Task<void> PosKitchenPrinter::printJobs(QList<Json> payloads, QPointer<PosPrintWindowWatch> watch)
{
    if (payloads.isEmpty())
        co_return;
    // Has to come before the loop, because building a ticket needs the fonts for measuring as well
    // as for drawing.
    if (!PosReceiptPdfFonts::fontsReady())
        co_await PosReceiptPdfFonts::warmUp();
    // Asked for once, so all tickets of this call are matched against the same list.
    const QList<PosPrinterInfo> printers = co_await PosPrinterCache::listPrinters();
    for (const Json &payload : payloads) {
        if (!hasLines(payload))
            continue;
        const PosPdfPageFormat format = pageFormat(payload);
        // The PDF is finished before a printer is chosen, so a payload that cannot be built fails
        // without opening a dialog.
        const QByteArray pdf = buildTicketDocument(payload)->toPdf();
        // As wide as the page and, like it, without a height.
        const PosPrintPaper paper{format.widthPt, std::nullopt};
        const QString wanted = PosJsonReader::tolerant(payload).text("printer_name", QString()).trimmed();
        if (const std::optional<PosPrinterInfo> printer = PosPrinterMatch::byName(printers, wanted)) {
            // Uses the name from the printer list, not the payload's spelling of it.
            co_await PosPrintingService::instance().printPdf(printer->name, pdf, PosPrintingService::defaultJobName, paper);
            continue;
        }
        // Printed, cancelled or refused: the outcome is not examined.
        co_await PosPrintingService::printPdfWithDialog(pdf, dialogJobName(payload), paper, watch);
    }
}

// The label is used as it stands, without trimming: "Grill" gives "Grill.pdf", and no label gives
// "ticket.pdf".
QString PosKitchenPrinter::dialogJobName(const Json &payload)
{
    const std::optional<QString> label = PosJsonReader::tolerant(payload).text("station_label");
    return (label ? *label : QStringLiteral("ticket")) + QStringLiteral(".pdf");
}

std::unique_ptr<PosPdfDocument> PosKitchenPrinter::buildTicketDocument(const Json &payload)
{
    const PosPdfPageFormat format = pageFormat(payload);
    // Each call of the lambda starts a new document, so a layout with fewer lines holds nothing of
    // an earlier one. The captures are references and serve just during this call.
    return PosPaperLength::layOutWithin(lineCount(payload), [&payload, &format](int kept) {
        auto document = std::make_unique<PosPdfDocument>(format);
        document->layout(buildTicket(payload, kept));
        return document;
    });
}

// For example 2.0004 gives "2 ×" and 0.5 gives "0.5 ×".
QString PosKitchenPrinter::quantityText(double qty)
{
    return PosQtyText::wholeOrShortest(qty) + QStringLiteral(" ×");
}
