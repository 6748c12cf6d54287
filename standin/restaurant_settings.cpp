// Settings, print configuration, the receipt sample, debt accounts and the update check.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <QVersionNumber>

namespace standin {

using ju::s;

// Builds JSON answers from the state kept in the Restaurant members and applies JSON patches to
// that state. The mutators write the members first and then answer through the same builder that
// reads use: updateSettings ends in settings(), updatePrintConfig in printConfig(), and the debt
// account writers in debtAccountJson(). Debt balances and the receipt sample take their amounts
// from totalsOf, so they follow the order totals instead of keeping figures of their own. Input
// that breaks a rule checked here leaves as a thrown Refusal, not as an error object in the
// answer.
Json Restaurant::settings() const
{
    // Dollar and euro have members of their own, while further currencies sit in m_otherFx; this
    // joins them into one list. A rate of zero or less means "not set": the currency is left out
    // here, and pos_usd_rate or pos_eur_rate below becomes null instead of 0.
    Json fx = Json::array();
    if (m_usdRate > 0)
        fx.push_back(Json{{"code", "USD"}, {"name", "US Dollar"}, {"symbol", "$"}, {"rate", m_usdRate}});
    if (m_eurRate > 0)
        fx.push_back(Json{{"code", "EUR"}, {"name", "Euro"}, {"symbol", "€"}, {"rate", m_eurRate}});
    for (const auto &f : m_otherFx)
        fx.push_back(Json{{"code", s(f.code)}, {"name", s(f.name)}, {"symbol", s(f.symbol)}, {"rate", f.rate}});
    // The summary is produced by dailyReport during the call, so each settings answer, including
    // the one after an update, runs it.
    return Json{{"pos_shift_start", s(m_shiftStart)},
                {"pos_shift_end", s(m_shiftEnd)},
                {"base_currency", "IQD"},
                {"currency", "IQD"},
                {"currency_symbol", "د.ع"},
                {"base_currency_name", "دينار عراقي"},
                {"pos_usd_rate", m_usdRate > 0 ? Json(m_usdRate) : Json(nullptr)},
                {"pos_eur_rate", m_eurRate > 0 ? Json(m_eurRate) : Json(nullptr)},
                {"exchange_currencies", fx},
                {"settle_currencies", ju::strings(m_settleCurrencies)},
                {"taxes", taxesJson()},
                {"item_note_presets", ju::strings(m_notePresets)},
                {"receipt_layout", m_receiptLayout},
                {"general_report_layout", m_reportLayout},
                {"restaurant", restaurantJson()},
                {"summary", dailyReport(std::nullopt)}};
}

// Applies a partial patch: a key that is absent leaves its member as it was. The order matters
// where two keys reach the same member. With pos_usd_rate 1300 and exchange_rates {"USD": 1310} in
// one patch, the dollar ends at 1310, because exchange_rates is handled later.
Json Restaurant::updateSettings(const Json &patch)
{
    auto has = [&patch](const char *key) { return patch.contains(key); };
    // A null or a string counts as 0, which settings() then shows as no rate. Call it only after
    // has(): the patch is const, so indexing a missing key does not create it and is not allowed.
    auto rate = [&patch](const char *key) { return patch[key].is_number() ? patch[key].get<double>() : 0.0; };
    if (has("pos_shift_start"))
        m_shiftStart = ju::text(patch["pos_shift_start"]);
    if (has("pos_shift_end"))
        m_shiftEnd = ju::text(patch["pos_shift_end"]);
    if (has("pos_usd_rate"))
        m_usdRate = rate("pos_usd_rate");
    if (has("pos_eur_rate"))
        m_eurRate = rate("pos_eur_rate");
    if (has("exchange_rates")) {
        // Codes are trimmed and uppercased before the lookup, so " try " and "TRY" reach the same
        // entry.
        for (const auto &[key, value] : patch["exchange_rates"].items()) {
            const QString code = QString::fromStdString(key).trimmed().toUpper();
            const double r = value.is_number() ? value.get<double>() : 0.0;
            // Dollar and euro are sent to their own members and skip the list below. Appending
            // them to m_otherFx as well would make settings() list them twice.
            if (code == QLatin1String("USD")) {
                m_usdRate = r;
                continue;
            }
            if (code == QLatin1String("EUR")) {
                m_eurRate = r;
                continue;
            }
            auto it = std::find_if(m_otherFx.begin(), m_otherFx.end(), [&code](const Fx &f) { return f.code == code; });
            // A rate of zero, below zero or not a number removes the currency. For a code that is
            // not in the list there is nothing to remove, and the entry is ignored.
            if (r <= 0) {
                if (it != m_otherFx.end())
                    m_otherFx.erase(it);
            } else if (it != m_otherFx.end()) {
                // Only the rate changes, so an entry that already has a proper name and symbol
                // keeps them.
                it->rate = r;
            } else {
                // The patch carries just a code and a rate, so the code also stands in as name and
                // symbol. {"TRY": 40} gives an entry with "TRY" in all three text fields.
                m_otherFx.append(Fx{code, code, code, r});
            }
        }
    }
    // This must be a JSON boolean; get<bool>() throws for other types, null included, unlike the
    // rates, which fall back to 0.
    if (has("pos_tax_state_enabled"))
        m_stateTax.enabled = patch["pos_tax_state_enabled"].get<bool>();
    if (has("pos_tax_state_rate"))
        m_stateTax.rate = rate("pos_tax_state_rate");
    if (has("pos_tax_state_label"))
        m_stateTax.label = ju::text(patch["pos_tax_state_label"]).trimmed();
    if (has("pos_tax_service_enabled"))
        m_serviceTax.enabled = patch["pos_tax_service_enabled"].get<bool>();
    if (has("pos_tax_service_rate"))
        m_serviceTax.rate = rate("pos_tax_service_rate");
    if (has("pos_tax_service_label"))
        m_serviceTax.label = ju::text(patch["pos_tax_service_label"]).trimmed();
    // The list is replaced, not merged: an empty array clears the presets. Blank entries are
    // dropped, so [" no salt ", "  "] leaves the single preset "no salt".
    if (has("pos_item_note_presets")) {
        m_notePresets.clear();
        for (const auto &v : patch["pos_item_note_presets"])
            if (!ju::text(v).trimmed().isEmpty())
                m_notePresets << ju::text(v).trimmed();
    }
    // The layout is stored whole and handed back by settings() as it came; nothing is merged with
    // the previous one.
    if (has("pos_receipt_layout"))
        m_receiptLayout = patch["pos_receipt_layout"];
    return settings();
}

Json Restaurant::printConfig() const
{
    Json categories = Json::array();
    for (const auto &c : m_categories)
        categories.push_back(Json{{"id", c.id},
                                  {"name", s(c.nameAr)},
                                  {"print_station", s(c.printStation)},
                                  {"pos_printer", ju::textOrNull(c.posPrinter)}});
    Json items = Json::array();
    // print_station holds the station that stationOf resolves for the item, while
    // inherits_category tells whether the item lacks one of its own. A client needs both to tell
    // an inherited station from the same station chosen explicitly.
    for (const auto &i : m_items)
        items.push_back(Json{{"id", i.id},
                             {"name", s(i.nameAr)},
                             {"print_station", s(stationOf(i))},
                             {"inherits_category", !i.printStation.has_value()},
                             {"pos_printer", ju::textOrNull(i.posPrinter)},
                             {"category_id", i.categoryId}});
    Json config{{"stations", m_stations},
                {"categories", categories},
                {"items", items},
                {"general_report_layout", m_reportLayout}};
    // The key is absent, not null, when no printers are set.
    if (!m_posPrinters.is_null())
        config["pos_printers"] = m_posPrinters;
    return config;
}

// Works in two passes: first the ids and stations of the whole request are checked, then the
// members are written. Keep new checks ahead of the first write, so that a Refusal leaves the
// configuration untouched.
Json Restaurant::updatePrintConfig(const Json &stations, const Json &categories, const Json &items,
                                   const Json &reportLayout)
{
    // Stations are checked against the list in this request, not against m_stations. One call can
    // therefore add a station and assign items to it, and an entry naming a station that the new
    // list drops is refused.
    QStringList keys;
    for (const auto &st : stations)
        keys << ju::text(st["key"]).trimmed();
    // A missing or null print_station passes, since neither names a station that could be unknown.
    auto checkStation = [&keys](const Json &entry, const QString &field) {
        if (entry.contains("print_station") && entry["print_station"].is_string()
            && !keys.contains(ju::text(entry["print_station"]).trimmed()))
            throw Refusal::invalid(field, QStringLiteral("Unknown print station: %1").arg(ju::text(entry["print_station"])));
    };
    // The zero-based index goes into the field name, so a bad id in the second category is
    // reported as "categories.1.id".
    for (size_t i = 0; i < categories.size(); ++i) {
        if (!hasCategory(categories[i]["id"].get<qint64>()))
            throw Refusal::invalid(QStringLiteral("categories.%1.id").arg(i), QStringLiteral("Unknown menu section."));
        checkStation(categories[i], QStringLiteral("categories.%1.print_station").arg(i));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!hasMenuItem(items[i]["id"].get<qint64>()))
            throw Refusal::invalid(QStringLiteral("items.%1.id").arg(i), QStringLiteral("Unknown menu item."));
        checkStation(items[i], QStringLiteral("items.%1.print_station").arg(i));
    }

