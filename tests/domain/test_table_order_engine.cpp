/*
 * Exercises the engine that turns raw table-order input into normalised commands or refuses it
 * with a code and an English label, and that also reads order views, exchange rates, change and
 * settlement summaries. Helpers build orders and items from JSON text, afresh on each call, so the
 * slots do not depend on the order they run in. Refusals sit in one shared list whose index is the
 * test row; the remaining slots check what accepted input becomes.
 */
#include "domain/engines/table_order_engine.h"
#include "domain_refusal.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Fixtures name only the fields that matter; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using E = TableOrderEngine;

// JSON text cannot spell NaN or infinity, so both are passed as C++ doubles. NaN fails each
// ordered comparison: a check written as qty <= 0 would let it through, and the NaN rows catch
// that.
const double kEngineNaN = std::numeric_limits<double>::quiet_NaN();
const double kEngineInf = std::numeric_limits<double>::infinity();

// The order as the engine is handed it, past the check where answers come in (fromOrderMap refuses
// an id or a quantity that does not read): the engine's own reading is what is tested here.
PosTableOrderEntity engineOrder(const char *json)
{
    // Parses the text once and gives the entity two views of it: the raw order under the key
    // order, and a snapshot for each item that is an object.
    const Json order = Json::parse(json);
    QList<JsonSnapshot> lines;
    if (order.contains("items") && order["items"].is_array())
        for (const Json &line : order["items"])
            if (line.is_object())
                lines.append(JsonSnapshot::fromJson(line));
    // Items that are not objects stay in the raw order but not in lines. For [1,{},null] the raw
    // array holds three and lines holds one, and orderView expects a count of 3 from the entity.
    return PosTableOrderEntity(JsonSnapshot(Json{{"order", order}}), lines);
}

// Order 9: line 31 (qty 2, sent to the kitchen) and line 32 (qty 1, not sent).
PosTableOrderEntity engineTwoLines()
{
    return engineOrder(R"({"id":9,"items":[{"id":31,"qty":2,"kitchen_dispatched":true},{"id":32,"qty":1}]})");
}

QList<Json> engineItems(const char *json)
{
    QList<Json> out;
    // The range-for keeps the parsed temporary alive for the whole loop. Elements are copied as
    // they are, so 5 or a string can be passed on as a bad item.
    for (const Json &item : Json::parse(json))
        out.append(item);
    return out;
}

Json engineNaNQtyItem()
{
    Json item{{"item_id", 5}};
    // NaN goes in as a number, and null would not do in its place: a null qty counts as 1, as
    // additionsKeepOnlyItemQtyAndVariant shows.
    item["qty"] = kEngineNaN;
    return item;
}

QString engineItemsText(const QList<Json> &list)
{
    // Comparing dumped text is stricter than comparing Json values: the library holds 5 and 5.0
    // equal, while dump writes them apart, so a test can see that an id became an integer and a
    // quantity stayed a double.
    Json out = Json::array();
    for (const Json &x : list)
        out.push_back(x);
    return QString::fromStdString(out.dump());
}

// The defaults are valid, so a row changes one thing and sees its own refusal. Amounts are listed
// here as dinars, dollars, euros, while prepareSettleTable takes euros, dinars, dollars; all three
// are optional doubles, so a swapped pair would still compile. The returned command is dropped,
// since the rows using this helper expect a refusal.
void engineSettle(const QString &type, std::optional<qint64> account, std::optional<QString> currency,
            std::optional<double> paidIqd = std::nullopt, std::optional<double> paidUsd = std::nullopt,
            std::optional<double> paidEur = std::nullopt, std::optional<double> receivedIqd = std::nullopt,
            const PosTableOrderEntity &entity = engineTwoLines(), const QString &settlementId = QStringLiteral("s-1"),
            const QString &lang = QStringLiteral("ar"))
{
    E::prepareSettleTable(account, QString(), entity, paidEur, paidIqd, paidUsd, lang, receivedIqd, currency,
                          settlementId, type, QStringLiteral("4"));
}

const QString kEngineKeyRequired = QStringLiteral("Table id is required");
const QString kEngineKeyInvalid = QStringLiteral("Invalid table id");

