// The seeded restaurant: identity, users, menu, floors, registers, settings, print stations and
// debt accounts; and the optional demo activity on top.
#include "standin/restaurant.h"

#include "standin/asset_files.h"
#include "standin/demo_printer_names.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace standin {

// Fixed sign-in values, so that a client can be set up against the seeded restaurant without
// reading anything back. seed() keeps the passwords as salted hashes.
const QString Restaurant::kSlug = QStringLiteral("velmora-demo");
const QString Restaurant::kActivationPassword = QStringLiteral("activate-demo");
const QString Restaurant::kOwnerLogin = QStringLiteral("owner");
const QString Restaurant::kOwnerPassword = QStringLiteral("owner-demo-pass");
const QString Restaurant::kCashierLogin = QStringLiteral("cashier");
const QString Restaurant::kCashierPassword = QStringLiteral("cashier-demo-pass");

namespace {

// Fills 16 bytes as four 32-bit words from the system generator. The array starts uninitialized
// because every byte is overwritten, so a new size must remain a multiple of four or its last
// bytes would be left unset.
QByteArray randomSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return salt;
}

// Builds the settings of one print station. A null printer pointer becomes JSON null, meaning no
// printer is assigned; key must not be null, since it is turned into a std::string.
Json station(const char *key, const char *label, const char *printer)
{
    Json s{{"key", key}, {"label", label}, {"printer", printer ? Json(printer) : Json(nullptr)}, {"font_size", 13}};
    // Converting to std::string compares the text and not the pointers. The cashier station gets
    // no margins or line spacing of its own.
    if (std::string(key) != "cashier") {
        s["margin_top"] = 8;
        s["margin_bottom"] = 8;
        s["margin_left"] = 8;
        s["margin_right"] = 8;
        s["line_spacing"] = 4;
    }
    return s;
}

} // namespace

// The salt goes before the UTF-8 bytes of the secret. Storing and checking both come through here,
// so changing the order or the encoding would make every stored hash fail to match.
QByteArray Restaurant::hashSecret(const QByteArray &salt, const QString &secret)
{
    return QCryptographicHash::hash(salt + secret.toUtf8(), QCryptographicHash::Sha256);
}