    m_stations = stations;
    for (const auto &c : categories) {
        for (auto &cat : m_categories) {
            if (cat.id != c["id"].get<qint64>())
                continue;
            // A category holds a plain string with nothing to inherit from, so null is ignored
            // here, whereas for an item it has a meaning.
            if (c.contains("print_station") && c["print_station"].is_string())
                cat.printStation = ju::text(c["print_station"]).trimmed();
            if (c.contains("pos_printer"))
                cat.posPrinter = ju::text(c["pos_printer"]).trimmed();
        }
    }
    for (const auto &it : items) {
        for (auto &item : m_items) {
            if (item.id != it["id"].get<qint64>())
                continue;
            // Three cases: an absent key keeps the current station, a string sets the item's own,
            // and null or another type clears it, after which printConfig() reports
            // inherits_category as true.
            if (it.contains("print_station"))
                item.printStation = it["print_station"].is_string()
                    ? std::optional<QString>(ju::text(it["print_station"]).trimmed())
                    : std::nullopt;
            if (it.contains("pos_printer"))
                item.posPrinter = ju::text(it["pos_printer"]).trimmed();
        }
    }
    // Anything but an object, such as null, keeps the current report layout.
    if (reportLayout.is_object())
        m_reportLayout = reportLayout;
    return printConfig();
}

