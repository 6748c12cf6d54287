#include "printing/receipt_test_payloads.h"

#include "domain/mappers/receipt_layout_mapper.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "support/async_test.h"

#include <algorithm>

namespace {

Json receiptArabicLabels()
{
    return Json{{"captain_prefix", "الكابتن"},  {"table_prefix", "طاولة"},        {"guests_prefix", "ع.الأشخاص"},
                {"invoice_no_prefix", "ر.فاتورة"}, {"cashier_prefix", "الكاشير"},  {"date_prefix", "التاريخ"},
                {"time_prefix", "الوقت"},      {"phone_prefix", "هاتف"},         {"discount", "الخصم"},
                {"thanks", "شكراً لزيارتكم"},  {"line_hospitality", "ضيافة"}};
}

Json receiptEnglishLabels()
{
    return Json{{"captain_prefix", "Captain"},  {"table_prefix", "Table"},       {"service_takeaway", "Takeaway"},
                {"guests_prefix", "Guests"},    {"invoice_no_prefix", "Invoice"}, {"cashier_prefix", "Cashier"},
                {"date_prefix", "Date"},        {"time_prefix", "Time"},          {"phone_prefix", "Tel"},
                {"line_hospitality", "Free"},   {"col_price", "Price"},           {"col_qty", "Qty"},
                {"col_item", "Item"},           {"col_total", "Total"},           {"invoice_total", "Subtotal"},
                {"discount", "Discount"},       {"final_total", "Total due"},     {"paid", "Paid"},
                {"change", "Change"},           {"table_note", "Table note"},     {"thanks", "Thank you for your visit"},
                {"tax_state", "State tax"},     {"tax_service", "Service charge"}};
}

} // namespace

QDateTime ReceiptTestPayloads::fixedNow()
{
    return QDateTime(QDate(2025, 3, 5), QTime(21, 7));
}

Json ReceiptTestPayloads::line(const QString &name, double qty, double unitPrice, double lineTotal)
{
    return Json{{"name", name.toStdString()}, {"qty", qty}, {"unit_price", unitPrice}, {"line_total", lineTotal}};
}

Json ReceiptTestPayloads::whole(bool arabic)
{
    Json items = Json::array();
    Json first = line(arabic ? QStringLiteral("شاورما دجاج عربي مع بطاطا مقلية وصلصة الثوم")
                             : QStringLiteral("Chicken shawarma plate with fries and garlic sauce"),
                      2, 4500, 9000);
    first["notes"] = arabic ? "بدون بصل" : "no onion";
    items.push_back(first);
    Json second = line(arabic ? QStringLiteral("کەباب") : QStringLiteral("Kebab"), 1, 7500, 7500);
    second["color"] = arabic ? "أحمر" : "Red";
    second["size"] = arabic ? "كبير" : "Large";
    items.push_back(second);
    items.push_back(line(QStringLiteral("Pepsi 330ml"), 3, 1000, 3000));
    Json tea = line(arabic ? QStringLiteral("شاي") : QStringLiteral("Tea"), 1.5, 1000, 1500);
    tea["is_hospitality"] = true;
    items.push_back(tea);

    const Json order{{"id", 1042},
                     {"items", items},
                     {"subtotal", 19500},
                     {"total", 21000},
                     {"currency", "IQD"},
                     {"notes", arabic ? "قرب النافذة\n[2025-03-05 21:00] أرسل للمطبخ" : "By the window\n[2025-03-05 21:00] sent"},
                     {"created_at", "2025-03-05T21:07:00"},
                     {"service_type", "dine_in"},
                     {"guest_count", 4},
                     {"captain_name", arabic ? "علي" : "Ali"}};
    const Json receipt{{"lang", arabic ? "ar" : "en"},
                       {"labels", arabic ? receiptArabicLabels() : receiptEnglishLabels()},
                       {"currency_symbol", "د.ع"},
                       {"subtotal", 19500},
                       {"discount_amount", 1500},
                       {"tax_state_amount", 500},
                       {"tax_service_amount", 1000},
                       {"total", 19500},
                       {"tax_state_label", "ضريبة الدولة"},
                       {"tax_service_label", "ضريبة الخدمة"},
                       {"amounts", Json::array({Json{{"label", "USD"}, {"amount", 13.27}, {"symbol", "$"}},
                                                Json{{"label", "دينار"}, {"amount", 19500}, {"symbol", "د.ع"}}})},
                       {"printed_at", "2025-03-05T21:30:00"},
                       {"is_draft", false},
                       {"service_type_label", arabic ? "صالة" : "Dine-in"},
                       {"table_label", arabic ? "طاولة 12" : "Table 12"},
                       {"order_number", 1042},
                       {"cashier_name", arabic ? "أحمد" : "Ahmed"},
                       {"captain_name", nullptr},
                       {"received_iqd", 20000},
                       {"paid_iqd", 19500},
                       {"change_iqd", 500}};
    Json payload{{"restaurant", Json{{"name", arabic ? "مطعم فيلمورا" : "Velmora Grill"}, {"phone", "07701234567"}, {"logo", nullptr}}},
                 {"order", order},
                 {"receipt", receipt}};
    return withLayout(payload, {{"show_phone", true}});
}

