/*
 * Builds the JSON payloads that receipt tests print, and reads the laid-out document back as plain
 * lists of text. A payload starts from wholeIn() or minimal(); withLines(), withLayout() and
 * with() each take a payload by value and return a changed copy, so calls can be nested and the
 * caller's payload stays as it was. layOut() turns the result into a document under a fixed clock.
 * rowsAfterTable(), tableRows() and totalRowText() then reduce the layout tree to strings that a
 * test can compare. Language choice runs through two lookups, one for labels and one for words,
 * and both fall back to Arabic.
 */
#include "printing/receipt_test_payloads.h"

#include "domain/mappers/receipt_layout_mapper.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "support/async_test.h"

#include <algorithm>

namespace {

// Holds fewer keys than the other four languages: the column titles, the takeaway and table note
// labels, and the subtotal, final total, paid, change and tax labels are absent. An Arabic receipt
// therefore reaches the printer without them, and a test that expects one of those texts can't
// take it from here.
Json receiptArabicLabels()
{
    return Json{{"captain_prefix", "الكابتن"},  {"table_prefix", "طاولة"},        {"guests_prefix", "ع.الأشخاص"},
                {"invoice_no_prefix", "ر.فاتورة"}, {"cashier_prefix", "الكاشير"},  {"date_prefix", "التاريخ"},
                {"time_prefix", "الوقت"},      {"phone_prefix", "هاتف"},         {"discount", "الخصم"},
                {"thanks", "شكراً لزيارتكم"},  {"line_hospitality", "ضيافة"}};
}

// The Kurdish, Persian and Turkish sets carry exactly these keys. A key added here has to be added
// there too if the languages are to stay comparable.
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

Json receiptKurdishLabels()
{
    return Json{{"captain_prefix", "کاپتن"},          {"table_prefix", "مێز"},              {"service_takeaway", "بردنەوە"},
                {"guests_prefix", "ژمارەی کەسەکان"},  {"invoice_no_prefix", "ژ.پسوولە"},   {"cashier_prefix", "کاشێر"},
                {"date_prefix", "بەروار"},            {"time_prefix", "کات"},               {"phone_prefix", "تەلەفۆن"},
                {"line_hospitality", "میوانداری"},    {"col_price", "نرخ"},                 {"col_qty", "ژمارە"},
                {"col_item", "ناوی کاڵا"},            {"col_total", "کۆ"},                  {"invoice_total", "کۆی پسوولە"},
                {"discount", "داشکاندن"},             {"final_total", "کۆی گشتی"},          {"paid", "دراو"},
                {"change", "باقی"},                   {"table_note", "تێبینی مێز"},         {"thanks", "سوپاس بۆ سەردانەکەتان"},
                {"tax_state", "باجی دەوڵەت"},         {"tax_service", "باجی خزمەتگوزاری"}};
}

Json receiptPersianLabels()
{
    return Json{{"captain_prefix", "کاپیتان"},      {"table_prefix", "میز"},            {"service_takeaway", "بیرون‌بر"},
                {"guests_prefix", "تعداد نفرات"},   {"invoice_no_prefix", "ش.فاکتور"},  {"cashier_prefix", "صندوقدار"},
                {"date_prefix", "تاریخ"},           {"time_prefix", "ساعت"},            {"phone_prefix", "تلفن"},
                {"line_hospitality", "پذیرایی"},    {"col_price", "قیمت"},              {"col_qty", "تعداد"},
                {"col_item", "نام کالا"},           {"col_total", "جمع"},               {"invoice_total", "جمع فاکتور"},
                {"discount", "تخفیف"},              {"final_total", "مبلغ نهایی"},      {"paid", "پرداختی"},
                {"change", "باقیمانده"},            {"table_note", "یادداشت میز"},      {"thanks", "از حضور شما سپاسگزاریم"},
                {"tax_state", "مالیات دولت"},       {"tax_service", "هزینه خدمات"}};
}

Json receiptTurkishLabels()
{
    return Json{{"captain_prefix", "Kaptan"},        {"table_prefix", "Masa"},          {"service_takeaway", "Paket"},
                {"guests_prefix", "Kişi sayısı"},    {"invoice_no_prefix", "Fatura no"}, {"cashier_prefix", "Kasiyer"},
                {"date_prefix", "Tarih"},            {"time_prefix", "Saat"},            {"phone_prefix", "Tel"},
                {"line_hospitality", "İkram"},       {"col_price", "Fiyat"},             {"col_qty", "Adet"},
                {"col_item", "Ürün"},                {"col_total", "Tutar"},             {"invoice_total", "Ara toplam"},
                {"discount", "İndirim"},             {"final_total", "Genel toplam"},    {"paid", "Ödenen"},
                {"change", "Para üstü"},             {"table_note", "Masa notu"},        {"thanks", "Ziyaretiniz için teşekkür ederiz"},
                {"tax_state", "Devlet vergisi"},     {"tax_service", "Servis ücreti"}};
}

// What a receipt prints in one language, beside its labels.
struct ReceiptWords
{
    // receiptWordsIn() fills these fields by position. As they all have the same type, a swapped
    // or inserted field still compiles and puts the words in the wrong places, so the order here
    // and in all five initialisers must change together. The pointers refer to string literals, so
    // copying the struct is cheap and they never dangle.
    const char *restaurant;
    const char *longItem;
    const char *note;
    const char *kebab;
    const char *colour;
    const char *size;
    const char *tea;
    const char *tableNote;
    const char *serviceType;
    // The finished label with its number, such as "Table 12". It goes into the receipt as
    // table_label, apart from the table_prefix label.
    const char *table;
    const char *cashier;
    const char *captain;
};

// The last return serves "ar" and also any code not listed. receiptLabelsIn() must fall back the
// same way, or an unlisted language would get words of one language under labels of another.
ReceiptWords receiptWordsIn(const QString &lang)
{
    if (lang == QLatin1String("en"))
        return {"Velmora Grill", "Chicken shawarma plate with fries and garlic sauce", "no onion", "Kebab", "Red", "Large",
                "Tea", "By the window", "Dine-in", "Table 12", "Ahmed", "Ali"};
    if (lang == QLatin1String("ku"))
        return {"چێشتخانەی ڤێلمۆرا", "شاورمای مریشک لەگەڵ پەتاتەی سوورکراو و سۆسی سیر", "بێ پیاز", "کەباب", "سوور", "گەورە",
                "چا", "نزیک پەنجەرە", "ناو هۆڵ", "مێز 12", "ئەحمەد", "عەلی"};
    if (lang == QLatin1String("fa"))
        return {"رستوران ولمورا", "شاورمای مرغ با سیب‌زمینی سرخ‌کرده و سس سیر", "بدون پیاز", "کباب", "قرمز", "بزرگ", "چای",
                "کنار پنجره", "سالن", "میز 12", "احمد", "علی"};
    if (lang == QLatin1String("tr"))
        return {"Velmora Izgara", "Patates kızartması ve sarımsak soslu tavuk döner tabağı", "soğansız", "Kebap", "Kırmızı",
                "Büyük", "Çay", "Pencere kenarı", "Salon", "Masa 12", "Ahmet", "Ali"};
    return {"مطعم فيلمورا", "شاورما دجاج عربي مع بطاطا مقلية وصلصة الثوم", "بدون بصل", "کەباب", "أحمر", "كبير", "شاي",
            "قرب النافذة", "صالة", "طاولة 12", "أحمد", "علي"};
}

Json receiptLabelsIn(const QString &lang)
{
    if (lang == QLatin1String("en"))
        return receiptEnglishLabels();
    if (lang == QLatin1String("ku"))
        return receiptKurdishLabels();
    if (lang == QLatin1String("fa"))
        return receiptPersianLabels();
    if (lang == QLatin1String("tr"))
        return receiptTurkishLabels();
    return receiptArabicLabels();
}

} // namespace