// The language code is matched exactly, so "EN" or "en-US" does not select English but falls
// through to the Arabic set at the end.
Json Restaurant::receiptLabels(const QString &lang) const
{
    // Every caption in the language asked, as the server answers.
    if (lang == QLatin1String("en"))
        return Json{{"captain_prefix", "Captain"},  {"table_prefix", "Table"},       {"service_takeaway", "Takeaway"},
                    {"guests_prefix", "Guests"},    {"invoice_no_prefix", "Invoice"}, {"cashier_prefix", "Cashier"},
                    {"date_prefix", "Date"},        {"time_prefix", "Time"},          {"phone_prefix", "Tel"},
                    {"partial_invoice", "Partial invoice"}, {"hospitality", "Complimentary"},
                    {"line_hospitality", "Free"},   {"total", "Total"},               {"thanks", "Thank you for your visit"},
                    {"col_price", "Price"},         {"col_qty", "Qty"},               {"col_item", "Item"},
                    {"col_total", "Total"},         {"invoice_total", "Subtotal"},    {"final_total", "Grand total"},
                    {"paid", "Paid"},               {"change", "Change"},             {"table_note", "Table note"},
                    {"tax_state", "State tax"},     {"tax_service", "Service tax"}};
    if (lang == QLatin1String("tr"))
        return Json{{"captain_prefix", "Kaptan"},   {"table_prefix", "Masa"},        {"service_takeaway", "Paket"},
                    {"guests_prefix", "Kişi"},      {"invoice_no_prefix", "Fatura"}, {"cashier_prefix", "Kasiyer"},
                    {"date_prefix", "Tarih"},       {"time_prefix", "Saat"},         {"phone_prefix", "Tel"},
                    {"partial_invoice", "Kısmi fatura"}, {"hospitality", "İkram"},
                    {"line_hospitality", "İkram"},  {"total", "Toplam"},             {"thanks", "Ziyaretiniz için teşekkürler"},
                    {"col_price", "Fiyat"},         {"col_qty", "Adet"},             {"col_item", "Ürün"},
                    {"col_total", "Toplam"},        {"invoice_total", "Ara toplam"}, {"final_total", "Genel toplam"},
                    {"paid", "Ödenen"},             {"change", "Para üstü"},         {"table_note", "Masa notu"},
                    {"tax_state", "Devlet vergisi"}, {"tax_service", "Servis vergisi"}};
    if (lang == QLatin1String("ku"))
        return Json{{"captain_prefix", "کاپتن"},     {"table_prefix", "مێز"},          {"service_takeaway", "بۆ دەرەوە"},
                    {"guests_prefix", "ژ.کەس"},     {"invoice_no_prefix", "ژ.پسوولە"}, {"cashier_prefix", "کاشێر"},
                    {"date_prefix", "بەروار"},      {"time_prefix", "کات"},           {"phone_prefix", "تەلەفۆن"},
                    {"partial_invoice", "پسوولەی بەشەکی"}, {"hospitality", "میوانداری"},
                    {"line_hospitality", "میوانداری"}, {"total", "کۆ"},               {"thanks", "سوپاس بۆ سەردانەکەتان"},
                    {"col_price", "نرخ"},           {"col_qty", "ژمارە"},             {"col_item", "خواردن"},
                    {"col_total", "کۆ"},            {"invoice_total", "کۆی پسوولە"},  {"final_total", "کۆی گشتی"},
                    {"paid", "دراو"},               {"change", "گەڕاوە"},             {"table_note", "تێبینیی مێز"},
                    {"tax_state", "باجی حکومەت"},   {"tax_service", "باجی خزمەتگوزاری"}};
    if (lang == QLatin1String("fa"))
        return Json{{"captain_prefix", "کاپیتان"},   {"table_prefix", "میز"},          {"service_takeaway", "بیرون بر"},
                    {"guests_prefix", "تعداد نفرات"}, {"invoice_no_prefix", "شماره فاکتور"}, {"cashier_prefix", "صندوقدار"},
                    {"date_prefix", "تاریخ"},       {"time_prefix", "ساعت"},          {"phone_prefix", "تلفن"},
                    {"partial_invoice", "فاکتور جزئی"}, {"hospitality", "پذیرایی"},
                    {"line_hospitality", "پذیرایی"}, {"total", "جمع"},               {"thanks", "از بازدید شما سپاسگزاریم"},
                    {"col_price", "قیمت"},          {"col_qty", "تعداد"},             {"col_item", "مورد"},
                    {"col_total", "جمع"},           {"invoice_total", "جمع فاکتور"},  {"final_total", "جمع کل"},
                    {"paid", "پرداخت شده"},         {"change", "باقی مانده"},         {"table_note", "یادداشت میز"},
                    {"tax_state", "مالیات دولتی"},  {"tax_service", "مالیات خدمات"}};
    // Serves "ar" and any code not matched above. This set has no col_ captions and no
    // invoice_total, final_total, paid, change or table_note, so a reader of the answer must not
    // count on those keys being present.
    return Json{{"captain_prefix", "الكابتن"},      {"table_prefix", "طاولة"},          {"service_takeaway", "سفري"},
                {"guests_prefix", "ع.الأشخاص"},     {"invoice_no_prefix", "ر.فاتورة"},  {"cashier_prefix", "الكاشير"},
                {"date_prefix", "التاريخ"},         {"time_prefix", "الوقت"},           {"phone_prefix", "هاتف"},
                {"partial_invoice", "فاتورة جزئية"}, {"hospitality", "ضيافة"},
                {"line_hospitality", "ضيافة"},      {"total", "المجموع"},               {"thanks", "شكراً لزيارتكم"},
                {"tax_state", "ضريبة الدولة"},      {"tax_service", "ضريبة الخدمة"}};
}

