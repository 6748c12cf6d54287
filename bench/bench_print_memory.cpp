// The memory of a terminal that prints all evening: receipts (80 mm, 58 mm and A4) and kitchen
// tickets, Arabic and English, laid out and written with the built-in fonts one after the other,
// the event loop turning between them as it does between print jobs. Prints the resident memory
// and the heap in use after 100, 1,000 and 10,000 documents (or up to the count given as the
// first argument); the heap in use of a terminal that holds nothing per document stays flat.
// With "--scripts", one item of each document is named in another of two dozen scripts, so that
// the text measuring reaches the system's fallback fonts (as a fuzzer's input does).
#include "bench_pdf_runs.h"
#include "bench_support.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/tickets/pos_kitchen_printer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimeZone>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Words of an order, varied by the document's number so that no two documents are alike.
struct MemoryWords
{
    QStringList items;
    QStringList notes;
    Json labels;
    const char *restaurant;
    const char *lang;
};

MemoryWords memoryWords(bool arabic)
{
    if (arabic)
        return {{QStringLiteral("شاورما دجاج"), QStringLiteral("كباب لحم مع خبز تنور"), QStringLiteral("شوربة عدس"),
                 QStringLiteral("كنافة بالجبن"), QStringLiteral("بيبسي"), QStringLiteral("مشاوي مشكلة عائلية")},
                {QStringLiteral("بدون بصل"), QStringLiteral("الصلصة على جنب"), QString()},
                Json{{"thanks", "شكراً لزيارتكم"}, {"discount", "الخصم"}, {"phone_prefix", "هاتف"}},
                "مطعم فيلمورا",
                "ar"};
    return {{QStringLiteral("Chicken shawarma"), QStringLiteral("Lamb kebab with bread"), QStringLiteral("Lentil soup"),
             QStringLiteral("Cheese kunafa"), QStringLiteral("Pepsi"), QStringLiteral("Family grill platter")},
            {QStringLiteral("no onion"), QStringLiteral("sauce on the side"), QString()},
            Json{{"thanks", "Thank you"},       {"discount", "Discount"},    {"phone_prefix", "Tel"},
                 {"col_price", "Price"},        {"col_qty", "Qty"},          {"col_item", "Item"},
                 {"col_total", "Total"},        {"final_total", "Total due"}, {"invoice_total", "Subtotal"},
                 {"paid", "Paid"},              {"change", "Change"},        {"cashier_prefix", "Cashier"},
                 {"date_prefix", "Date"},       {"time_prefix", "Time"},     {"table_prefix", "Table"}},
            "Velmora Grill",
            "en"};
}

Json memoryLayout(int paper)
{
    Json layout = ReceiptLayoutMapper::toMap(PosReceiptLayout());
    layout["paper_mm"] = paper;
    layout["font_size_pt"] = paper == 58 ? 10 : 13;
    return layout;
}

bool memoryScripts = false;

// A name in the n-th of two dozen scripts, most of which the receipt fonts lack.
QString memoryForeignName(int n)
{
    static const char32_t starts[] = {0x0391, 0x0410, 0x05D0, 0x0905, 0x0985, 0x0A05, 0x0B85, 0x0C05, 0x0D05, 0x0E01,
                                      0x10D0, 0x1200, 0x13A0, 0x1780, 0x3041, 0x30A1, 0x4E00, 0xAC00, 0x0531, 0x0F40,
                                      0x1000, 0x0D85, 0x1F600, 0x2200};
    const char32_t start = starts[n % int(std::size(starts))];
    std::u32string name;
    for (int i = 0; i < 6; ++i)
        name += char32_t(start + (n + i * 3) % 20);
    return QString::fromStdU32String(name);
}