bool Restaurant::secretMatches(const QByteArray &salt, const QByteArray &hash, const QString &secret) const
{
    const QByteArray candidate = hashSecret(salt, secret);
    // Compare every byte so that the time taken does not tell how much matched.
    if (candidate.size() != hash.size())
        return false;
    // Collects the differing bits of all byte pairs: 0x41 against 0x43 leaves 0x02 in diff, and no
    // later pair can clear it. It is zero at the end only if every byte was equal.
    unsigned char diff = 0;
    for (int i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return diff == 0;
}

// Ids follow from the size of the list, so the first user is 1 and the second 2; seedDemoActivity
// depends on this. They stay unique as long as no user is removed from m_users.
void Restaurant::addUser(const QString &login, const QString &email, const QString &name, const QString &role,
                         const QStringList &permissions, const QString &password)
{
    User u;
    u.id = m_users.size() + 1;
    u.login = login;
    u.email = email;
    u.name = name;
    u.role = role;
    u.permissions = permissions;
    // A fresh salt for each user gives two people with the same password different hashes.
    u.salt = randomSalt();
    u.passwordHash = hashSecret(u.salt, password);
    m_users.append(u);
}

// Shortcut for tests and demos that need more users: the email is derived from the login, so
// distinct logins also get distinct emails.
void Restaurant::addStaff(const QString &login, const QString &password, const QString &name, const QString &role,
                          const QStringList &permissions)
{
    addUser(login, login + QStringLiteral("@staff.velmora.test"), name, role, permissions, password);
}

// Fills an empty restaurant and must run before the other seeding methods that build on its data.
// Categories, floors and settings are assigned, but users, items and tables are appended, so a
// second call would duplicate those.
void Restaurant::seed()
{
    m_slug = kSlug;
    m_name = QStringLiteral("مطعم فيلمورا");
    m_phone = QStringLiteral("0770 000 0000");
    m_activationSalt = randomSalt();
    m_activationHash = hashSecret(m_activationSalt, kActivationPassword);

    // The owner must be added first to get id 1.
    addUser(kOwnerLogin, QStringLiteral("owner@velmora-demo.invalid"), QStringLiteral("Layla Owner"),
            QStringLiteral("owner"),
            {QStringLiteral("pos.tables"), QStringLiteral("pos.orders"), QStringLiteral("orders.manage"),
             QStringLiteral("pos.settings"), QStringLiteral("pos.reports"), QStringLiteral("pos.floor_plan"),
             QStringLiteral("pos.print.all"), QStringLiteral("pos.print.kitchen"), QStringLiteral("pos.tables.void"),
             QStringLiteral("pos.tables.cancel"), QStringLiteral("pos.tables.reopen"),
             QStringLiteral("pos.tables.settle"), QStringLiteral("pos.tables.discount"),
             QStringLiteral("pos.tables.hospitality"), QStringLiteral("pos.tables.transfer"),
             QStringLiteral("pos.tables.drawer")},
            kOwnerPassword);
    // The cashier gets id 2. This list lacks pos.tables.void, which the owner has, and the demo
    // activity accordingly voids its drink as the owner.
    addUser(kCashierLogin, QStringLiteral("cashier@velmora-demo.invalid"), QStringLiteral("Omar Cashier"),
            QStringLiteral("cashier"),
            {QStringLiteral("pos.tables"), QStringLiteral("pos.orders"), QStringLiteral("pos.tables.settle"),
             QStringLiteral("pos.tables.transfer"), QStringLiteral("pos.tables.drawer"),
             QStringLiteral("pos.print.kitchen")},
            kCashierPassword);

    // The fourth value is the category's print station; an item can name its own, as the kunafa
    // below does.
    m_categories = {
        {1, QStringLiteral("مشويات"), QStringLiteral("Grills"), QStringLiteral("kitchen"), QString(), QString()},
        {2, QStringLiteral("سندويشات"), QStringLiteral("Sandwiches"), QStringLiteral("kitchen"), QString(), QString()},
        {3, QStringLiteral("مشروبات"), QStringLiteral("Drinks"), QStringLiteral("bar"), QString(), QString()},
        {4, QStringLiteral("حلويات"), QStringLiteral("Desserts"), QStringLiteral("kitchen"), QString(), QString()},
    };
    // Returns a reference to the stored item so that the caller can set a further field in the
    // same statement. It must not be kept, because the next append can move the items.
    auto item = [this](qint64 id, qint64 cat, const char *ar, const char *en, double price) -> MenuItem & {
        MenuItem i;
        i.id = id;
        i.categoryId = cat;
        i.nameAr = QString::fromUtf8(ar);
        i.nameEn = QString::fromUtf8(en);
        i.price = price;
        m_items.append(i);
        return m_items.last();
    };
    item(101, 1, "كباب لحم", "Lamb kebab", 12000);
    item(102, 1, "تكة دجاج", "Chicken tikka", 10000);
    // Sold by weight, so its quantity may be a fraction; the demo activity orders 1.5 of it.
    item(103, 1, "سمك مسكوف (كغم)", "Masgouf fish (kg)", 28000).soldByWeight = true;
    item(201, 2, "شاورما دجاج", "Chicken shawarma", 3500);
    item(202, 2, "فلافل", "Falafel", 1500);
    // Variant ids extend the item id by one digit, 203 giving 2031 and 2032. The item's own price
    // equals that of its cheapest variant, here 6000.
    item(203, 2, "برگر", "Burger", 6000).variants = {
        {2031, QStringLiteral("مفرد"), QStringLiteral("Single"), 6000, QString(), QStringLiteral("Single")},
        {2032, QStringLiteral("مزدوج"), QStringLiteral("Double"), 9000, QString(), QStringLiteral("Double")},
    };
    // These variants differ in size alone, with the colour left empty.
    item(301, 3, "عصير برتقال", "Orange juice", 3000).variants = {
        {3011, QStringLiteral("صغير"), QStringLiteral("Small"), 3000, QString(), QStringLiteral("S")},
        {3012, QStringLiteral("كبير"), QStringLiteral("Large"), 4500, QString(), QStringLiteral("L")},
    };
    item(302, 3, "ماء", "Water", 500).barcode = QStringLiteral("6281007000013");
    item(303, 3, "كولا", "Cola", 1000).barcode = QStringLiteral("5449000000996");
    // Printed at the bar although its category goes to the kitchen, which exercises the item's own
    // station against that of its category.
    item(401, 4, "كنافة", "Kunafa", 6000).printStation = QStringLiteral("bar");
    // The flavour is stored as the colour and the portion as the size. There is no whole
    // strawberry cake, so not every pair of colour and size leads to a variant.
    item(402, 4, "كيك", "Cake", 4000).variants = {
        {4021, QStringLiteral("شوكولاتة - قطعة"), QStringLiteral("Chocolate slice"), 4000, QStringLiteral("شوكولاتة"),
         QStringLiteral("قطعة")},
        {4022, QStringLiteral("فراولة - قطعة"), QStringLiteral("Strawberry slice"), 4000, QStringLiteral("فراولة"),
         QStringLiteral("قطعة")},
        {4023, QStringLiteral("شوكولاتة - كاملة"), QStringLiteral("Whole chocolate cake"), 24000,
         QStringLiteral("شوكولاتة"), QStringLiteral("كاملة")},
    };

    m_floors = {
        {1, QStringLiteral("الصالة الرئيسية"), QStringLiteral("dine_in"), true, true, 48, QStringLiteral("gray"), 0},
        {2, QStringLiteral("التراس"), QStringLiteral("dine_in"), true, true, 48, QStringLiteral("white"), 0},
        {3, QStringLiteral("الدلفري"), QStringLiteral("delivery"), true, true, 48, QStringLiteral("gray"), 0},
        {4, QStringLiteral("R1"), QStringLiteral("dine_in"), true, true, 48, QStringLiteral("gray"), 1},
        {5, QStringLiteral("R2"), QStringLiteral("dine_in"), true, true, 48, QStringLiteral("gray"), 2},
    };
    // Must stay above the highest floor id written by hand above, 5, because later floors take
    // their ids from this counter.
    m_nextFloorId = 6;
    // Lays tables out in rows of three, 144 apart, starting at 48. Slot 4 is column 1 of row 1, so
    // it lands at 192, 192. With tables 96 wide, a gap of 48 remains between neighbours.
    auto place = [this](qint64 floorId, const QString &label, int slot) {
        Table t;
        t.id = m_nextTableId++;
        t.floorId = floorId;
        t.label = label;
        t.posX = 48 + (slot % 3) * 144;
        t.posY = 48 + (slot / 3) * 144;
        t.width = 96;
        t.height = 96;
        t.cornerRadius = 12;
        m_tables.append(t);
    };
    // The ids come from m_nextTableId in the order of these calls. If it starts at 1, ids 1 to 8
    // match the labels 1 to 8, which is what the demo activity counts on when it uses table
    // numbers as ids.
    for (int i = 0; i < 6; ++i)
        place(1, QString::number(i + 1), i);
    place(2, QStringLiteral("7"), 0);
    place(2, QStringLiteral("8"), 1);
    place(3, QStringLiteral("D1"), 0);
    place(3, QStringLiteral("D2"), 1);
    place(3, QStringLiteral("D3"), 2);
    place(4, QStringLiteral("R1-1"), 0);

    m_registers = {
        {1, QStringLiteral("الكاشير الرئيسي"), QStringLiteral("R1"), 1},
        {2, QStringLiteral("كاشير البار"), QStringLiteral("R2"), 2},
    };

    // The shift ends on the next calendar day, so shiftWindow makes it 18 hours long.
    m_shiftStart = QStringLiteral("08:00");
    m_shiftEnd = QStringLiteral("02:00");
    // Rates are dinars for one unit of the foreign currency; the reports multiply by them to value
    // the drawer.
    m_usdRate = 1310.0;
    m_eurRate = 1420.0;
    m_otherFx = {{QStringLiteral("TRY"), QStringLiteral("Turkish lira"), QStringLiteral("₺"), 40.0}};
    m_settleCurrencies = {QStringLiteral("IQD"), QStringLiteral("both"), QStringLiteral("both_eur")};
    // The service charge keeps its default name: every terminal and receipt writes it in its own
    // language. The state tax is off, so its own name is never on a bill.
    m_stateTax = {false, 5.0, QStringLiteral("ضريبة المبيعات")};
    m_serviceTax = {true, 10.0, QString()};
    m_notePresets = {QStringLiteral("بدون بصل"), QStringLiteral("حار"), QStringLiteral("بدون ثلج"),
                     QStringLiteral("إضافة جبن")};
    m_receiptLayout = Json{{"paper_mm", 80},
                           {"font_scale", "normal"},
                           {"font_size_pt", 13.0},
                           {"line_spacing", 4.0},
                           {"density", "normal"},
                           {"align", "center"},
                           {"print_method", "dialog"},
                           {"margin_top", 8.0},
                           {"margin_bottom", 8.0},
                           {"margin_left", 8.0},
                           {"margin_right", 8.0},
                           {"show_restaurant_name", true},
                           {"show_logo", false},
                           {"logo_size_pt", 48.0},
                           {"show_phone", false},
                           {"show_date", true},
                           {"show_cashier", true},
                           {"show_table", true},
                           {"show_service_type", true},
                           {"show_item_prices", true},
                           {"show_item_notes", true},
                           {"show_tax_breakdown", true},
                           {"show_dual_currency", true},
                           {"show_paid_amounts", true},
                           {"show_order_notes", true},
                           {"show_thanks", true},
                           {"bold_header", true}};
    // Sent unchanged as the layout of each printed report by reportPrintPayload.
    m_reportLayout = Json{{"paper_mm", 80},   {"font_size_pt", 13},  {"line_spacing", 4},  {"margin_top", 8},
                          {"margin_bottom", 8}, {"margin_left", 8}, {"margin_right", 8}};
    // The order here is also the order of the stations in stationSalesReport. The key kitchen is
    // the fallback there for items no longer on the menu, so it should remain among the stations.
    m_stations = Json::array({station("kitchen", "المطبخ", "Kitchen Printer"), station("bar", "البار", "Bar Printer"),
                              station("cashier", "الكاشير", nullptr)});

    m_debtAccounts = {
        {1, QStringLiteral("أحمد علي"), QStringLiteral("person"), QStringLiteral("يسدد نهاية الشهر"), true},
        {2, QStringLiteral("شركة الرافدين"), QStringLiteral("company"), QString(), true},
        {3, QStringLiteral("سالم حسن"), QStringLiteral("owner"), QString(), false},
    };
    // One past the highest account id above, so a new account cannot clash with a seeded one.
    m_nextAccountId = 4;
}

// Tops the menu up to the requested sizes and keeps what is there; a list already that long is
// left alone. Everything is computed from counters, so the same starting menu and arguments give
// the same result each time.
void Restaurant::seedLargeMenu(int categories, int items)
{
    static const char *const kinds[][2] = {
        {"مشويات", "Grills"},     {"مقبلات", "Starters"},   {"سلطات", "Salads"},     {"شوربات", "Soups"},
        {"معجنات", "Pastries"},   {"بيتزا", "Pizza"},       {"باستا", "Pasta"},      {"أسماك", "Fish"},
        {"رز", "Rice dishes"},    {"عصائر", "Juices"},      {"قهوة", "Coffee"},      {"شاي", "Tea"},
        {"حلويات", "Desserts"},   {"مثلجات", "Ice cream"},  {"فطور", "Breakfast"},   {"أطفال", "Kids"},
    };
    static const char *const variantLabels[][2] = {
        {"صغير", "Small"}, {"وسط", "Medium"}, {"كبير", "Large"}, {"عائلي", "Family"},
    };
    constexpr int kindCount = int(sizeof(kinds) / sizeof(kinds[0]));
    const QStringList stations{QStringLiteral("kitchen"), QStringLiteral("bar")};

    // Starts after the highest id in use and not after the number of categories, so gaps in the
    // ids cause no clash.
    qint64 nextCategoryId = 1;
    for (const Category &c : m_categories)
        nextCategoryId = std::max(nextCategoryId, c.id + 1);
    while (m_categories.size() < categories) {
        // The id picks both the name and its number, with 16 names in turn: id 5 gives Pizza 1 and
        // id 16 gives Grills 2. The number keeps repeated names distinct.
        const int k = int(nextCategoryId % kindCount);
        const int n = int(nextCategoryId / kindCount) + 1;
        // Even positions in the name table go to the kitchen and odd ones to the bar, so both
        // stations get work.
        m_categories.append({nextCategoryId,
                             QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[k][0])).arg(n),
                             QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[k][1])).arg(n),
                             stations.at(k % 2 ? 1 : 0), QString(), QString()});
        ++nextCategoryId;
    }

    // Ids start well above those written by hand in seed(). Both counters begin here again on each
    // call, so this method should add items just once per restaurant.
    qint64 nextItemId = 10001;
    qint64 nextVariantId = 500001;
    int made = 0;
    while (m_items.size() < items) {
        // Deals the items out to all categories in turn, which needs at least one category because
        // of the modulo. The reference remains valid since this loop does not change m_categories.
        const Category &cat = m_categories.at(made % m_categories.size());
        MenuItem i;
        i.id = nextItemId++;
        i.categoryId = cat.id;
        i.nameAr = QStringLiteral("%1 - صنف %2").arg(cat.nameAr).arg(made + 1);
        i.nameEn = QStringLiteral("%1 - item %2").arg(cat.nameEn).arg(made + 1);
        // 37 and 80 share no factor, so 80 items in a row get 80 different prices between 1,000
        // and 20,750. For made = 1 the price is 1,000 + 250 × 37 = 10,250.
        i.price = 1000.0 + 250.0 * double((made * 37) % 80);
        if (made % 50 == 7)
            i.soldByWeight = true;
        // The id is padded to 8 digits after a 5-digit prefix, which makes 13 digits in all: id
        // 10004 gives 6281000010004. As ids are unique, so are these codes.
        if (made % 10 == 3)
            i.barcode = QStringLiteral("62810%1").arg(i.id, 8, 10, QLatin1Char('0'));
        if (made % 3 == 0) {
            const int count = 2 + made % 3;
            for (int v = 0; v < count; ++v)
                i.variants.append({nextVariantId++, QString::fromUtf8(variantLabels[v][0]),
                                   QString::fromUtf8(variantLabels[v][1]), i.price + 1500.0 * v, QString(),
                                   QString::fromUtf8(variantLabels[v][1])});
        }
        m_items.append(i);
        ++made;
    }
}

