#include "fuzz/entry/pos_fuzz_entry.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "platform/pos_protected_file.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/output/pos_printer_match.h"
#include "printing/queue/pos_unprinted_tickets.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/reports/pos_daily_report.h"
#include "printing/reports/pos_kitchen_voids_report.h"
#include "printing/reports/pos_station_sales_report.h"
#include "printing/tickets/pos_kitchen_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <functional>

namespace {

const QList<PosPrinterInfo> kFuzzPrinters{{QStringLiteral("Kitchen"), false},
                                          {QStringLiteral("Bar"), false},
                                          {QStringLiteral("Cashier Printer"), true}};

// A laid-out text that would print out of its logical order: a direction override or embedding,
// or a right-to-left isolate, left in it (the paper's own isolates are left to right or first
// strong).
bool printHoldsDirectionOverride(const PosPdfLaidOut &root)
{
    for (const PosPdfLaidOut *text : root.findAll(PosPdfKind::Text))
        for (const QChar c : text->text)
            if ((c.unicode() >= 0x202A && c.unicode() <= 0x202E) || c.unicode() == 0x2067)
                return true;
    return false;
}

QString printTicketOutcome(const Json &payload)
{
    QStringList quantities;
    try {
        const PosJsonReader reader = PosJsonReader::tolerant(payload);
        if (const Json *lines = reader.array("lines"))
            for (const Json &line : *lines)
                if (line.is_object())
                    quantities << PosKitchenPrinter::quantityText(PosJsonReader::tolerant(line).quantity("qty", 1));
        const std::unique_ptr<PosPdfDocument> document = PosKitchenPrinter::buildTicketDocument(payload);
        // The ticket's length tells a size taken as it came (metres, or nothing) from a held one.
        QString outcome = quantities.join(QLatin1Char(',')) + QStringLiteral(" on %1 pt").arg(qRound(document->pageSize().height()));
        // Type smaller than any layout sets (a grapheme too wide for its cell shrunk to nothing).
        double smallest = PosReceiptLayout::minFontSizePt;
        for (const PosPdfLaidOut *text : document->laidOut().findAll(PosPdfKind::Text))
            smallest = std::min(smallest, text->style.fontSize);
        if (smallest < PosReceiptLayout::minFontSizePt)
            outcome += QStringLiteral(", type at %1 pt").arg(smallest);
        if (printHoldsDirectionOverride(document->laidOut()))
            outcome += QStringLiteral(", text out of its order");
        return outcome;
    } catch (const std::exception &) {
        return QStringLiteral("refused");
    }
}

QString printReceiptOutcome(const Json &payload)
{
    try {
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
        const PosReceiptData data = PosReceiptData::fromPayload(payload, now);
        QStringList quantities;
        for (const PosReceiptLine &line : data.lines())
            quantities << PosReceiptData::quantityText(line.qty);
        // Laid out as it prints: one too long for any paper even without its lines is refused.
        const std::unique_ptr<PosPdfDocument> document = PosReceiptPrinter::layOutReceipt(data);
        QString outcome = quantities.join(QLatin1Char(','));
        if (printHoldsDirectionOverride(document->laidOut()))
            outcome += QStringLiteral(", text out of its order");
        return outcome;
    } catch (const std::exception &) {
        return QStringLiteral("refused");
    }
}

// The payload as a report print payload ({"layout", "restaurant", "report"}): the daily report
// with the quantities its top items print, and its "report" as the station-sales and the
// kitchen-voids answers on paper.
QString printReportsOutcome(const Json &payload)
{
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    const auto laid = [](const PosReportDocument &report) {
        auto document = std::make_unique<PosPdfDocument>(report.page);
        document->layout(report.content);
        return document;
    };
    QString daily = QStringLiteral("refused");
    try {
        const std::unique_ptr<PosPdfDocument> document = laid(PosDailyReport::build(payload, now));
        QStringList quantities;
        for (const PosPdfLaidOut *table : document->laidOut().findAll(PosPdfKind::Table))
            for (std::size_t row = 1; row < table->children.size(); ++row)
                quantities << table->children[row].texts().value(1);
        daily = quantities.join(QLatin1Char(','));
        if (printHoldsDirectionOverride(document->laidOut()))
            daily += QStringLiteral(", text out of its order");
    } catch (const std::exception &) {
    }
    const Json *report = PosJsonReader::tolerant(payload).object("report");
    const Json answer = report ? *report : Json::object();
    const auto outcome = [&laid](const std::function<PosReportDocument()> &build) {
        try {
            return printHoldsDirectionOverride(laid(build())->laidOut()) ? QStringLiteral("text out of its order")
                                                                          : QStringLiteral("read");
        } catch (const std::exception &) {
            return QStringLiteral("refused");
        }
    };
    const QString stations = outcome([&] {
        return PosStationSalesReport::allStations(QStringLiteral("د.ع"), PosReceiptLayout(), answer, QStringLiteral("R"), now);
    });
    const QString voids = outcome([&] {
        return PosKitchenVoidsReport::build(QStringLiteral("د.ع"), QString(), answer, QStringLiteral("R"), now);
    });
    return QStringLiteral("; reports daily %1, stations %2, voids %3").arg(daily, stations, voids);
}

// The bytes as a hand-off file: readable by this user alone, as the main window leaves it.
QString printHandoffOutcome(QByteArrayView bytes)
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("velmora-fuzz-handoff-%1").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("unwritable");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes.data(), bytes.size());
    file.close();
    const std::optional<QByteArray> secret = PosProtectedFile::read(path);
    QFile::remove(path);
    return secret ? QString::number(QString::fromUtf8(*secret).trimmed().size()) : QStringLiteral("none");
}

// The bytes as the payload of a failed job's row, as the unprinted-tickets sign reads it.
QString printUnprintedOutcome(QByteArrayView bytes)
{
    const PosUnprintedTicket ticket = PosUnprintedTicket::fromRow(
        {{QStringLiteral("job_id"), QStringLiteral("1")},
         {QStringLiteral("kind"), QStringLiteral("ticket")},
         {QStringLiteral("payload"), QString::fromUtf8(bytes)}});
    return ticket.station.isEmpty() ? QStringLiteral("-") : ticket.station;
}

} // namespace

QString PosFuzzEntry::printPayload(QByteArrayView bytes)
{
    const QString handoff = printHandoffOutcome(bytes);
    const Json payload = PosJson::decode(bytes);
    if (!payload.is_object())
        return QStringLiteral("refused; handoff %1; unprinted %2").arg(handoff, printUnprintedOutcome(bytes));
    const QString wanted = PosJsonReader::tolerant(payload).text("printer_name", QString()).trimmed();
    const std::optional<PosPrinterInfo> printer = PosPrinterMatch::byName(kFuzzPrinters, wanted);
    // Only a payload that carries a report is read as one.
    const QString reports = payload.contains("report") ? printReportsOutcome(payload) : QString();
    return QStringLiteral("printer %1; ticket %2; receipt %3; handoff %4; unprinted %5%6")
        .arg(printer ? printer->name : QStringLiteral("none"), printTicketOutcome(payload), printReceiptOutcome(payload),
             handoff, printUnprintedOutcome(bytes), reports);
}