// Each row holds a name, a call, the expected code and the expected label. The calls are lambdas
// without captures, so building the list runs none of them. A local static is built on the first
// call and then stays, so the index stored in a test row points at the same entry later.
const QList<DomainRefusal> &tableEngineRefusals()
{
    // Where input is wrong in several ways, the code shows which check comes first. Additions and
    // dispatch look at the table key before items or order; a line edit looks at its content and
    // quantity before the key, and a table note at its length before the key. Moving a check
    // changes the code a caller sees.
    static const QList<DomainRefusal> all = {
        // table key
        {"key empty", [] { E::requireTableKey(QString()); }, "table.key_required", kEngineKeyRequired},
        {"key blanks", [] { E::requireTableKey(QStringLiteral("   ")); }, "table.key_required", kEngineKeyRequired},
        {"key 0", [] { E::requireTableKey(QStringLiteral("0")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key 000", [] { E::requireTableKey(QStringLiteral("000")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key -3", [] { E::requireTableKey(QStringLiteral("-3")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key +12", [] { E::requireTableKey(QStringLiteral("+12")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key abc", [] { E::requireTableKey(QStringLiteral("abc")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key 1e3", [] { E::requireTableKey(QStringLiteral("1e3")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key 1 2", [] { E::requireTableKey(QStringLiteral("1 2")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key ../5", [] { E::requireTableKey(QStringLiteral("../5")); }, "table.key_invalid", kEngineKeyInvalid},
        {"key beyond 64 bits", [] { E::requireTableKey(QStringLiteral("99999999999999999999")); }, "table.key_invalid",
         kEngineKeyInvalid},
        {"key arabic digits", [] { E::requireTableKey(QStringLiteral("١٢")); }, "table.key_invalid", kEngineKeyInvalid},
        {"dispatch checks the key first", [] { E::prepareDispatchTable(PosTableOrderEntity(), QStringLiteral("x")); },
         "table.key_invalid", kEngineKeyInvalid},
        // additions
        {"items empty", [] { E::prepareAddItems({}, std::nullopt, QStringLiteral("4")); }, "items.empty",
         QStringLiteral("At least one item is required")},
        {"items key before items", [] { E::prepareAddItems({}, std::nullopt, QString()); }, "table.key_required",
         kEngineKeyRequired},
        {"item_id as text", [] { E::prepareAddItems(engineItems(R"([{"item_id":"5"}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 0")},
        {"item_id 0.5", [] { E::prepareAddItems(engineItems(R"([{"item_id":0.5}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 0")},
        // Item 5.5 is not item 5: refused, never sent as another dish.
        {"item_id 5.5", [] { E::prepareAddItems(engineItems(R"([{"item_id":5.5}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 0")},
        {"item_id 1e300",
         [] { E::prepareAddItems(engineItems(R"([{"item_id":5},{"item_id":1e300}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 1")},
        {"item_id missing", [] { E::prepareAddItems(engineItems(R"([{"qty":1}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 0")},
        {"item not an object", [] { E::prepareAddItems(engineItems(R"([5])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_item_id", QStringLiteral("Invalid item_id at index 0")},
        {"qty 0",
         [] { E::prepareAddItems(engineItems(R"([{"item_id":5},{"item_id":6,"qty":0}])"), std::nullopt, QStringLiteral("4")); },
         "items.qty_invalid", QStringLiteral("Quantity must be greater than zero (item index 1)")},
        {"qty negative", [] { E::prepareAddItems(engineItems(R"([{"item_id":5,"qty":-1}])"), std::nullopt, QStringLiteral("4")); },
         "items.qty_invalid", QStringLiteral("Quantity must be greater than zero (item index 0)")},
        {"qty as text", [] { E::prepareAddItems(engineItems(R"([{"item_id":5,"qty":"2"}])"), std::nullopt, QStringLiteral("4")); },
         "items.qty_invalid", QStringLiteral("Quantity must be greater than zero (item index 0)")},
        {"qty NaN", [] { E::prepareAddItems({engineNaNQtyItem()}, std::nullopt, QStringLiteral("4")); }, "items.qty_invalid",
         QStringLiteral("Quantity must be greater than zero (item index 0)")},
        {"variant_id 0",
         [] { E::prepareAddItems(engineItems(R"([{"item_id":5,"variant_id":0}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_variant_id", QStringLiteral("Invalid variant_id at index 0")},
        {"variant_id 2.5",
         [] { E::prepareAddItems(engineItems(R"([{"item_id":5,"variant_id":2.5}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_variant_id", QStringLiteral("Invalid variant_id at index 0")},
        {"variant_id text",
         [] { E::prepareAddItems(engineItems(R"([{"item_id":5,"variant_id":"big"}])"), std::nullopt, QStringLiteral("4")); },
         "items.invalid_variant_id", QStringLiteral("Invalid variant_id at index 0")},
        {"additions order id 0", [] { E::prepareAddItems(engineItems(R"([{"item_id":5}])"), 0, QStringLiteral("4")); },
         "order.id_invalid", QStringLiteral("Invalid order id")},
        // line edits
        {"line nothing to update, before the key", [] { E::prepareUpdateLine(std::nullopt, 0, std::nullopt, QString()); },
         "line.nothing_to_update", QStringLiteral("Provide qty or notes to update a line")},
        {"line qty 0", [] { E::prepareUpdateLine(std::nullopt, 31, 0.0, QString()); }, "line.qty_invalid",
         QStringLiteral("qty must be greater than zero")},
        {"line qty NaN", [] { E::prepareUpdateLine(std::nullopt, 31, kEngineNaN, QStringLiteral("4")); }, "line.qty_invalid",
         QStringLiteral("qty must be greater than zero")},
        {"line qty infinite", [] { E::prepareUpdateLine(std::nullopt, 31, kEngineInf, QStringLiteral("4")); }, "line.qty_invalid",
         QStringLiteral("qty must be greater than zero")},
        {"line id 0", [] { E::prepareUpdateLine(QStringLiteral("x"), 0, std::nullopt, QStringLiteral("4")); },
         "line.id_invalid", QStringLiteral("Invalid order line id")},
        // voids
        {"void unknown line", [] { E::prepareVoidLine(engineTwoLines(), 99, std::nullopt, QStringLiteral("4"), 1); },
         "line.not_found", QStringLiteral("Order line 99 was not found")},
        {"void without order", [] { E::prepareVoidLine(PosTableOrderEntity(), 31, std::nullopt, QStringLiteral("4"), 1); },
         "line.not_found", QStringLiteral("Order line 31 was not found")},
        {"void qty 0", [] { E::prepareVoidLine(engineTwoLines(), 32, std::nullopt, QStringLiteral("4"), 0); }, "line.qty_invalid",
         QStringLiteral("void qty must be greater than zero")},
        {"void qty NaN", [] { E::prepareVoidLine(engineTwoLines(), 32, std::nullopt, QStringLiteral("4"), kEngineNaN); },
         "line.qty_invalid", QStringLiteral("void qty must be greater than zero")},
        {"void 2.001 of 2", [] { E::prepareVoidLine(engineTwoLines(), 31, QStringLiteral("spilt"), QStringLiteral("4"), 2.001); },
         "void.qty_exceeds_line", QStringLiteral("Void quantity cannot exceed line quantity (2.0)")},
        {"void dispatched, one letter", [] { E::prepareVoidLine(engineTwoLines(), 31, QStringLiteral(" x "), QStringLiteral("4"), 1); },
         "void.reason_required", QStringLiteral("Void reason is required for kitchen-dispatched items")},
        {"void dispatched, no reason", [] { E::prepareVoidLine(engineTwoLines(), 31, std::nullopt, QStringLiteral("4"), 1); },
         "void.reason_required", QStringLiteral("Void reason is required for kitchen-dispatched items")},
        {"void dispatched, blanks", [] { E::prepareVoidLine(engineTwoLines(), 31, QStringLiteral("   "), QStringLiteral("4"), 1); },
         "void.reason_empty", QStringLiteral("Void reason cannot be empty")},
        {"void not dispatched, blanks", [] { E::prepareVoidLine(engineTwoLines(), 32, QStringLiteral(" "), QStringLiteral("4"), 1); },
         "void.reason_empty", QStringLiteral("Void reason cannot be empty")},
        // discounts
        {"discount NaN", [] { E::prepareApplyDiscount(std::nullopt, engineTwoLines(), QStringLiteral("4"), kEngineNaN); },
         "discount.value_invalid", QStringLiteral("Discount value must be a number")},
        {"discount infinite fixed", [] { E::prepareApplyDiscount(QStringLiteral("fixed"), engineTwoLines(), QStringLiteral("4"), kEngineInf); },
         "discount.value_invalid", QStringLiteral("Discount value must be a number")},
        {"discount on an order without lines", [] { E::prepareApplyDiscount(std::nullopt, engineOrder(R"({"id":9})"), QStringLiteral("4"), 10); },
         "order.empty", QStringLiteral("Order must have at least one active line")},
        {"discount percent 100.5", [] { E::prepareApplyDiscount(QStringLiteral("percent"), engineTwoLines(), QStringLiteral("4"), 100.5); },
         "discount.percent_max", QStringLiteral("Percent discount cannot exceed 100")},
        {"discount without order id", [] { E::prepareApplyDiscount(std::nullopt, engineOrder(R"({"items":[{}]})"), QStringLiteral("4"), 5); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        {"discount removed without order", [] { E::prepareApplyDiscount(std::nullopt, PosTableOrderEntity(), QStringLiteral("4"), 0); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        // free items
        {"hospitality without order id", [] { E::prepareTableHospitality(true, std::nullopt, QStringLiteral("4")); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        {"hospitality order id 0", [] { E::prepareTableHospitality(true, 0, QStringLiteral("4")); }, "order.id_required",
         QStringLiteral("A valid order id is required")},
        {"line hospitality line -1", [] { E::prepareLineHospitality(true, -1, QStringLiteral("4")); }, "line.id_invalid",
         QStringLiteral("Invalid order line id")},
        // transfers
        {"transfer 5 to blank-led 5", [] { E::prepareTransferLines(QStringLiteral("5"), {31}, engineTwoLines(), QStringLiteral(" 5")); },
         "transfer.same_table", QStringLiteral("Cannot transfer lines to the same table")},
        {"transfer from no key", [] { E::prepareTransferLines(QString(), {31}, engineTwoLines(), QString()); }, "table.key_required",
         kEngineKeyRequired},
        {"transfer no lines", [] { E::prepareTransferLines(QStringLiteral("5"), {}, engineTwoLines(), QStringLiteral("6")); },
         "transfer.no_lines", QStringLiteral("Select at least one line to transfer")},
        {"transfer line 0", [] { E::prepareTransferLines(QStringLiteral("5"), {31, 0}, engineTwoLines(), QStringLiteral("6")); },
         "line.id_invalid", QStringLiteral("Invalid order line id")},
        {"transfer from empty order", [] { E::prepareTransferLines(QStringLiteral("5"), {31}, engineOrder(R"({"id":9,"items":[]})"), QStringLiteral("6")); },
         "order.empty", QStringLiteral("Order must have at least one active line")},
        {"transfer too many", [] { E::prepareTransferLines(QStringLiteral("5"), {31, 32, 33}, engineTwoLines(), QStringLiteral("6")); },
         "transfer.too_many_lines", QStringLiteral("Selected lines exceed active order lines")},
        {"transfer order id 0", [] { E::prepareTransferLines(QStringLiteral("5"), {31}, engineOrder(R"({"id":0,"items":[{}]})"), QStringLiteral("6")); },
         "order.id_invalid", QStringLiteral("Invalid order id")},
        // dispatch, release, guests, notes
        {"dispatch empty order", [] { E::prepareDispatchTable(engineOrder(R"({"id":9,"items":[]})"), QStringLiteral("4")); },
         "order.empty", QStringLiteral("Order must have at least one active line")},
        {"dispatch order id 1e300", [] { E::prepareDispatchTable(engineOrder(R"({"id":1e300,"items":[{}]})"), QStringLiteral("4")); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        {"release blank reason", [] { E::prepareReleaseTable(9, QStringLiteral("  "), QStringLiteral("4")); },
         "table.release_reason_required", QStringLiteral("Release reason is required")},
        {"release order id 0", [] { E::prepareReleaseTable(0, QStringLiteral("left"), QStringLiteral("4")); },
         "order.id_invalid", QStringLiteral("Invalid order id")},
        {"guests 0", [] { E::prepareUpdateGuestCount(0, std::nullopt, QStringLiteral("4")); }, "order.guest_count_range",
         QStringLiteral("Guest count must be between 1 and 99")},
        {"guests 100", [] { E::prepareUpdateGuestCount(100, std::nullopt, QStringLiteral("4")); }, "order.guest_count_range",
         QStringLiteral("Guest count must be between 1 and 99")},
        {"guests order id -1", [] { E::prepareUpdateGuestCount(2, -1, QStringLiteral("4")); }, "order.id_invalid",
         QStringLiteral("Invalid order id")},
        {"note of 501 before the empty key", [] { E::prepareSaveTableNotes(QString(501, QLatin1Char('n')), std::nullopt, QString()); },
         "table.notes_too_long", QStringLiteral("Table note must be at most 500 characters")},
        {"notes order id 0", [] { E::prepareSaveTableNotes(QString(), 0, QStringLiteral("4")); }, "order.id_invalid",
         QStringLiteral("Invalid order id")},
        // settlements
        {"engineSettle empty order", [] { engineSettle(QStringLiteral("cash"), std::nullopt, std::nullopt, {}, {}, {}, {}, engineOrder(R"({"id":9,"items":[]})")); },
         "order.empty", QStringLiteral("Order must have at least one active line")},
        {"engineSettle no order id", [] { engineSettle(QStringLiteral("cash"), std::nullopt, std::nullopt, {}, {}, {}, {}, engineOrder(R"({"items":[{}]})")); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        {"engineSettle blank id", [] { engineSettle(QStringLiteral("cash"), std::nullopt, std::nullopt, {}, {}, {}, {}, engineTwoLines(), QStringLiteral(" ")); },
         "settlement.id_required", QStringLiteral("Settlement id is required")},
        {"engineSettle blank language", [] { engineSettle(QStringLiteral("cash"), std::nullopt, std::nullopt, {}, {}, {}, {}, engineTwoLines(), QStringLiteral("s"), QString()); },
         "settlement.receipt_lang_required", QStringLiteral("Receipt language is required")},
        {"engineSettle by card", [] { engineSettle(QStringLiteral("card"), std::nullopt, std::nullopt); }, "settlement.type_invalid",
         QStringLiteral("Settlement type must be cash or debt")},
        {"engineSettle debt without account", [] { engineSettle(QStringLiteral("debt"), std::nullopt, std::nullopt); },
         "settlement.debt_account_required", QStringLiteral("Debt account is required for debt settlement")},
        {"engineSettle debt account 0", [] { engineSettle(QStringLiteral(" Debt "), 0, std::nullopt); }, "settlement.debt_account_required",
         QStringLiteral("Debt account is required for debt settlement")},
        {"engineSettle in dollars by name", [] { engineSettle(QStringLiteral("cash"), std::nullopt, QStringLiteral(" dollar ")); },
         "settlement.currency_invalid", QStringLiteral("Unsupported settlement currency: dollar")},
        {"engineSettle paid IQD negative", [] { engineSettle(QStringLiteral("cash"), std::nullopt, QStringLiteral("both"), -1.0); },
         "settlement.amount_negative", QStringLiteral("paid IQD cannot be negative")},
        {"engineSettle paid USD NaN", [] { engineSettle(QStringLiteral("cash"), std::nullopt, QStringLiteral("both"), 1.0, kEngineNaN); },
         "settlement.amount_negative", QStringLiteral("paid USD cannot be negative")},
        {"engineSettle paid EUR negative", [] { engineSettle(QStringLiteral("cash"), std::nullopt, QStringLiteral("both_eur"), 1.0, {}, -0.01); },
         "settlement.amount_negative", QStringLiteral("paid EUR cannot be negative")},
        {"engineSettle received infinite", [] { engineSettle(QStringLiteral("cash"), std::nullopt, std::nullopt, {}, {}, {}, kEngineInf); },
         "settlement.amount_negative", QStringLiteral("received IQD cannot be negative")},
        // receipts
        {"receipt order id 0", [] { E::prepareReceiptQuery(std::nullopt, 0, std::nullopt, std::nullopt); },
         "order.id_required", QStringLiteral("A valid order id is required")},
        {"receipt no lines", [] { E::prepareReceiptQuery(QList<qint64>{}, 9, std::nullopt, std::nullopt); },
         "receipt.no_lines", QStringLiteral("Select at least one line to print")},
        {"receipt line 0", [] { E::prepareReceiptQuery(QList<qint64>{31, 0}, 9, std::nullopt, std::nullopt); },
         "line.id_invalid", QStringLiteral("Invalid order line id")},
        // print configuration
        {"print config no stations", [] { E::preparePrintConfigUpdate({}, Json::object(), {}, {}); },
         "print_config.stations_required", QStringLiteral("At least one print station is required")},
        {"print config blank key", [] { E::preparePrintConfigUpdate({}, Json::object(), {}, engineItems(R"([{"key":"k"},{"key":" "}])")); },
         "print_config.station_key_required", QStringLiteral("Print station key is required at index 1")},
        {"print config station not an object", [] { E::preparePrintConfigUpdate({}, Json::object(), {}, engineItems(R"(["kitchen"])")); },
         "print_config.station_key_required", QStringLiteral("Print station key is required at index 0")},
        {"print config duplicate", [] { E::preparePrintConfigUpdate({}, Json::object(), {}, engineItems(R"([{"key":"kitchen"},{"key":"kitchen "}])")); },
         "print_config.station_key_duplicate", QStringLiteral("Duplicate print station key: kitchen")},
        {"print config number and text keys", [] { E::preparePrintConfigUpdate({}, Json::object(), {}, engineItems(R"([{"key":5},{"key":"5"}])")); },
         "print_config.station_key_duplicate", QStringLiteral("Duplicate print station key: 5")},
    };
    return all;
}

} // namespace

class TestTableOrderEngine : public QObject
{
    Q_OBJECT

private slots:
    void refusesWithCodeAndLabel_data() { addRefusalRows(tableEngineRefusals()); }
    void refusesWithCodeAndLabel()
    {
        QFETCH(int, index);
        checkRefusal(tableEngineRefusals().at(index));
    }

    void tableKeyIsTrimmedTextNotNumber()
    {
        // A key is checked as a number but kept as text: outer blanks go, leading zeros stay, so
        // 007 and 7 are different keys. The refusal list draws the other edge: 000 is refused for
        // its zero value, and +12, 1e3 and Arabic digits are refused although some number parsers
        // would take them.
        QCOMPARE(E::requireTableKey(QStringLiteral(" 12 ")), QStringLiteral("12"));
        QCOMPARE(E::requireTableKey(QStringLiteral("007")), QStringLiteral("007"));
    }

    void additionsKeepOnlyItemQtyAndVariant()
    {
        // The first item carries notes and price that must not be sent on, the second has each
        // field that is kept, and the third has nulls. A missing or null qty becomes 1.0, a null
        // variant_id is left out, and the whole doubles 5.0 and 3.0 become integers. A qty given
        // as 0 or as text is refused and does not fall back to 1.
        const TableAddItemsCommand c = E::prepareAddItems(
            engineItems(R"([{"item_id":5.0,"notes":"no salt","price":100},{"item_id":7,"qty":2.5,"variant_id":3.0},
                      {"item_id":8,"qty":null,"variant_id":null}])"),
            12, QStringLiteral(" 4 "));
        QCOMPARE(c.tableKey, QStringLiteral("4"));
        QCOMPARE(engineItemsText(c.items), QStringLiteral(R"([{"item_id":5,"qty":1.0},{"item_id":7,"qty":2.5,"variant_id":3},)"
                                               R"({"item_id":8,"qty":1.0}])"));
        QCOMPARE(c.orderId, std::optional<qint64>(12));
    }

    void lineEditTrimsNotesAndKeepsQty()
    {
        // Notes and qty are each optional, but at least one has to be given. Fractions such as 1.5
        // are allowed, while 0, NaN and infinity are refused.
        const TableUpdateLineCommand c = E::prepareUpdateLine(QStringLiteral("  no salt "), 31, 1.5, QStringLiteral("4"));
        QCOMPARE(c.notes, std::optional<QString>(QStringLiteral("no salt")));
        QCOMPARE(c.qty, std::optional<double>(1.5));
        // An empty note is a note: it clears the line's note.
        QCOMPARE(E::prepareUpdateLine(QStringLiteral("  "), 31, std::nullopt, QStringLiteral("4")).notes,
                 std::optional<QString>(QString()));
    }

    void voidWithinToleranceAndReasons_data()
    {
        QTest::addColumn<qint64>("line");
        QTest::addColumn<double>("qty");
        QTest::addColumn<std::optional<QString>>("reason");
        QTest::addColumn<QString>("sent");
        QTest::newRow("2.00005 of 2") << qint64(31) << 2.00005 << std::optional<QString>(QStringLiteral(" spilt ")) << "spilt";
        QTest::newRow("not sent, no reason") << qint64(32) << 1.0 << std::optional<QString>() << "";
        QTest::newRow("not sent, a reason") << qint64(32) << 0.5 << std::optional<QString>(QStringLiteral("ok")) << "ok";
    }
    void voidWithinToleranceAndReasons()
    {
        QFETCH(qint64, line);
        QFETCH(double, qty);
        QFETCH(std::optional<QString>, reason);
        QFETCH(QString, sent);
        const TableVoidLineCommand c = E::prepareVoidLine(engineTwoLines(), line, reason, QStringLiteral("4"), qty);
        QCOMPARE(c.lineId, line);
        QCOMPARE(c.qty, qty);
        QCOMPARE(c.reason, sent);
    }

    void voidFindsLineWhoseIdIsText()
    {
        // Both id and qty of the stored line are text here. The line is found only if "31" matches
        // 31, and voiding 3 passes only if "3" is read as 3. New items are held to a stricter
        // rule: prepareAddItems refuses item_id "5" and qty "2".
        const TableVoidLineCommand c =
            E::prepareVoidLine(engineOrder(R"({"id":9,"items":[{"id":"31","qty":"3"}]})"), 31, std::nullopt, QStringLiteral("4"), 3);
        QCOMPARE(c.qty, 3.0);
    }

    // Covers three steps: a value of 0 or below means removal and clears the type, the type is
    // trimmed and lower-cased, and a type other than fixed, or none, is taken as percent.
    void discountNormalised_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sentType");
        QTest::addColumn<double>("sentValue");
        QTest::newRow("fixed 0 removes") << std::optional<QString>(QStringLiteral("fixed")) << 0.0 << "" << 0.0;
        QTest::newRow("negative removes") << std::optional<QString>(QStringLiteral("fixed")) << -50.0 << "" << 0.0;
        QTest::newRow("FIXED with a blank") << std::optional<QString>(QStringLiteral("FIXED ")) << 5000.0 << "fixed" << 5000.0;
        // The unknown word is neither passed on nor refused: amount with 5 becomes 5 percent, not
        // a fixed 5, so a caller that misspells fixed gets a percentage.
        QTest::newRow("other word is percent") << std::optional<QString>(QStringLiteral("amount")) << 5.0 << "percent" << 5.0;
        QTest::newRow("no type is percent") << std::optional<QString>() << 10.0 << "percent" << 10.0;
        // 100 is the highest percentage taken; 100.5 is refused. The limit belongs to percent
        // alone, so fixed 250 passes in the next row.
        QTest::newRow("percent 100") << std::optional<QString>(QStringLiteral("percent")) << 100.0 << "percent" << 100.0;
        QTest::newRow("fixed above 100") << std::optional<QString>(QStringLiteral("fixed")) << 250.0 << "fixed" << 250.0;
    }
    void discountNormalised()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(double, value);
        QFETCH(QString, sentType);
        QFETCH(double, sentValue);
        const TableApplyDiscountCommand c = E::prepareApplyDiscount(type, engineTwoLines(), QStringLiteral("4"), value);
        QCOMPARE(c.discountType, sentType);
        QCOMPARE(c.value, sentValue);
        QCOMPARE(c.orderId, qint64(9));
    }

    void removingADiscountNeedsNoLines()
    {
        // The value 0 skips the check for active lines, which a discount of 10 on an order without
        // lines does not pass. The order id is still needed: removing a discount from an empty
        // entity is refused as order.id_required.
        const TableApplyDiscountCommand c =
            E::prepareApplyDiscount(QStringLiteral("fixed"), engineOrder(R"({"id":9,"items":[]})"), QStringLiteral("4"), 0);
        QCOMPARE(c.discountType, QString());
        QCOMPARE(c.value, 0.0);
    }

    void transferComparesKeysAsText()
    {
        // After trimming, the keys are 5 and 05. They differ as text, so the transfer goes ahead
        // though both read as the number five; 5 to a blank-led 5 is refused as the same table.
        // Two lines out of two are allowed, so a whole order can be moved.
        const TableTransferLinesCommand c = E::prepareTransferLines(QStringLiteral(" 5"), {31, 32}, engineTwoLines(), QStringLiteral("05 "));
        QCOMPARE(c.fromTable, QStringLiteral("5"));
        QCOMPARE(c.toTable, QStringLiteral("05"));
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(c.lineIds, (QList<qint64>{31, 32}));
        QCOMPARE(c.orderId, std::optional<qint64>(9));
    }

    void guestCountBoundsAndNotes()
    {
        // Both ends are included: 1 and 99 pass, 0 and 100 are refused.
        QCOMPARE(E::prepareUpdateGuestCount(1, std::nullopt, QStringLiteral("4")).guestCount, std::optional<qint64>(1));
        const TableUpdateGuestCountCommand c = E::prepareUpdateGuestCount(99, 9, QStringLiteral("4"));
        QCOMPARE(c.guestCount, std::optional<qint64>(99));
        // Guest count and note travel in one command type, and the part not asked for stays unset
        // instead of becoming 0 or empty text. An unset note and an empty one are different: the
        // last check here expects empty text for a blank note.
        QCOMPARE(c.notes, std::nullopt);
        // The text is 503 characters, 500 once trimmed, so the limit must be applied after
        // trimming. The Arabic letter takes two bytes in UTF-8; a limit counted in bytes would see
        // 1000 and refuse it.
        const QString note500 = QStringLiteral("  ") + QString(500, QChar(0x0646)) + QStringLiteral(" ");
        const TableUpdateGuestCountCommand n = E::prepareSaveTableNotes(note500, std::nullopt, QStringLiteral("4"));
        QCOMPARE(n.notes->size(), 500);
        QCOMPARE(n.guestCount, std::nullopt);
        QCOMPARE(E::prepareSaveTableNotes(QStringLiteral("   "), std::nullopt, QStringLiteral("4")).notes,
                 std::optional<QString>(QString()));
    }

    void releaseTrimsReason()
    {
        // Without an order id the release is still accepted and the id stays unset, but a given 0
        // is refused. The reason is required, and blanks count as none.
        const TableReleaseCommand c = E::prepareReleaseTable(std::nullopt, QStringLiteral(" guest left "), QStringLiteral("4"));
        QCOMPARE(c.reason, QStringLiteral("guest left"));
        QCOMPARE(c.orderId, std::nullopt);
    }

    void settlementNormalised()
    {
        // Each text argument carries outer blanks, and all of them must be trimmed. Language and
        // type are also lower-cased: EN becomes en and Debt becomes debt. The order id 9 comes
        // from the entity. No amounts are given, which a debt settlement does not need.
        const TableSettleCommand debt = E::prepareSettleTable(4, QStringLiteral("  on the tab "), engineTwoLines(), std::nullopt,
                                                              std::nullopt, std::nullopt, QStringLiteral(" EN "), std::nullopt,
                                                              QStringLiteral(" nonsense "), QStringLiteral(" s-9 "),
                                                              QStringLiteral(" Debt "), QStringLiteral(" 4 "));
        QCOMPARE(debt.tableKey, QStringLiteral("4"));
        QCOMPARE(debt.orderId, qint64(9));
        QCOMPARE(debt.notes, QStringLiteral("on the tab"));
        QCOMPARE(debt.settlementType, QStringLiteral("debt"));
        QCOMPARE(debt.debtAccountId, qint64(4));
        // A debt settlement's currency is not checked, only trimmed.
        QCOMPARE(debt.settleCurrency, std::optional<QString>(QStringLiteral("nonsense")));
        QCOMPARE(debt.receiptLang, QStringLiteral("en"));
        QCOMPARE(debt.settlementId, QStringLiteral("s-9"));

        // Dinars, dollars and the received amount have distinct values, so a mix-up among these
        // optional doubles would show below. Amounts pass through unchanged, and the euro amount
        // left out stays unset, not 0. In the refusal list negative, NaN and infinite amounts
        // share the code settlement.amount_negative.
        const TableSettleCommand cash = E::prepareSettleTable(std::nullopt, QString(), engineTwoLines(), std::nullopt, 10000.0, 20.0,
                                                              QStringLiteral("ar"), 12000.0, QStringLiteral(" both "),
                                                              QStringLiteral("s-1"), QStringLiteral("CASH"), QStringLiteral("4"));
        QCOMPARE(cash.settlementType, QStringLiteral("cash"));
        // 0 stands for no debt account. It cannot be mistaken for a real one, because a debt
        // settlement with account 0 is refused.
        QCOMPARE(cash.debtAccountId, qint64(0));
        QCOMPARE(cash.settleCurrency, std::optional<QString>(QStringLiteral("both")));
        QCOMPARE(cash.paidIqd, std::optional<double>(10000.0));
        QCOMPARE(cash.paidUsd, std::optional<double>(20.0));
        QCOMPARE(cash.paidEur, std::nullopt);
        QCOMPARE(cash.receivedIqd, std::optional<double>(12000.0));
    }

    void settlementCurrencies_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("allowed");
        // Three kinds pass: a three-letter code in either case, the exact words both and both_eur,
        // and the prefix both: in either case followed by some text, even a single x. Outer blanks
        // are ignored.
        for (const char *ok : {"IQD", "usd", "GBP", "both", "both_eur", "both:x", "BOTH:EUR", " EUR "})
            QTest::newRow(ok) << QString::fromLatin1(ok) << true;
        // Both and BOTH_EUR fail because the plain words are case-sensitive, unlike the prefix
        // both:, which in turn needs something after it. us1 has the right length but holds a
        // digit. The texts are read as UTF-8 so that €€€ is three characters and tests the letter
        // rule; as Latin-1 it would be nine and fail on length alone.
        for (const char *no : {"Both", "BOTH_EUR", "dollar", "both:", "us1", "eu", "€€€", "both_usd"})
            QTest::newRow(no) << QString::fromUtf8(no) << false;
    }
    void settlementCurrencies()
    {
        QFETCH(QString, currency);
        QFETCH(bool, allowed);
        QCOMPARE(E::isAllowedSettlementCurrency(currency), allowed);
    }

    void receiptQueryKeepsEmptyTexts()
    {
        // A missing line list stays unset, while an empty list is refused as receipt.no_lines, so
        // the two must not be merged. A blank language becomes empty text, and the currency that
        // was not given stays unset.
        const TableReceiptQuery whole = E::prepareReceiptQuery(std::nullopt, 9, QStringLiteral("  "), std::nullopt);
        QCOMPARE(whole.lineIds, std::nullopt);
        QCOMPARE(whole.receiptLang, std::optional<QString>(QString()));
        QCOMPARE(whole.settleCurrency, std::nullopt);
        const TableReceiptQuery part = E::prepareReceiptQuery(QList<qint64>{31}, 9, QStringLiteral(" en"), QStringLiteral("USD "));
        QCOMPARE(part.lineIds, std::optional<QList<qint64>>(QList<qint64>{31}));
        QCOMPARE(part.receiptLang, std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(part.settleCurrency, std::optional<QString>(QStringLiteral("USD")));
    }

    void printConfigKeysAreCaseSensitiveAndCopiedUnchanged()
    {
        // Once trimmed, the two keys differ only in case, and both are accepted. Trimming serves
        // the checks alone: the station is sent with its trailing blank, as the first comparison
        // below shows. The refusal list has the other side: the same word with and without a blank
        // is a duplicate, and so is the number 5 next to the text 5.
        const QList<Json> stations = engineItems(R"([{"key":"kitchen ","printer":"P1"},{"key":"Kitchen"}])");
        const Json layout = Json::parse(R"({"paper_mm":58})");
        const TablePrintConfigUpdateCommand c =
            E::preparePrintConfigUpdate(engineItems(R"([{"id":1}])"), layout, engineItems(R"([{"id":2}])"), stations);
        QCOMPARE(engineItemsText(c.stations), engineItemsText(stations));
        QCOMPARE(engineItemsText(c.categories), QStringLiteral(R"([{"id":1}])"));
        QCOMPARE(engineItemsText(c.items), QStringLiteral(R"([{"id":2}])"));
        QCOMPARE(c.generalReportLayout, layout);
    }

    void orderView_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<qint64>("version");
        // An id of 12.0 is whole and reads as 12. All three entries count, whatever their type,
        // and version 7.9 is cut to 7.
        QTest::newRow("numbers") << R"({"id":12.0,"items":[1,{},null],"state_version":7.9})" << std::optional<qint64>(12)
                                 << qint64(3) << qint64(7);
        // Text is read as an id once its blank is dropped. A null state_version gives way to
        // revision, and a missing items array counts as no lines.
        QTest::newRow("id as text, revision") << R"({"id":" 12","state_version":null,"revision":3})"
                                              << std::optional<qint64>(12) << qint64(0) << qint64(3);
        // 1e300 is a number but beyond 64 bits, so the order gets no id instead of an overflowed
        // one.
        QTest::newRow("id beyond 64 bits") << R"({"id":1e300,"items":{}})" << std::optional<qint64>() << qint64(0) << qint64(0);
        // Text serves as an id only when it reads as a number. A state_version given as text does
        // not count: "5" yields 0, with no revision or updated_at to fall back on.
        QTest::newRow("id word") << R"({"id":"twelve","state_version":"5"})" << std::optional<qint64>() << qint64(0) << qint64(0);
    }
    void orderView()
    {
        QFETCH(QString, order);
        QFETCH(std::optional<qint64>, id);
        QFETCH(qint64, lines);
        QFETCH(qint64, version);
        const TableOrderView view = E::viewFromOrderMap(Json::parse(order.toStdString()));
        QCOMPARE(view.orderId, id);
        QCOMPARE(view.activeLineCount, lines);
        QCOMPARE(view.stateVersion, version);
        const TableOrderView fromEntity = E::viewFromEntity(engineOrder(order.toUtf8().constData()));
        QCOMPARE(fromEntity.orderId, id);
        QCOMPARE(fromEntity.activeLineCount, lines);
    }

    // Order 12.7 is not order 12: by the one rule of ids it names none (and such an order does not
    // read as an entity at all).
    void anOrderIdThatIsNotWholeNamesNone()
    {
        QCOMPARE(E::viewFromOrderMap(Json::parse(R"({"id":12.7})")).orderId, std::nullopt);
    }

    void stateVersionFromUpdatedAtIsStable()
    {
        // Neither order has a state_version or a revision, so the version has to come from
        // updated_at. The two times lie one second apart and must give different versions.
        const Json a = Json::parse(R"({"updated_at":"2026-12-01T10:00:00Z"})");
        const Json b = Json::parse(R"({"updated_at":"2026-12-01T10:00:01Z"})");
        const qint64 va = E::stateVersionFromOrderMap(a);
        QCOMPARE(E::stateVersionFromOrderMap(a), va);
        QVERIFY(va != E::stateVersionFromOrderMap(b));
        // The version derived from the text lies between 0 and 1073741823, so it is not negative
        // and fits 32 bits.
        QVERIFY(va >= 0 && va < (qint64(1) << 30));
        QCOMPARE(E::stateVersionFromOrderMap(Json::object()), qint64(0));
        QCOMPARE(E::viewFromEntity(PosTableOrderEntity()).stateVersion, qint64(0));
        QCOMPARE(E::viewFromEntity(PosTableOrderEntity()).orderId, std::nullopt);
    }

    void exchangeRates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<std::optional<double>>("rate");
        // The entry matches usd despite its blanks, but a rate of 0 is not usable, so the lookup
        // goes on to pos_usd_rate and gives 1450. Returning 0 would make each dollar worth
        // nothing.
        const char *withZeroEntry = R"({"exchange_currencies":[{"code":" usd ","rate":0}],"pos_usd_rate":1450})";
        QTest::newRow("usd entry 0 falls back") << "usd" << withZeroEntry << std::optional<double>(1450);
        // The first entry matches but its -1 is passed over, and the second, whose code differs in
        // case, supplies 40. A bad entry does not end the search.
        QTest::newRow("later entry wins") << "TRY" << R"({"exchange_currencies":[{"code":"TRY","rate":-1},{"code":"try","rate":40}]})"
                                          << std::optional<double>(40);
        QTest::newRow("euro key") << " eur " << R"({"pos_usd_rate":1310,"pos_eur_rate":1420.5})" << std::optional<double>(1420.5);
        QTest::newRow("rate as text") << "EUR" << R"({"pos_eur_rate":"1420"})" << std::optional<double>();
        // The dollar rate is not borrowed for pounds: the result is unset, not 1310.
        QTest::newRow("no fallback for GBP") << "GBP" << R"({"pos_usd_rate":1310})" << std::optional<double>();
        QTest::newRow("no settings") << "USD" << "null" << std::optional<double>();
    }
    void exchangeRates()
    {
        QFETCH(QString, code);
        QFETCH(QString, settings);
        QFETCH(std::optional<double>, rate);
        QCOMPARE(E::exchangeRateFromSettings(code, Json::parse(settings.toStdString())), rate);
    }

    void positiveRatesOnlyFinite()
    {
        // A rate has to be a finite number above zero, so a caller that gets a value can multiply
        // or divide by it. Json built from infinity or NaN still counts as a number, so a check of
        // the type alone would let both in.
        QCOMPARE(E::positiveExchangeRate(Json(1450)), std::optional<double>(1450));
        QCOMPARE(E::positiveExchangeRate(Json(0)), std::nullopt);
        QCOMPARE(E::positiveExchangeRate(Json("1450")), std::nullopt);
        QCOMPARE(E::positiveExchangeRate(Json(kEngineInf)), std::nullopt);
        QCOMPARE(E::positiveExchangeRate(Json(kEngineNaN)), std::nullopt);
        QCOMPARE(E::settingsRateKey(QStringLiteral("eur")), QStringLiteral("pos_eur_rate"));
        // For TRY the key named is the dollar one. A key being named does not mean that
        // exchangeRateFromSettings reads it for each code: GBP gets no rate from pos_usd_rate in
        // exchangeRates.
        QCOMPARE(E::settingsRateKey(QStringLiteral("TRY")), QStringLiteral("pos_usd_rate"));
    }

    void symbols()
    {
        QCOMPARE(E::foreignSymbol(QStringLiteral("usd")), QStringLiteral("$"));
        QCOMPARE(E::foreignSymbol(QStringLiteral("EUR")), QStringLiteral("€"));
        QCOMPARE(E::foreignSymbol(QStringLiteral("gbp")), QStringLiteral("£"));
        QCOMPARE(E::foreignSymbol(QStringLiteral("try")), QStringLiteral("₺"));
        QCOMPARE(E::foreignSymbol(QStringLiteral("iqd")), QStringLiteral("د.ع"));
        QCOMPARE(E::foreignSymbol(QStringLiteral("chf")), QStringLiteral("CHF"));
    }

    void paymentResults()
    {
        // Paying 20000 of 25000 gives change 0, not -5000, and the received amount is still
        // reported as it was. The name ends in an underscore because short is a keyword.
        const CashTenderResult short_ = E::cashTenderResult(25000, 20000);
        QCOMPARE(short_.changeIqd, 0.0);
        QCOMPARE(short_.receivedIqd, 20000.0);
        // 30100 less 25000 is 5100, handed back as 5000. Together with 1200 becoming 1250 below,
        // this fits rounding to the nearest multiple of 250: 5100 lies 100 above 5000 and 150
        // below 5250.
        QCOMPARE(E::cashTenderResult(25000, 30100).changeIqd, 5000.0);

        // 20 dollars at 1310 is 26200, leaving 8800, due as 9000: with 10000 dinars that is 1200
        // over 35000, handed back as 1250 (the whole overpayment, not 10000 less the due).
        const DualCurrencyResult dual = E::dualCurrencyResult(20, 1310, 10000, 35000);
        QCOMPARE(dual.changeIqd, 1250.0);
        // The due is rounded up, not to the nearest step: 8800 is nearer to 8750 than to 9000, but
        // 8750 would leave 50 unpaid.
        QCOMPARE(dual.iqdDue, 9000.0);
        QCOMPARE(dual.foreignAmount, 20.0);
        QCOMPARE(dual.iqdReceived, 10000.0);
        QVERIFY(dual.iqdDue >= 35000 - 26200);
    }

    void paidSummary_data()
    {
        // The number picks an entry from the details list in paidSummary, so rows and list must
        // keep the same order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("debt without name") << 0 << QStringList{"order.settleDebtLine name=—"};
        QTest::newRow("debt") << 1 << QStringList{"order.settleDebtLine name=Ali"};
        // Dinar amounts stand in angle brackets because the test's formatter adds them; dollars
        // appear as 20.50, written with two decimals and without the formatter. The order of the
        // lines is part of the check: paid amounts, then received, then change.
        QTest::newRow("dinars and dollars")
            << 2
            << QStringList{"order.paidIqdLine amount=<10000> unit=IQD", "order.paidUsdLine amount=20.50",
                           "order.receivedIqdLine amount=<12000> unit=IQD", "order.changeIqdLine amount=<1500> unit=IQD"};
        // A change of 0 and a received amount that is unset give no lines.
        QTest::newRow("dinars and euros, no change")
            << 3 << QStringList{"order.paidIqdLine amount=<5000> unit=IQD", "order.paidEurLine amount=3.00"};
        QTest::newRow("cash dinars") << 4 << QStringList{"order.receivedIqdLine amount=<30000> unit=IQD",
                                                         "order.changeIqdLine amount=<5000> unit=IQD"};
    }
    void paidSummary()
    {
        QFETCH(int, which);
        QFETCH(QStringList, lines);
        // The dual-currency builder takes change first, then paid dinars, paid dollars and
        // received dinars; the cash builder takes change, then received. The numbers within each
        // call differ, so a swapped pair shows in the expected lines.
        const QList<TableSettlementDetails> details = {
            E::buildDebtSettlement(3, std::nullopt),
            E::buildDebtSettlement(3, QStringLiteral("Ali")),
            E::buildDualCurrencyUsdSettlement(QStringLiteral("both"), 1500, 10000, 20.5, 12000),
            TableSettlementDetails{.settlementType = QStringLiteral("cash"), .settleCurrency = QStringLiteral("both_eur"),
                                   .paidIqd = 5000.0, .paidEur = 3.0, .changeIqd = 0.0},
            E::buildIqdCashSettlement(QStringLiteral("IQD"), 5000, 30000),
        };
        const TableSettlementDetails &d = details.at(which);
        const PosAmountFormatter fmt = [](double amount) { return QStringLiteral("<%1>").arg(amount, 0, 'f', 0); };
        QStringList got;
        for (const SettlementSummaryLine &line : E::paidSummaryLines(d, QStringLiteral("IQD"), fmt)) {
            QString row = line.key;
            for (auto it = line.args.begin(); it != line.args.end(); ++it)
                row += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
            got << row;
        }
        QCOMPARE(got, lines);
    }

    void settlementBuilders()
    {
        const TableSettlementDetails usd = E::buildDualCurrencyUsdSettlement(QStringLiteral("both"), 250, 7000, 30, 7000);
        // The whole struct is compared, so a field not named here, such as paidEur, must still
        // have its default value. The named fields have to follow their order of declaration,
        // which C++ demands of such initialisers.
        QCOMPARE(usd, (TableSettlementDetails{.settlementType = QStringLiteral("cash"), .settleCurrency = QStringLiteral("both"),
                                              .paidIqd = 7000.0, .paidUsd = 30.0, .receivedIqd = 7000.0, .changeIqd = 250.0}));
        const TableSettlementDetails debt = E::buildDebtSettlement(2, QStringLiteral("Rafidain"));
        QCOMPARE(debt.settlementType, QStringLiteral("debt"));
        QCOMPARE(debt.debtAccountId, qint64(2));
        QCOMPARE(debt.settleCurrency, std::nullopt);
    }
};

POS_TEST(TestTableOrderEngine)
#include "test_table_order_engine.moc"