// Adds one category of items that each set up an awkward case for scanning, choosing variants or
// loading images. It appends, so it belongs after seed(), which assigns the category list anew.
void Restaurant::seedShopCases()
{
    m_categories.append({Shop::category, QStringLiteral("متجر"), QStringLiteral("Shop"), QStringLiteral("bar"), QString(),
                         QString()});
    // As in seed(), the returned reference is good for the current statement and not beyond the
    // next append.
    auto add = [this](qint64 id, const char *ar, const char *en, double price, const QString &barcode) -> MenuItem & {
        MenuItem i;
        i.id = id;
        i.categoryId = Shop::category;
        i.nameAr = QString::fromUtf8(ar);
        i.nameEn = QString::fromUtf8(en);
        i.price = price;
        i.barcode = barcode;
        m_items.append(i);
        return m_items.last();
    };
    // One label serves as both the Arabic and the English name.
    auto variant = [](qint64 id, const QString &label, double price, const QString &color, const QString &size) {
        return Variant{id, label, label, price, color, size};
    };
    // This code ends in 01234, which is the full code of the cheese below, so a search that
    // accepts part of a code would confuse the two items.
    add(Shop::longCodeItem, "منتج 1234", "Product 1234", 2500, QStringLiteral("6281000001234"));
    add(Shop::pluItem, "جبن (كغم)", "Cheese (kg)", 8000, QStringLiteral("01234")).soldByWeight = true;
    // Three spellings of one colour, differing in case and surrounding spaces, must be normalised
    // before they form a single choice. The last two have no real colour, written once as the word
    // default and once as an empty text.
    add(Shop::colourItem, "قميص", "T-shirt", 10000, QStringLiteral("4000000005030")).variants = {
        variant(5031, QStringLiteral("Red S"), 10000, QStringLiteral("Red"), QStringLiteral("S")),
        variant(5032, QStringLiteral("red M"), 10500, QStringLiteral(" red "), QStringLiteral("M")),
        variant(5033, QStringLiteral("RED L"), 11000, QStringLiteral("RED"), QStringLiteral("L")),
        variant(5034, QStringLiteral("Plain S"), 9000, QStringLiteral("default"), QStringLiteral("S")),
        variant(5035, QStringLiteral("Plain M"), 9500, QString(), QStringLiteral("M")),
    };
    // An incomplete grid: Black comes in S and M, White in M and L, Navy in L alone, and Grey has
    // no size. Choosing a colour therefore has to limit the sizes on offer, and the other way
    // round.
    add(Shop::sizedColourItem, "حذاء", "Sneakers", 30000, QString()).variants = {
        variant(5041, QStringLiteral("Black S"), 30000, QStringLiteral("Black"), QStringLiteral("S")),
        variant(5042, QStringLiteral("Black M"), 31000, QStringLiteral("Black"), QStringLiteral("M")),
        variant(5043, QStringLiteral("White M"), 32000, QStringLiteral("White"), QStringLiteral("M")),
        variant(5044, QStringLiteral("White L"), 33000, QStringLiteral("White"), QStringLiteral("L")),
        variant(5045, QStringLiteral("Navy L"), 34000, QStringLiteral("Navy"), QStringLiteral("L")),
        variant(5046, QStringLiteral("Grey"), 35000, QStringLiteral("Grey"), QString()),
        variant(5047, QStringLiteral("Mint M"), 36000, QStringLiteral("Mint"), QStringLiteral("M")),
    };
    // Claims to have variants while its list is empty, so the flag alone does not prove there is
    // something to choose.
    add(Shop::emptyVariantsItem, "علبة هدايا", "Gift box", 5000, QString()).hasVariants = true;
    // A code with letters, for readers that would expect digits.
    add(Shop::letterCodeItem, "بطاقة", "Tag", 750, QStringLiteral("SKU-abc"));
    // Images: the logo route by an address relative to the server, and its broken cases.
    m_categories.last().image = assets::logoPath;
    // Sets the picture by item id; an id that is not on the menu changes nothing, so the items
    // must be added before these calls.
    auto image = [this](qint64 id, const QString &address) {
        for (MenuItem &i : m_items)
            if (i.id == id)
                i.image = address;
    };
    image(Shop::longCodeItem, assets::logoPath);
    image(Shop::pluItem, assets::missingLogoPath);
    image(Shop::colourItem, assets::htmlLogoPath);
    image(Shop::sizedColourItem, assets::oversizedLogoPath);
    image(Shop::emptyVariantsItem, assets::hugeHeaderLogoPath);
    // An absolute address whose scheme is not a web one, unlike the server paths above.
    image(Shop::letterCodeItem, QStringLiteral("ftp://images.example.invalid/tag.png"));
    // The weights are kept as sizes. The last variant has neither colour nor size, so its name is
    // all that sets it apart.
    add(Shop::weightOptionsItem, "مكسرات", "Nuts", 6000, QStringLiteral("2900507")).variants = {
        variant(5071, QStringLiteral("250 g"), 6000, QString(), QStringLiteral("250 g")),
        variant(5072, QStringLiteral("500 g"), 11500, QStringLiteral("default"), QStringLiteral("500 g")),
        variant(5073, QStringLiteral("1 kg"), 22000, QString(), QString()),
    };
}