// Makes up a paid order and passes it to receiptJson. The order is a local that never enters
// m_orders, so it does not touch debt balances.
Json Restaurant::receiptSample(const QString &lang, qint64 userId) const
{
    // Turkish shares the English item names; the remaining languages use the Arabic ones.
    const bool english = lang == QLatin1String("en") || lang == QLatin1String("tr");
    Order o;
    o.id = 1;
    o.tableId = m_tables.isEmpty() ? 0 : m_tables.first().id;
    o.status = QStringLiteral("completed");
    o.guestCount = 2;
    o.createdAt = now();
    o.updatedAt = o.createdAt;
    o.confirmedAt = o.createdAt;
    o.cashierName = userName(userId);
    qint64 lineId = 1;
    // Two fixed menu items, two of each. An id that is not on the menu is skipped before lineId
    // advances, so line ids stay consecutive, and the sample may end up with fewer lines or none.
    for (const auto &[itemId, qty] : QList<QPair<qint64, double>>{{101, 2}, {303, 2}}) {
        const MenuItem *item = menuItem(itemId);
        if (!item)
            continue;
        Line l;
        l.id = lineId++;
        l.itemId = itemId;
        l.name = english ? item->nameEn : item->nameAr;
        l.qty = qty;
        l.unitPrice = item->price;
        l.sentQty = qty;
        l.printed = true;
        o.lines.append(l);
    }
    // Has to come after the lines are appended, since the payment figures below are derived from
    // this total.
    const double total = totalsOf(o).total;
    Payment p;
    p.settlementId = QStringLiteral("sample");
    p.type = QStringLiteral("cash");
    p.currency = QStringLiteral("IQD");
    // Rounds the total up to the next multiple of 5000, so that the sample usually shows some
    // change. A total of 12,000 gives 2.4, rounded up to 3, thus 15,000 received; an exact 10,000
    // stays 10,000.
    p.receivedIqd = std::ceil(total / 5000.0) * 5000.0;
    p.cashIqd = total;
    // The raw difference, 3,000 in the example above, goes through customerChangeIqd, which
    // determines the figure shown.
    p.changeIqd = order_math::customerChangeIqd(*p.receivedIqd - total);
    o.payment = p;
    return receiptJson(o, o.lines, false, lang, QString());
}