// A local time equal to the created_at of the order in wholeIn(). The printed_at there is 21:30,
// so a printed 21:07 can't have come from that field.
QDateTime ReceiptTestPayloads::fixedNow()
{
    return QDateTime(QDate(2025, 3, 5), QTime(21, 7));
}

// Stores lineTotal as given and doesn't work it out from qty and unitPrice, so the caller keeps
// the three consistent or makes them differ on purpose.
Json ReceiptTestPayloads::line(const QString &name, double qty, double unitPrice, double lineTotal)
{
    return Json{{"name", name.toStdString()}, {"qty", qty}, {"unit_price", unitPrice}, {"line_total", lineTotal}};
}

Json ReceiptTestPayloads::whole(bool arabic)
{
    return wholeIn(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
}

Json ReceiptTestPayloads::wholeIn(const QString &lang)
{
    // The amounts below depend on each other. The paid lines give 9000 + 7500 + 3000 = 19500, the
    // subtotal; the hospitality tea adds 1.5 × 1000 = 1500, which makes the order's total 21000.
    // On the receipt, 19500 less the 1500 discount plus taxes of 500 and 1000 is 19500 again, and
    // 20000 received leaves 500 change. Changing one line means following it through all of these.
    const ReceiptWords w = receiptWordsIn(lang);
    Json items = Json::array();
    Json first = line(QString::fromUtf8(w.longItem), 2, 4500, 9000);
    first["notes"] = w.note;
    items.push_back(first);
    Json second = line(QString::fromUtf8(w.kebab), 1, 7500, 7500);
    second["color"] = w.colour;
    second["size"] = w.size;
    items.push_back(second);
    items.push_back(line(QStringLiteral("Pepsi 330ml"), 3, 1000, 3000));
    Json tea = line(QString::fromUtf8(w.tea), 1.5, 1000, 1500);
    // Marks the tea as given free: its 1500 is in the order's total but not in either subtotal.
    tea["is_hospitality"] = true;
    items.push_back(tea);

    // A second line of the order's notes, after the table note, in the form of a time in brackets
    // and a text. Only "ar" gets the Arabic text; every other code gets the English one.
    const std::string kitchenEntry = lang == QLatin1String("ar") ? "[2025-03-05 21:00] أرسل للمطبخ" : "[2025-03-05 21:00] sent";
    const Json order{{"id", 1042},
                     {"items", items},
                     {"subtotal", 19500},
                     {"total", 21000},
                     {"currency", "IQD"},
                     {"notes", std::string(w.tableNote) + "\n" + kitchenEntry},
                     {"created_at", "2025-03-05T21:07:00"},
                     {"service_type", "dine_in"},
                     {"guest_count", 4},
                     {"captain_name", w.captain}};
    // The captain is null here while the order names one, so the two sources can be told apart.
    // The tax labels and the currency labels in amounts are the same in every language, unlike the
    // entries under labels.
    const Json receipt{{"lang", lang.toStdString()},
                       {"labels", receiptLabelsIn(lang)},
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
                       {"service_type_label", w.serviceType},
                       {"table_label", w.table},
                       {"order_number", 1042},
                       {"cashier_name", w.cashier},
                       {"captain_name", nullptr},
                       {"received_iqd", 20000},
                       {"paid_iqd", 19500},
                       {"change_iqd", 500}};
    Json payload{{"restaurant", Json{{"name", w.restaurant}, {"phone", "07701234567"}, {"logo", nullptr}}},
                 {"order", order},
                 {"receipt", receipt}};
    // The payload has no layout yet, so this call adds the default one and then sets show_phone in
    // it.
    return withLayout(payload, {{"show_phone", true}});
}

// Replaces the order's items with count generated ones, to make a receipt of a chosen length.
// Subtotals and totals are left alone and no longer match the lines. The payload needs a
// restaurant object; a count of 0 gives an empty list.
Json ReceiptTestPayloads::withLines(Json payload, int count)
{
    // The script is judged by the restaurant's name, not by the receipt's lang, so it also works
    // for payloads whose name was replaced.
    const bool arabicScript = PosReceiptPdfText::containsArabic(
        QString::fromStdString(payload["restaurant"].value("name", std::string())));
    Json items = Json::array();
    for (int i = 1; i <= count; ++i) {
        // Quantities cycle through 2, 3 and 1. Item 7, for example, has quantity 1 + 7 % 3 = 2,
        // price 250 × 7 = 1750 and total 3500.
        Json item = line((arabicScript ? QStringLiteral("صنف رقم %1 مع وصف أطول قليلاً") : QStringLiteral("Item number %1 with a longer description")).arg(i),
                         1 + i % 3, 250 * i, 250 * i * (1 + i % 3));
        // Items 7, 14, 21 and so on get a note, so long lists mix lines with and without one.
        if (i % 7 == 0)
            item["notes"] = arabicScript ? "بدون بصل، مع صلصة إضافية" : "no onion, extra sauce";
        items.push_back(item);
    }
    payload["order"]["items"] = items;
    return payload;
}

// One item, a total and the default layout, with no labels, payments, cashier or order number:
// what the printer does when optional fields are absent.
Json ReceiptTestPayloads::minimal()
{
    return Json{{"restaurant", Json{{"name", "مطعم فيلمورا"}}},
                {"order", Json{{"items", Json::array({line(QStringLiteral("شاي"), 1, 1000, 1000)})}}},
                {"receipt", Json{{"lang", "ar"}, {"total", 1000}}},
                {"layout", ReceiptLayoutMapper::toMap(PosReceiptLayout())}};
}

Json ReceiptTestPayloads::withLayout(Json payload, std::initializer_list<std::pair<const char *, Json>> fields)
{
    // Fields are laid over a complete default layout, so a test names only what it changes. A
    // layout already present is kept, which lets calls add up; a null or other non-object is
    // replaced. contains() comes first because operator[] would insert a missing key.
    if (!payload.contains("layout") || !payload["layout"].is_object())
        payload["layout"] = ReceiptLayoutMapper::toMap(PosReceiptLayout());
    for (const auto &[key, value] : fields)
        payload["layout"][key] = value;
    return payload;
}

// Sets fields in one top-level member, such as "receipt", and leaves its other fields as they are.
// A member that is missing or not an object starts empty, without the defaults that withLayout()
// supplies.
Json ReceiptTestPayloads::with(Json payload, const char *member, std::initializer_list<std::pair<const char *, Json>> fields)
{
    if (!payload.contains(member) || !payload[member].is_object())
        payload[member] = Json::object();
    for (const auto &[key, value] : fields)
        payload[member][key] = value;
    return payload;
}

// Runs the asynchronous build to its end and hands the document to the caller, who owns it. With
// the fixed time, the same payload doesn't vary with the day of the run.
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
            // Goes into the group and appends its rows in place, so the result keeps the reading
            // order and doesn't show whether the rows were grouped.
            receiptRowsOf(child.children, rows);
            continue;
        }
        // The A4 totals: a box at the right of a row, holding the rows one under the other.
        if (child.kind == PosPdfKind::Row && child.children.size() == 1 && child.children[0].kind == PosPdfKind::Box
            && !child.children[0].children.empty()) {
            // Only the first child of the box is opened; its children are the rows.
            for (const PosPdfLaidOut &boxed : child.children[0].children[0].children)
                if (!boxed.texts().isEmpty())
                    rows << boxed.texts();
            // Without this, the same totals would be added again below as one merged row.
            continue;
        }
        // Any other child counts as one row with all its texts. A child without text, such as a
        // gap, adds nothing, so tests needn't count spacers.
        const QStringList texts = child.texts();
        if (!texts.isEmpty())
            rows << texts;
    }
}

} // namespace