// Plays a short working day through addItems, dispatch and settle instead of writing to m_orders,
// so totals and payments come from the normal logic. It relies on the item, table, account and
// user ids created by seed().
void Restaurant::seedDemoActivity()
{
    Caller owner;
    // These ids are the positions in which seed() adds the two users, owner first and cashier
    // second.
    owner.userId = 1;
    owner.lang = QStringLiteral("ar");
    Caller cashier;
    cashier.userId = 2;
    cashier.lang = QStringLiteral("ar");

    // Settled today: a cash bill, a bill on a debt account and a bill paid partly in dollars.
    addItems(1, {{201, 3, std::nullopt}, {301, 2, 3012}}, std::nullopt, cashier);
    dispatch(1, std::nullopt, cashier);
    // At menu prices the lines come to 3 × 3,500 + 2 × 4,500 = 19,500 before charges, so the
    // 25,000 received below leaves room for change.
    Settlement cash;
    cash.id = QStringLiteral("demo-settlement-1");
    cash.type = QStringLiteral("cash");
    cash.currency = QStringLiteral("IQD");
    cash.receivedIqd = 25000;
    cash.registerId = 1;
    cash.receiptLang = QStringLiteral("ar");
    settle(1, cash, cashier);

    addItems(4, {{101, 1, std::nullopt}}, std::nullopt, owner);
    dispatch(4, std::nullopt, owner);
    // No amount is received here; the bill goes to account 1 and supplies the debt figures of the
    // reports.
    Settlement debt;
    debt.id = QStringLiteral("demo-settlement-2");
    debt.type = QStringLiteral("debt");
    debt.debtAccountId = 1;
    debt.registerId = 1;
    debt.receiptLang = QStringLiteral("ar");
    settle(4, debt, owner);

    addItems(3, {{103, 1.5, std::nullopt}}, std::nullopt, cashier);
    dispatch(3, std::nullopt, cashier);
    // The fish costs 1.5 × 28,000 = 42,000, or 46,200 with a 10 percent service charge. Thirty
    // dollars at 1310 are worth 39,300, and 7,000 dinars bring that to 46,300, enough for the
    // bill. Changing the rate or the price can leave this payment short.
    Settlement dual;
    dual.id = QStringLiteral("demo-settlement-3");
    dual.type = QStringLiteral("cash");
    dual.currency = QStringLiteral("both");
    dual.paidUsd = 30;
    dual.paidIqd = 7000;
    dual.receivedIqd = 7000;
    dual.registerId = 1;
    dual.receiptLang = QStringLiteral("ar");
    settle(3, dual, cashier);

    // Open tables: one sent to the kitchen with a voided drink, one still waiting for the kitchen.
    addItems(2, {{101, 2, std::nullopt}, {303, 3, std::nullopt}}, std::nullopt, cashier);
    updateOrder(2, 3, QStringLiteral("قرب النافذة"), std::nullopt);
    // Sent before the void below, so that the void concerns a drink the kitchen side already has.
    dispatch(2, std::nullopt, cashier);
    // The cola was added second and is expected as the last line; one of its three is voided. The
    // check covers the case that table 2 has no open order.
    if (const Order *o = openOrder(2))
        voidLine(2, o->lines.last().id, 1, QStringLiteral("طلب خاطئ"), owner);
    // Not dispatched on purpose: this is the table that still waits to be sent.
    addItems(5, {{102, 1, std::nullopt}, {202, 2, std::nullopt}}, std::nullopt, cashier);

    // Print jobs of the activity above count as printed.
    for (const auto &job : QList<PrintJob>(m_printJobs))
        ackPrintJob(job.id);

    // Guests waiting online: a delivery and a dine-in order for table 7.
    placeOnlineOrder(QStringLiteral("delivery"), std::nullopt, {{201, 2, std::nullopt}, {303, 2, std::nullopt}},
                     QStringLiteral("07701234567"), QStringLiteral("الكرادة، شارع 62"));
    placeOnlineOrder(QStringLiteral("dine_in"), 7, {{401, 1, std::nullopt}});
    // Has to stay last, so that changes recorded by the calls above are dropped and the demo
    // begins with an empty change list.
    m_changes.clear();
}