// Never fails: an unknown language gets the Arabic row and an unknown type gets the person label.
QString Restaurant::debtTypeLabel(const QString &type, const QString &lang)
{
    struct Labels
    {
        const char *lang;
        const char *person;
        const char *company;
        const char *owner;
    };
    static const Labels labels[] = {
        {"ar", "شخص", "شركة", "المالك"},           {"ku", "کەس", "کۆمپانیا", "خاوەن"},
        {"fa", "شخص", "شرکت", "مالک"},             {"en", "Person", "Company", "Owner"},
        {"tr", "Kişi", "Şirket", "Sahip"},
    };
    // The first row is the default, so Arabic must stay at the top of the table.
    const Labels *chosen = &labels[0];
    for (const Labels &l : labels)
        if (lang == QLatin1String(l.lang))
            chosen = &l;
    if (type == QLatin1String("company"))
        return QString::fromUtf8(chosen->company);
    if (type == QLatin1String("owner"))
        return QString::fromUtf8(chosen->owner);
    return QString::fromUtf8(chosen->person);
}

// The match is exact and case-sensitive. createDebtAccount and updateDebtAccount store the type as
// given, so a caller that needs one of these three values has to check it here first.
bool Restaurant::isDebtAccountType(const QString &type)
{
    return type == QLatin1String("person") || type == QLatin1String("company") || type == QLatin1String("owner");
}