Json ReceiptTestPayloads::minimal()
{
    return Json{{"restaurant", Json{{"name", "مطعم فيلمورا"}}},
                {"order", Json{{"items", Json::array({line(QStringLiteral("شاي"), 1, 1000, 1000)})}}},
                {"receipt", Json{{"lang", "ar"}, {"total", 1000}}},
                {"layout", ReceiptLayoutMapper::toMap(PosReceiptLayout())}};
}

Json ReceiptTestPayloads::withLayout(Json payload, std::initializer_list<std::pair<const char *, Json>> fields)
{
    if (!payload.contains("layout") || !payload["layout"].is_object())
        payload["layout"] = ReceiptLayoutMapper::toMap(PosReceiptLayout());
    for (const auto &[key, value] : fields)
        payload["layout"][key] = value;
    return payload;
}

Json ReceiptTestPayloads::with(Json payload, const char *member, std::initializer_list<std::pair<const char *, Json>> fields)
{
    if (!payload.contains(member) || !payload[member].is_object())
        payload[member] = Json::object();
    for (const auto &[key, value] : fields)
        payload[member][key] = value;
    return payload;
}

std::unique_ptr<PosPdfDocument> ReceiptTestPayloads::layOut(const Json &payload)
{
    return runTask(PosReceiptPrinter::buildReceiptDocument(payload, fixedNow()));
}

namespace {

// The rows of these children of a receipt column, as rowsAfterTable() reads them.
void receiptRowsOf(const std::vector<PosPdfLaidOut> &children, QList<QStringList> &rows)
{
    for (const PosPdfLaidOut &child : children) {
        // The A4 tail that goes to a page whole.
        if (child.kind == PosPdfKind::Column && child.keepTogether) {
            receiptRowsOf(child.children, rows);
            continue;
        }
        // The A4 totals: a box at the right of a row, holding the rows one under the other.
        if (child.kind == PosPdfKind::Row && child.children.size() == 1 && child.children[0].kind == PosPdfKind::Box
            && !child.children[0].children.empty()) {
            for (const PosPdfLaidOut &boxed : child.children[0].children[0].children)
                if (!boxed.texts().isEmpty())
                    rows << boxed.texts();
            continue;
        }
        const QStringList texts = child.texts();
        if (!texts.isEmpty())
            rows << texts;
    }
}

} // namespace

QList<QStringList> ReceiptTestPayloads::rowsAfterTable(const PosPdfLaidOut &root)
{
    const auto table = std::find_if(root.children.begin(), root.children.end(),
                                    [](const PosPdfLaidOut &child) { return child.kind == PosPdfKind::Table; });
    QList<QStringList> rows;
    if (table != root.children.end())
        receiptRowsOf(std::vector<PosPdfLaidOut>(table + 1, root.children.end()), rows);
    return rows;
}

QString ReceiptTestPayloads::totalRowText(const QStringList &texts)
{
    if (texts.size() == 3)
        return texts[2] + QStringLiteral(" = ") + texts[0] + QLatin1Char(' ') + texts[1];
    if (texts.size() == 2)
        return texts[1] + QStringLiteral(" = ") + texts[0];
    return texts.join(QLatin1Char('|'));
}

QList<QStringList> ReceiptTestPayloads::tableRows(const PosPdfLaidOut &root)
{
    QList<QStringList> rows;
    for (const PosPdfLaidOut *table : root.findAll(PosPdfKind::Table))
        for (const PosPdfLaidOut &row : table->children) {
            QStringList cells;
            for (const PosPdfLaidOut &cell : row.children)
                cells << cell.texts().join(QLatin1Char(' '));
            rows << cells;
        }
    return rows;
}