// Run it after seed(), which would otherwise overwrite both the stations and the receipt layout.
// The byte arrays made by toUtf8() live until the end of the whole statement, long enough for
// station() to copy the names.
void Restaurant::seedDemoPrinting()
{
    m_stations = Json::array({station("kitchen", "المطبخ", demo_printers::kitchen.toUtf8().constData()),
                              station("bar", "البار", demo_printers::bar.toUtf8().constData()),
                              station("cashier", "الكاشير", demo_printers::receipt.toUtf8().constData())});
    m_receiptLayout["print_method"] = "direct";
}

// Replaces the dine-in floors that belong to no register, together with their tables; delivery
// floors and register floors keep theirs. It does not look at orders, so it should run before any
// table has one.
void Restaurant::seedLargeFloorPlan(int tables, int floors)
{
    // At least one floor is needed, as the count divides the tables below.
    floors = std::max(1, floors);
    tables = std::max(0, tables);
    // The ids are gathered first because the floors are erased before their tables; without the
    // set there would be no way to tell which tables to remove.
    QSet<qint64> oldFloors;
    for (const auto &f : m_floors)
        if (f.registerId == 0 && f.section == QLatin1String("dine_in"))
            oldFloors.insert(f.id);
    m_floors.erase(std::remove_if(m_floors.begin(), m_floors.end(),
                                  [&](const Floor &f) { return oldFloors.contains(f.id); }),
                   m_floors.end());
    m_tables.erase(std::remove_if(m_tables.begin(), m_tables.end(),
                                  [&](const Table &t) { return oldFloors.contains(t.floorId); }),
                   m_tables.end());
    QList<qint64> floorIds;
    for (int i = 0; i < floors; ++i) {
        Floor f;
        f.id = m_nextFloorId++;
        f.name = floors == 1 ? QStringLiteral("الصالة الكبرى") : QStringLiteral("الطابق %1").arg(i + 1);
        f.section = QStringLiteral("dine_in");
        // Inserting at i puts the new floors in front of the ones that were kept, in ascending
        // order.
        m_floors.insert(i, f);
        floorIds.append(f.id);
    }
    // Rounds up so that every table finds a floor: 10 tables on 3 floors give 4 each, filled as 4,
    // 4 and 2. With no tables this is 0, but the loop that divides by it does not run.
    const int perFloor = (tables + floors - 1) / floors;
    for (int n = 0; n < tables; ++n) {
        const int slot = n % perFloor;
        Table t;
        t.id = m_nextTableId++;
        t.floorId = floorIds[n / perFloor];
        // Numbering runs on across the floors, so no two of these tables share a label.
        t.label = QString::number(n + 1);
        // Twenty tables to a row at steps of 120: slot 45 is column 5 of row 2, at 624, 264.
        t.posX = 24 + (slot % 20) * 120;
        t.posY = 24 + (slot / 20) * 120;
        // Varies the shapes in a repeatable way. The largest is 104 by 96, which fits the step of
        // 120, so neighbours do not overlap. A radius of 48 on a table of 96 by 96 makes it round.
        t.width = n % 7 == 0 ? 104 : 96;
        t.height = n % 5 == 0 ? 72 : 96;
        t.cornerRadius = n % 3 == 0 ? 48.0 : 12.0;
        m_tables.append(t);
    }
}