// Returns null for an unknown id. The pointer refers to an element of m_debtAccounts, so do not
// keep it across a call that adds an account, which may move the elements.
const Restaurant::DebtAccount *Restaurant::debtAccount(qint64 id) const
{
    for (const auto &a : m_debtAccounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

// The balance is not stored but summed anew from the orders, so it follows changes to them without
// any bookkeeping. Each call walks through m_orders once, and debtAccounts() does so for each
// account it lists.
Json Restaurant::debtAccountJson(const DebtAccount &a, const QString &lang) const
{
    double balance = 0;
    // Counts only completed orders whose payment is of type debt and names this account. Two such
    // orders of 10,000 and 15,000 give 25,000. The test for o.payment must precede the uses of it,
    // as an order may have no payment.
    for (const auto &[id, o] : m_orders)
        if (o.status == QLatin1String("completed") && o.payment && o.payment->type == QLatin1String("debt")
            && o.payment->debtAccountId == a.id)
            balance += totalsOf(o).total;
    return Json{{"id", a.id},
                {"name", s(a.name)},
                {"type", s(a.type)},
                {"type_label", s(debtTypeLabel(a.type, lang))},
                {"notes", ju::textOrNull(a.notes)},
                {"is_active", a.active},
                {"balance", balance}};
}

Json Restaurant::debtAccounts(bool activeOnly, const QString &lang) const
{
    Json accounts = Json::array();
    for (const auto &a : m_debtAccounts)
        if (a.active || !activeOnly)
            accounts.push_back(debtAccountJson(a, lang));
    // The type labels are optional in the answer, controlled by m_debtTypesInAnswer, so the
    // "types" key may be missing altogether.
    if (!m_debtTypesInAnswer)
        return Json{{"accounts", accounts}};
    return Json{{"accounts", accounts},
                {"types", Json{{"person", s(debtTypeLabel(QStringLiteral("person"), lang))},
                               {"company", s(debtTypeLabel(QStringLiteral("company"), lang))},
                               {"owner", s(debtTypeLabel(QStringLiteral("owner"), lang))}}}};
}

Json Restaurant::createDebtAccount(const QString &name, const QString &type, const QString &notes, const QString &lang)
{
    // Names are compared trimmed and without regard to case, so " ali " clashes with an existing
    // "Ali". Inactive accounts take part too and keep their names reserved.
    for (const auto &a : m_debtAccounts)
        if (a.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            throw Refusal::invalid(QStringLiteral("name"), QStringLiteral("A debt account with this name exists."));
    // The id is drawn only after the name check, so a refused request does not use one up.
    DebtAccount a{m_nextAccountId++, name.trimmed(), type, notes.trimmed(), true};
    m_debtAccounts.append(a);
    return Json{{"message", "Debt account created."}, {"account", debtAccountJson(a, lang)}};
}

// An unset optional keeps the current value, while an empty string in notes clears them. The id
// never changes here, so orders stay tied to the account through a rename and the balance is
// unaffected.
Json Restaurant::updateDebtAccount(qint64 id, std::optional<QString> name, std::optional<QString> type,
                                   std::optional<QString> notes, std::optional<bool> active, const QString &lang)
{
    for (auto &a : m_debtAccounts) {
        if (a.id != id)
            continue;
        if (name)
            a.name = name->trimmed();
        if (type)
            a.type = *type;
        if (notes)
            a.notes = notes->trimmed();
        if (active)
            a.active = *active;
        return Json{{"message", "Debt account updated."}, {"account", debtAccountJson(a, lang)}};
    }
    throw Refusal::notFound(QStringLiteral("Debt account not found."));
}

// Replaces the whole record at once; later calls to appUpdateCheck read it.
void Restaurant::setAppUpdate(const AppUpdate &update)
{
    m_appUpdate = update;
}

Json Restaurant::appUpdateCheck(const QString &product, const QString &platform, const QString &currentVersion) const
{
    // A preset answer wins over the comparison below, whatever product, platform or version was
    // asked about.
    if (m_appUpdateAnswer)
        return *m_appUpdateAnswer;
    // fromString reads the leading numeric part, so "1.4.2-beta" becomes 1.4.2. Text that does not
    // start with a number gives a null version, which is answered below as no update.
    const QVersionNumber current = QVersionNumber::fromString(currentVersion.trimmed());
    const QVersionNumber latest = QVersionNumber::fromString(m_appUpdate.latestVersion);
    // Segments are compared as numbers: 1.9.0 against 1.10.0 counts as older because 9 is less
    // than 10, where a plain text comparison would say the opposite.
    const bool newer = product == QLatin1String("pos") && platform == QLatin1String("windows") && !current.isNull()
        && QVersionNumber::compare(current, latest) < 0;
    // Carries the same keys as the answer with an update, with null where there is nothing to
    // tell, so a client can read both in one way. The latest version is reported even here.
    if (!newer)
        return Json{{"update_available", false},
                    {"phase", "ok"},
                    {"latest_version", s(m_appUpdate.latestVersion)},
                    {"download_url", nullptr},
                    {"message", nullptr},
                    {"seconds_remaining", nullptr},
                    {"force_after_at", nullptr}};
    // seconds_remaining and force_after_at come from the same optional, so they are either both
    // set or both null. The deadline is counted from the moment of this call: 3600 seconds asked
    // at 12:00 gives 13:00.
    return Json{{"update_available", true},
                {"phase", s(m_appUpdate.phase)},
                {"latest_version", s(m_appUpdate.latestVersion)},
                {"download_url", s(m_appUpdate.downloadUrl)},
                {"message", ju::textOrNull(m_appUpdate.message)},
                {"seconds_remaining", ju::optional(m_appUpdate.secondsRemaining)},
                {"force_after_at", m_appUpdate.secondsRemaining ? ju::iso(now().addSecs(*m_appUpdate.secondsRemaining))
                                                                : Json(nullptr)}};
}

} // namespace standin