Json memoryReceipt(int n, bool arabic, int paper)
{
    const MemoryWords w = memoryWords(arabic);
    Json items = Json::array();
    if (memoryScripts)
        items.push_back(Json{{"name", memoryForeignName(n).toStdString()}, {"qty", 1}, {"unit_price", 500}, {"line_total", 500}});
    double total = 0;
    const int count = 3 + n % 12;
    for (int i = 0; i < count; ++i) {
        const double qty = 1 + (n + i) % 4;
        const double price = 250.0 * (4 + (n * 7 + i * 13) % 60);
        Json line{{"name", (w.items[(n + i) % w.items.size()] + QStringLiteral(" %1").arg(i + 1)).toStdString()},
                  {"qty", qty},
                  {"unit_price", price},
                  {"line_total", qty * price}};
        if (const QString note = w.notes[(n + i) % w.notes.size()]; !note.isEmpty())
            line["notes"] = note.toStdString();
        total += qty * price;
        items.push_back(line);
    }
    return Json{{"restaurant", Json{{"name", w.restaurant}, {"phone", "0770 123 4567"}}},
                {"order",
                 Json{{"items", items}, {"id", 1000 + n}, {"created_at", "2025-03-05T21:07:00"}, {"total", total}}},
                {"receipt",
                 Json{{"labels", w.labels},
                      {"lang", w.lang},
                      {"currency_symbol", "IQD"},
                      {"subtotal", total},
                      {"total", total},
                      {"cashier_name", arabic ? "أحمد" : "Ahmed"},
                      {"table_label", QStringLiteral("%1").arg(1 + n % 40).toStdString()},
                      {"received_iqd", total + 1000},
                      {"change_iqd", 1000}}},
                {"layout", memoryLayout(paper)}};
}

Json memoryTicket(int n, bool arabic)
{
    const MemoryWords w = memoryWords(arabic);
    Json lines = Json::array();
    if (memoryScripts)
        lines.push_back(Json{{"qty", 1}, {"name", memoryForeignName(n).toStdString()}});
    for (int i = 0; i < 1 + n % 6; ++i)
        lines.push_back(Json{{"qty", 1 + (n + i) % 3 + ((n + i) % 5 == 0 ? 0.5 : 0)},
                             {"name", w.items[(n * 3 + i) % w.items.size()].toStdString()},
                             {"notes", w.notes[(n + i) % w.notes.size()].toStdString()}});
    return Json{{"station_label", arabic ? "مطبخ المشاوي" : "Grill"},
                {"staff_name", arabic ? "سارة" : "Sarah"},
                {"staff_label", arabic ? "الكاشير" : "Cashier"},
                {"table_label", QStringLiteral("%1").arg(1 + n % 40).toStdString()},
                {"ordered_at", "2025-03-08T21:07:00"},
                {"font_size", 11 + n % 5},
                {"is_cancel", n % 17 == 0},
                {"lines", lines}};
}

// One document of the evening's mix, written to PDF bytes; its size.
qsizetype memoryDocument(int n)
{
    const bool arabic = n % 3 != 2;
    const QDateTime now(QDate(2025, 3, 5), QTime(21, 7), QTimeZone::utc());
    switch (n % 4) {
    case 0:
    case 2:
        return PosKitchenPrinter::buildTicketDocument(memoryTicket(n, arabic))->toPdf().size();
    default: {
        const int paper = n % 20 == 1 ? 210 : n % 7 == 3 ? 58 : 80;
        const PosReceiptData data = PosReceiptData::fromPayload(memoryReceipt(n, arabic, paper), now);
        return PosReceiptPrinter::layOutReceipt(data)->toPdf().size();
    }
    }
}

double memoryHeapMegabytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int last = 10000;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--scripts")
            memoryScripts = true;
        else if (const int given = QByteArray(argv[i]).toInt(); given > 0)
            last = given;
    }
    if (!loadBenchPrintFonts())
        return 1;

    QTextStream out(stdout);
    out << "documents  resident MB  heap in use MB  ms per document\n";
    out << QStringLiteral("%1  %2  %3\n").arg(0, 9).arg(benchRssMegabytes(), 11, 'f', 1).arg(memoryHeapMegabytes(), 14, 'f', 2);
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    int reported = 0;
    for (int n = 1; n <= last; ++n) {
        bytes += memoryDocument(n);
        // Between print jobs the terminal's event loop runs: deferred deletes and the font
        // cache's timers.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (n == 100 || n == 1000 || n == 10000 || n == last) {
            if (n == reported)
                continue;
            out << QStringLiteral("%1  %2  %3  %4\n")
                       .arg(n, 9)
                       .arg(benchRssMegabytes(), 11, 'f', 1)
                       .arg(memoryHeapMegabytes(), 14, 'f', 2)
                       .arg(double(clock.elapsed()) / n, 15, 'f', 2);
            out.flush();
            reported = n;
        }
    }
    out << "PDF bytes written: " << bytes << "\n";
    return 0;
}