// Starts from four floors of 50 tables and adds cases that are hard to display when choosing a
// target table. Returns the id of the single table on the VIP floor, so that the caller can
// address it directly.
qint64 Restaurant::seedTransferFloorPlan()
{
    seedLargeFloorPlan(200, 4);
    QList<qint64> dineIn;
    for (const auto &f : m_floors)
        if (f.registerId == 0 && f.section == QLatin1String("dine_in"))
            dineIn.append(f.id);
    // The second floor gets a name of spaces alone, which is not empty yet shows nothing.
    for (auto &f : m_floors)
        if (dineIn.size() > 1 && f.id == dineIn.at(1))
            f.name = QStringLiteral("   ");
    // Gives long labels to tables 25, 50 and so on up to 200, eight in all. toInt() returns 0 for
    // text that is not a number, which would also pass the test, but the labels on these floors
    // are all numeric at this point.
    for (auto &t : m_tables)
        if (dineIn.contains(t.floorId) && t.label.toInt() % 25 == 0)
            t.label = QStringLiteral("Garden terrace %1").arg(t.label);
    Floor vip;
    vip.id = m_nextFloorId++;
    vip.name = QStringLiteral("VIP");
    // Placed right after the dine-in floors, ahead of the delivery and register floors.
    m_floors.insert(int(dineIn.size()), vip);
    Table lone;
    lone.id = m_nextTableId++;
    lone.floorId = vip.id;
    lone.label = QStringLiteral("V1");
    lone.posX = 24;
    lone.posY = 24;
    m_tables.append(lone);
    return lone.id;
}

// Replaces the whole list instead of adding to it; a login that does not exist changes nothing and
// is not reported.
void Restaurant::setUserPermissions(const QString &login, const QStringList &permissions)
{
    for (auto &u : m_users)
        if (u.login == login)
            u.permissions = permissions;
}

} // namespace standin