// Looks for the first table among the root's direct children only. Without one the result is
// empty, which a test can't tell from a table with nothing after it.
QList<QStringList> ReceiptTestPayloads::rowsAfterTable(const PosPdfLaidOut &root)
{
    const auto table = std::find_if(root.children.begin(), root.children.end(),
                                    [](const PosPdfLaidOut &child) { return child.kind == PosPdfKind::Table; });
    QList<QStringList> rows;
    if (table != root.children.end())
        receiptRowsOf(std::vector<PosPdfLaidOut>(table + 1, root.children.end()), rows);
    return rows;
}

// The amount comes first in the texts and the label last, so the order is turned round: {"500",
// "IQD", "Change"} becomes "Change = 500 IQD", and {"500", "Change"} becomes "Change = 500". Any
// other number of texts is joined with bars, so an unexpected row stays visible in a failed
// comparison.
QString ReceiptTestPayloads::totalRowText(const QStringList &texts)
{
    if (texts.size() == 3)
        return texts[2] + QStringLiteral(" = ") + texts[0] + QLatin1Char(' ') + texts[1];
    if (texts.size() == 2)
        return texts[1] + QStringLiteral(" = ") + texts[0];
    return texts.join(QLatin1Char('|'));
}

// Rows of several tables follow each other in one list with no mark between them. Several texts in
// one cell are joined by a space, and an empty cell stays as an empty string, so a cell's index is
// still its column.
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
