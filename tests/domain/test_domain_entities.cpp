/*
 * Feeds JSON answers through the reading path, a response type's fromJson and then a domain
 * mapper's toEntity, and checks what the resulting entities report. Two attitudes are pinned down
 * side by side. Labels, flags, counts and lists are read tolerantly, with defaults for missing
 * values and stray elements skipped. Ids and order quantities are strict: a value that cannot be
 * held exactly throws PosJsonTypeError instead of turning into none or a neighbouring number,
 * though debt accounts drop just the entry concerned. The remaining tests cover cleaning of table
 * notes, the local marking of lines as sent to the kitchen, and the domain exception.
 */
#include "core/pos_json_type_error.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/extensions/table_order_notes_helper.h"
#include "domain/mappers/pos_response_domain.h"
#include "models/pos_orders_list_response.h"
#include "models/pos_table_claim_response.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

#include <limits>

using OptInt = std::optional<qint64>;

namespace {

Json parse(const QString &text)
{
    return Json::parse(text.toStdString());
}

// Runs both reading steps in one call, so a test sees an exception from either step the same way
// and does not depend on which of them makes a check.
PosMenuCatalogEntity menu(const QString &json)
{
    return PosMenuResponseDomain::toEntity(PosMenuResponse::fromJson(parse(json)));
}

PosTableOrderEntity tableOrder(const QString &json)
{
    return PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(parse(json)));
}

// Collects line ids in their order, which lets a test compare content and sequence at once. A line
// without an id shows up as -1 instead of vanishing from the list.
QList<qint64> lineIds(const PosTableOrderEntity &entity)
{
    QList<qint64> ids;
    for (const JsonSnapshot &line : entity.items())
        ids.append(line.reader().wholeNumber("id", -1));
    return ids;
}

} // namespace

// The slots share no fields, so each can be run alone or in any order. Tables for the row-driven
// ones come from the slot with the same name plus _data, even where other tests stand between the
// two.
class TestDomainEntities : public QObject
{
    Q_OBJECT

private slots:
    void menuModeFlags_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("restaurantPos");
        QTest::addColumn<bool>("requiresKitchen");
        QTest::addColumn<bool>("marketPos");
        // The text "true" counts as true, and so do 1 and "1" below. In each row marketPos is the
        // opposite of requiresKitchen, not of restaurantPos: here the answer is a restaurant and a
        // market at once because the kitchen step is off.
        QTest::newRow("restaurant_pos text true, kitchen false")
            << R"({"restaurant_pos":"true","requires_kitchen_before_settle":false})" << true << false << true;
        // With restaurant_pos absent, enabled barcode scanning is enough to turn off the
        // restaurant default that an empty answer gets.
        QTest::newRow("only barcode scanning 1") << R"({"barcode_scanning_enabled":1})" << false << false << true;
        QTest::newRow("no flags: a restaurant") << "{}" << true << true << false;
        QTest::newRow("kitchen flag \"1\" decides both") << R"({"requires_kitchen_before_settle":"1"})" << true << true
                                                        << false;
        // A key that is present with null differs from a missing key: null reads as false, while
        // "{}" above gives true.
        QTest::newRow("restaurant_pos null is present and false")
            << R"({"restaurant_pos":null,"barcode_scanning_enabled":false})" << false << false << true;
        QTest::newRow("yes is not a flag") << R"({"restaurant_pos":"yes"})" << false << false << true;
        // The two flags are read independently when both are present, so an answer can be no
        // restaurant and still need the kitchen step; marketPos then follows the kitchen flag and
        // is false.
        QTest::newRow("0 is not a flag") << R"({"restaurant_pos":0,"requires_kitchen_before_settle":1})" << false
                                         << true << false;
    }
    void menuModeFlags()
    {
        QFETCH(QString, answer);
        QFETCH(bool, restaurantPos);
        QFETCH(bool, requiresKitchen);
        QFETCH(bool, marketPos);
        const PosMenuCatalogEntity entity = menu(answer);
        QCOMPARE(entity.restaurantPos(), restaurantPos);
        QCOMPARE(entity.requiresKitchenBeforeSettle(), requiresKitchen);
        QCOMPARE(entity.marketPos(), marketPos);
    }

    void menuContent()
    {
        const PosMenuCatalogEntity entity = menu(QStringLiteral(
            R"({"categories":[{"id":1}],"items":[{"id":2},{"id":3}],"weight_selling_enabled":"1","item_note_presets":[" Spicy ","",3,null],"currency_symbol":"$"})"));
        QCOMPARE(entity.categories().size(), 1);
        QCOMPARE(entity.items().size(), 2);
        QVERIFY(entity.weightSellingEnabled());
        QVERIFY(!entity.barcodeScanningEnabled());
        // Four elements give two presets: " Spicy " is trimmed, the empty text and null are
        // dropped, and the number 3 becomes the text "3".
        QCOMPARE(entity.itemNotePresets(), (QStringList{QStringLiteral("Spicy"), QStringLiteral("3")}));
        QCOMPARE(entity.currencySymbol(), QStringLiteral("$"));
        QCOMPARE(menu(QStringLiteral(R"({"currency_symbol":null})")).currencySymbol(), QStringLiteral("د.ع"));
        QCOMPARE(menu(QStringLiteral("{}")).currencySymbol(), QStringLiteral("د.ع"));
        // A bare text is not taken as a list of one preset; a value that is not a list gives no
        // presets and does not throw.
        QVERIFY(menu(QStringLiteral(R"({"item_note_presets":"Spicy"})")).itemNotePresets().isEmpty());
    }

    void restaurantName_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        // A name that is present but blank stays blank after trimming. The fallback name is used
        // only when no name is given at all: a missing or null name, or a restaurant that is
        // missing or not an object.
        QTest::newRow("blank name") << R"({"restaurant":{"name":"  "}})" << "";
        QTest::newRow("restaurant not an object") << R"({"restaurant":"x"})" << "Velmora";
        QTest::newRow("no name") << R"({"restaurant":{}})" << "Velmora";
        QTest::newRow("null name") << R"({"restaurant":{"name":null}})" << "Velmora";
        QTest::newRow("trimmed") << R"({"restaurant":{"name":" Cafe Nour "}})" << "Cafe Nour";
        QTest::newRow("no restaurant") << "{}" << "Velmora";
    }
    void restaurantName()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        const auto session = PosLoginResponseDomain::toEntity(PosLoginResponse::fromJson(parse(answer)));
        QCOMPARE(session.restaurantName(), name);
    }

    void orderAction_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<OptInt>("tableId");
        // With both ids present delivery_table_id wins, so the result is 7 and not 4. The mode is
        // compared without regard to case, and TAKEAWAY maps to "delivery".
        QTest::newRow("TAKEAWAY is delivery") << R"({"accept_mode":"TAKEAWAY","delivery_table_id":7,"table_id":4})"
                                              << "delivery" << OptInt(7);
        // The mode is trimmed and lowercased. A null delivery_table_id counts as not given, so
        // table_id is used, and its text "4" reads as 4.
        QTest::newRow("Dine_In with blanks") << R"({"accept_mode":" Dine_In ","delivery_table_id":null,"table_id":"4"})"
                                             << "dine_in" << OptInt(4);
        QTest::newRow("nothing") << "{}" << "delivery" << OptInt();
    }
    void orderAction()
    {
        QFETCH(QString, answer);
        QFETCH(QString, mode);
        QFETCH(OptInt, tableId);
        const auto entity = PosOrderActionResponseDomain::toEntity(PosOrderActionResponse::fromJson(parse(answer)));
        QCOMPARE(entity.acceptMode(), mode);
        QCOMPARE(entity.deliveryTableId(), tableId);
    }

    void acceptedOrder()
    {
        const auto entity = PosOrderActionResponseDomain::toEntity(
            PosOrderActionResponse::fromJson(parse(QStringLiteral(R"({"order":{"id":"9","status":"accepted","x":1}})"))));
        QCOMPARE(entity.acceptedOrder()->id(), OptInt(9));
        QCOMPARE(entity.acceptedOrder()->status(), QStringLiteral("accepted"));
        // The raw order travels with the summary, so a field that has no getter, like x, can still
        // be reached.
        QCOMPARE(entity.acceptedOrder()->order().at("x"), Json(1));
        // An order that is not an object gives no accepted order, without an exception; strictness
        // starts with the ids and quantities inside a real order.
        QVERIFY(!PosOrderActionResponseDomain::toEntity(PosOrderActionResponse::fromJson(parse(QStringLiteral(R"({"order":[1]})"))))
                     .acceptedOrder());
    }

    void orderSummaries()
    {
        // A JSON number with a zero fraction is a whole number, so 3.0 is order 3. Text is held to
        // a stricter rule: "12.0" is refused below although its value is whole.
        QCOMPARE(posOrderSummaryFromMap(parse(QStringLiteral(R"({"id":3.0})"))).id(), OptInt(3));
        // Order 3.7 is not order 3: it never shows as "#3".
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, posOrderSummaryFromMap(parse(QStringLiteral(R"({"id":3.7})"))));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, posOrderSummaryFromMap(parse(QStringLiteral(R"({"id":"12.0","status":null})"))));
        QCOMPARE(posOrderSummaryFromMap(parse(QStringLiteral(R"({"status":5})"))).status(), QStringLiteral("5"));

        // Of the four elements, 2 and null are skipped because they are not objects. The object
        // without an id is kept, with no id, so callers must be ready for a summary whose id is
        // empty.
        const auto history = PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(PosOrdersHistoryResponseDomain::toSnapshot(
            PosOrdersHistoryResponse::fromJson(parse(QStringLiteral(R"({"orders":[{"id":1},2,null,{"status":"new"}],"page":1})")))));
        QCOMPARE(history.orders().size(), 2);
        QCOMPARE(history.orders().at(0).id(), OptInt(1));
        QVERIFY(!history.orders().at(1).id());
        QCOMPARE(history.orders().at(1).status(), QStringLiteral("new"));
        QCOMPARE(history.snapshot().snapshot().at("page"), Json(1));
        // Built with parentheses on purpose of type: the value has to be a plain JSON text,
        // whereas braces can make a one-element list, which is the very case this check must
        // avoid.
        const Json notAList = Json("x");
        QVERIFY(posOrderSummariesFromRaw(&notAList).isEmpty());
        QVERIFY(posOrderSummariesFromRaw(nullptr).isEmpty());
    }

    void ordersPoll()
    {
        const auto poll = PosOrdersPollResponseDomain::toEntity(PosOrdersPollResponse::fromJson(
            parse(QStringLiteral(R"({"has_new":true,"pending_count":"7","latest":{"id":5,"status":"pending"},"kitchen_sig":" k1 "})"))));
        QVERIFY(poll.hasNew());
        QCOMPARE(poll.pendingCount(), qint64(7));
        QCOMPARE(poll.latestOrder()->id(), OptInt(5));
        QCOMPARE(poll.kitchenSig(), QStringLiteral("k1"));
        // Nothing in this junk answer throws. The text "true" is not a true has_new, unlike the
        // menu flags, and an unreadable pending_count falls to 0: it is only a count, and no order
        // is looked up by it.
        const auto junk = PosOrdersPollResponseDomain::toEntity(
            PosOrdersPollResponse::fromJson(parse(QStringLiteral(R"({"has_new":"true","pending_count":"seven","latest":"x"})"))));
        QVERIFY(!junk.hasNew());
        QCOMPARE(junk.pendingCount(), qint64(0));
        QVERIFY(!junk.latestOrder());
        QCOMPARE(junk.kitchenSig(), QString());
    }

    // An online order whose quantity or id no till can hold refuses the answer that brings it,
    // whichever reads it (the lists, the poll, an accept), so that no card meets it while it draws.
    // Its neighbours at the edge are read.
    void unholdableOnlineOrders_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("holdable");
        QTest::newRow("quantity 1e300") << R"({"id":5,"items":[{"id":1,"qty":1e300}]})" << false;
        // The largest unsigned 64-bit number. It can be parsed as an unsigned integer, yet it is
        // far beyond 2^53, up to which a double holds every whole number.
        QTest::newRow("quantity 2^64 - 1") << R"({"id":5,"items":[{"id":1,"qty":18446744073709551615}]})" << false;
        // Beyond 2^53 doubles are 2 apart, so this is the first one past the edge on the negative
        // side. The row "quantity 2^53" shows that 9007199254740992 itself is still accepted.
        QTest::newRow("quantity -(2^53 + 2)") << R"({"id":5,"items":[{"id":1,"qty":-9007199254740994}]})" << false;
        QTest::newRow("quantity text 1e300") << R"({"id":5,"items":[{"id":1,"qty":"1e300"}]})" << false;
        QTest::newRow("order id 2^64 - 1") << R"({"id":18446744073709551615,"items":[]})" << false;
        // Signed 64-bit integers end at about -9.22e18, so -1e19 falls below the range. The limit
        // has to be checked at both ends.
        QTest::newRow("order id -1e19") << R"({"id":-1e19})" << false;
        QTest::newRow("line id 1e19") << R"({"id":5,"items":[{"id":1e19,"qty":1}]})" << false;
        QTest::newRow("item id 2^64 - 1") << R"({"id":5,"items":[{"id":1,"item_id":18446744073709551615,"qty":1}]})" << false;
        QTest::newRow("floor table id 1e19") << R"({"id":5,"service_type":"dine_in","pos_floor_table_id":1e19})" << false;
        // The same ids and quantities as text.
        QTest::newRow("order id text 2^64") << R"({"id":"18446744073709551616","items":[]})" << false;
        QTest::newRow("line ids text beyond 64 bits")
            << R"({"id":5,"items":[{"id":"18446744073709551616","qty":1},{"id":"99999999999999999999","qty":1}]})" << false;
        QTest::newRow("item id text beyond 64 bits") << R"({"id":5,"items":[{"id":1,"item_id":"99999999999999999999","qty":1}]})" << false;
        QTest::newRow("floor table id text beyond 64 bits") << R"({"id":5,"pos_floor_table_id":"-99999999999999999999"})" << false;
        QTest::newRow("quantity text 1e400") << R"({"id":5,"items":[{"id":1,"qty":"1e400"}]})" << false;
        // Ids that are no integer text, and quantities that are no number, in any spelling.
        QTest::newRow("order id text 1e19") << R"({"id":"1e19","items":[]})" << false;
        // Id text must be integer text: "5.0" is refused whatever its value, while the number 3.0
        // is read as an id in orderSummaries.
        QTest::newRow("order id text 5.0") << R"({"id":"5.0","items":[]})" << false;
        QTest::newRow("order id a word") << R"({"id":"x","items":[]})" << false;
        QTest::newRow("line ids 1e19 and 2^64.0 as text")
            << R"({"id":5,"items":[{"id":"1e19","qty":1},{"id":"18446744073709551616.0","qty":1}]})" << false;
        QTest::newRow("floor table id text 1e19") << R"({"id":5,"pos_floor_table_id":"1e19"})" << false;
        // Empty text is refused as a quantity too. It does not count as missing, which would let a
        // line slip through with a made-up quantity.
        QTest::newRow("quantities that are no number")
            << R"({"id":5,"items":[{"id":1,"qty":"NaN"},{"id":2,"qty":"0x10"},{"id":4,"qty":""}]})" << false;
        QTest::newRow("quantity with a unit") << R"({"id":5,"items":[{"id":1,"qty":"12kg"}]})" << false;
        QTest::newRow("quantities in Arabic-Indic and Persian digits")
            << R"({"id":5,"items":[{"id":3,"qty":"٣"},{"id":4,"qty":"۱٫۵"}]})" << true;
        // Leading zeros and a plus sign are still integer text. The range check is on the value,
        // not on the number of characters.
        QTest::newRow("ids as integer text with zeros and a sign") << R"({"id":"007","items":[{"id":"+5","qty":1}]})" << true;
        QTest::newRow("quantity 2^53") << R"({"id":5,"items":[{"id":1,"qty":9007199254740992}]})" << true;
        QTest::newRow("numbers as text") << R"({"id":"5","total":"4500","pos_floor_table_id":"12","items":[{"id":"2","qty":" 3 "}]})" << true;
        // 2^63 - 1 is the largest signed 64-bit id and must be read both as a number and as text.
        // Converting it through a double would round it up to 2^63, out of range.
        QTest::newRow("ids at 2^63 - 1") << R"({"id":9223372036854775807,"items":[{"id":"9223372036854775807","qty":1}]})" << true;
    }
    void unholdableOnlineOrders()
    {
        QFETCH(QString, order);
        QFETCH(bool, holdable);
        const Json map = parse(order);
        // The three lambdas put the same order into the envelope of each path: under "latest", in
        // the "orders" list, and under "order". The order is parsed once outside them, so a row
        // with malformed JSON fails before any path is tried.
        const auto poll = [&] {
            return PosOrdersPollResponseDomain::toEntity(PosOrdersPollResponse::fromJson(Json{{"has_new", true}, {"latest", map}}));
        };
        const auto list = [&] {
            return PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(
                PosOrdersHistoryResponseDomain::toSnapshot(PosOrdersHistoryResponse::fromJson(Json{{"orders", Json::array({map})}})));
        };
        const auto accepted = [&] {
            return PosOrderActionResponseDomain::toEntity(PosOrderActionResponse::fromJson(Json{{"order", map}})).acceptedOrder();
        };
        // The row must be refused by all three paths. The return is needed because the checks
        // below call the same lambdas bare, and they would throw again.
        if (!holdable) {
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, poll());
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, list());
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, accepted());
            return;
        }
        // The order is checked but not rewritten: the raw map keeps its spelling, so an id sent as
        // "007" is still that text there, while id() gives the number.
        QCOMPARE(poll().latestOrder()->order(), map);
        QCOMPARE(list().orders().size(), 1);
        QCOMPARE(accepted()->id(), poll().latestOrder()->id());
    }

    // A table, floor or transfer id outside 64 bits, or in text that is no integer, would read as
    // none (two tables alike, a transfer to no table): the floor plan or the table's answer is
    // refused.
    void unholdableTableIds_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("floorPlan");
        QTest::addColumn<bool>("beyond64Bits"); // the same answer within 64 bits is read
        // One bad id is enough to refuse the whole plan, although the second table, with id 2,
        // could be read.
        QTest::newRow("table id") << R"({"floors":[{"id":1,"tables":[{"id":1e19},{"id":2}]}]})" << true << true;
        QTest::newRow("floor id") << R"({"floors":[{"id":18446744073709551615,"tables":[]}]})" << true << true;
        QTest::newRow("pending order id") << R"({"floors":[{"id":1,"tables":[{"id":2,"pending_order_id":-1e19}]}]})" << true << true;
        QTest::newRow("table of the order") << R"({"table_id":1e19,"order":{"id":7,"items":[]}})" << false << true;
        QTest::newRow("transfer target") << R"({"table_id":4,"to_table_id":18446744073709551615})" << false << true;
        // The answer's own table_id is fine; the bad id sits on a line of the destination order,
        // so orders nested in an answer must be checked as well.
        QTest::newRow("line moved over") << R"({"table_id":4,"to_order":{"id":8,"items":[{"id":1e19,"qty":1}]}})" << false << true;
        QTest::newRow("source order") << R"({"table_id":4,"from_order":{"id":-1e19,"items":[]}})" << false << true;
        QTest::newRow("item of a line") << R"({"table_id":4,"order":{"id":7,"items":[{"id":1,"item_id":1e19,"qty":1}]}})" << false << true;
        // The same ids as integer text.
        QTest::newRow("table id text") << R"({"floors":[{"id":1,"tables":[{"id":"18446744073709551615"},{"id":2}]}]})" << true << true;
        QTest::newRow("floor id text") << R"({"floors":[{"id":" 18446744073709551615 ","tables":[]}]})" << true << true;
        QTest::newRow("table of the order as text") << R"({"table_id":"18446744073709551615","order":{"id":7,"items":[]}})" << false << true;
        QTest::newRow("order id as text") << R"({"table_id":4,"order":{"id":"18446744073709551615","items":[]}})" << false << true;
        QTest::newRow("line ids as text")
            << R"({"table_id":4,"order":{"id":7,"items":[{"id":"18446744073709551615","qty":1},{"id":"18446744073709551615","qty":1}]}})"
            << false << true;
        QTest::newRow("transfer target as text") << R"({"table_id":4,"to_table_id":"18446744073709551615"})" << false << true;
        // Ids in exponent or decimal text, and other text that is no integer, whatever their value.
        QTest::newRow("table ids in exponent and decimal text")
            << R"({"floors":[{"id":1,"tables":[{"id":"1e19"},{"id":"18446744073709551616.0"}]}]})" << true << false;
        QTest::newRow("table id 5.0 as text") << R"({"floors":[{"id":1,"tables":[{"id":"5.0"},{"id":5}]}]})" << true << false;
        QTest::newRow("table id a word") << R"({"floors":[{"id":1,"tables":[{"id":"abc"}]}]})" << true << false;
        QTest::newRow("floor id empty text") << R"({"floors":[{"id":"","tables":[]}]})" << true << false;
        QTest::newRow("pending order id in exponent text") << R"({"floors":[{"id":1,"tables":[{"id":2,"pending_order_id":"1e19"}]}]})" << true << false;
        QTest::newRow("table of the order in exponent text") << R"({"table_id":"1e19","order":{"id":7,"items":[]}})" << false << false;
        QTest::newRow("line ids 5e0 and true") << R"({"table_id":4,"order":{"id":7,"items":[{"id":"5e0","qty":1},{"id":true,"qty":1}]}})" << false << false;
        QTest::newRow("transfer target 5.0 as text") << R"({"table_id":4,"to_table_id":"5.0"})" << false << false;
    }

    // A claimed table's order opens the screen: its ids and quantities read by the same rules as
    // every table-order answer's, and it is refused where the claim comes in.
    void aClaimedTablesOrder()
    {
        // Wraps an order in a minimal claim answer. The order goes through fromUtf8 because it may
        // hold digits outside ASCII, as the first call does.
        const auto claim = [](const char *order) {
            return PosTableClaimResponseDomain::toEntity(
                PosTableClaimResponse::fromJson(parse(QStringLiteral(R"({"session_token":"s","order":%1})").arg(QString::fromUtf8(order)))));
        };
        const PosTableSessionEntity read = claim(R"({"id":"7","items":[{"id":"007","qty":"٣"}]})");
        // The line is found by its numeric value: "007" was read as 7. The order's own id plays no
        // part in this lookup.
        QVERIFY(read.initialOrderEntity()->lineMapById(7));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, claim(R"({"id":7,"items":[{"id":"5.0","qty":1},{"id":"5e0","qty":1}]})"));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, claim(R"({"id":7,"items":[{"id":1,"qty":"12kg"}]})"));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, claim(R"({"id":"1e19","items":[]})"));
    }

    void unholdableAcceptTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("delivery table") << "delivery_table_id";
        QTest::newRow("table") << "table_id";
    }
    void unholdableAcceptTable()
    {
        QFETCH(QString, key);
        // Builds an answer with just the one key under test. Both keys end up in deliveryTableId,
        // as table_id is used when there is no delivery table, so the same checks hold for each
        // row.
        const auto answer = [&](const Json &id) {
            return PosOrderActionResponseDomain::toEntity(PosOrderActionResponse::fromJson(Json{{key.toStdString(), id}}));
        };
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json(1e19)));
        // A separate case from 1e19 above: this one is held as an unsigned integer and that one as
        // a double, so each takes its own route to the range check.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json(std::numeric_limits<quint64>::max())));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json("18446744073709551616")));
        // Text that is no integer is refused as well, rather than opening no table (or another).
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json("x")));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json("1e19")));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, answer(Json("7.0")));
        QCOMPARE(answer(Json("12")).deliveryTableId(), OptInt(12));
    }

    void unholdableTableIds()
    {
        QFETCH(QString, answer);
        QFETCH(bool, floorPlan);
        QFETCH(bool, beyond64Bits);
        // The floorPlan column picks the reader that fits the answer's shape; the other reader
        // would look for different keys and could pass over the bad id.
        if (floorPlan)
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosFloorPlanResponseDomain::toEntity(PosFloorPlanResponse::fromJson(parse(answer))));
        else
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, tableOrder(answer));
        // Rows about spelling end here, since the replacement below deals only with size.
        if (!beyond64Bits)
            return;
        // The same answers within 64 bits are read.
        QString within = answer;
        // Turns the same answer into one that fits: 2^64 - 1 becomes 2^63 - 1, and 1e19 becomes 3,
        // so -1e19 becomes -3. This shows that the size alone caused the refusal and not some
        // other part of the row.
        within.replace(QStringLiteral("18446744073709551615"), QStringLiteral("9223372036854775807"))
            .replace(QStringLiteral("1e19"), QStringLiteral("3"));
        // For a floor plan it is enough that reading does not throw, as an exception leaving the
        // slot fails the test. For a table order the id must be present when the answer had one;
        // the opening quote in the searched text keeps "to_table_id" from matching.
        if (floorPlan)
            PosFloorPlanResponseDomain::toEntity(PosFloorPlanResponse::fromJson(parse(within)));
        else
            QCOMPARE(tableOrder(within).tableId().has_value(), answer.contains(QStringLiteral("\"table_id\"")));
    }

    void debtAccounts()
    {
        const auto entity = PosDebtAccountsResponseDomain::toEntity(PosDebtAccountsResponse::fromJson(parse(QStringLiteral(
            R"({"accounts":[{"id":"15","name":"Ali","type_label":null,"notes":"pays Fridays","is_active":true},
                            {"id":2,"type":"company","type_label":"شركة"}],
                "types":{"person":"شخص","company":5,"other":null}})"))));
        QCOMPARE(entity.accounts().size(), 2);
        const PosDebtAccountEntity &ali = entity.accounts().at(0);
        QCOMPARE(ali.id(), OptInt(15));
        // Ali has no type, so it defaults to "person". The null label then falls back to that type
        // key, not to the Arabic label that the answer's own types map gives for "person".
        QCOMPARE(ali.type(), QStringLiteral("person"));
        QCOMPARE(ali.typeLabel(), QStringLiteral("person"));
        QCOMPARE(ali.notes(), QStringLiteral("pays Fridays"));
        QVERIFY(ali.isActive());
        QCOMPARE(ali.raw().at("name"), Json("Ali"));
        const PosDebtAccountEntity &company = entity.accounts().at(1);
        QCOMPARE(company.typeLabel(), QStringLiteral("شركة"));
        QCOMPARE(company.notes(), QString());
        // An account that does not say whether it is active counts as inactive.
        QVERIFY(!company.isActive());
        const QMap<QString, QString> labels = entity.typeLabels();
        QCOMPARE(labels.value(QStringLiteral("person")), QStringLiteral("شخص"));
        QCOMPARE(labels.value(QStringLiteral("company")), QStringLiteral("5"));
        // The "?" fallback tells a present key from a missing one: null leaves "other" in the map
        // with an empty label, so "?" is not returned.
        QCOMPARE(labels.value(QStringLiteral("other"), QStringLiteral("?")), QString());
        QVERIFY(PosDebtAccountsResponseDomain::toEntity(PosDebtAccountsResponse::fromJson(parse(QStringLiteral(R"({"types":[1]})"))))
                    .typeLabels()
                    .isEmpty());
        // Accounts of ids outside 64 bits would both have none: each is left out, whether the ids
        // come as numbers or as text, and the account that reads stays.
        for (const char *ids : {R"({"accounts":[{"id":1e19,"name":"A"},{"id":-1e19,"name":"B"},{"id":3,"name":"C"}]})",
                                R"({"accounts":[{"id":"18446744073709551616","name":"A"},{"id":"99999999999999999999","name":"B"},{"id":3,"name":"C"}]})"}) {
            // A bad id costs only its own account here, whereas the same id in a floor plan
            // refuses the whole answer. Of three accounts the one with id 3 is left.
            const PosDebtAccountsEntity read = PosDebtAccountsResponseDomain::toEntity(PosDebtAccountsResponse::fromJson(parse(QString::fromUtf8(ids))));
            QCOMPARE(read.accounts().size(), 1);
            QCOMPARE(read.accounts().first().id(), OptInt(3));
        }
    }

    void settingsPresets()
    {
        const auto settings = PosSettingsResponseDomain::toEntity(PosSettingsResponse::fromJson(
            parse(QStringLiteral(R"({"summary":{"a":1},"item_note_presets":["Less salt"," "]})"))));
        QCOMPARE(settings.summaryRaw(), parse(QStringLiteral(R"({"a":1})")));
        QCOMPARE(settings.itemNotePresets(), QStringList{QStringLiteral("Less salt")});
        // A default-built entity has a null summary, not an empty object, so readers must allow
        // for null.
        QVERIFY(PosSettingsEntity().summaryRaw().is_null());
    }

    void cashierTableNotes_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("cashier");
        // The notes are handled line by line: each is trimmed, dropped if it is empty or starts
        // with a date and time in brackets, and the rest are joined with a line feed. Three lines
        // become two here.
        QTest::newRow("audit line between two notes")
            << "Window seat\n[2024-05-01 12:30] Moved from T4\n  no onions  " << "Window seat\nno onions";
        QTest::newRow("a stamp without time stays") << "[2024-05-01] paid" << "[2024-05-01] paid";
        // Fixes the order of the steps: trimming comes first, so a leading space does not save a
        // stamped line from being dropped.
        QTest::newRow("blank before the stamp: trimmed, then dropped") << " [2024-05-01 12:30] x" << "";
        QTest::newRow("carriage returns") << "a\r\n[2024-05-01 12:30] b\r\nc" << "a\nc";
        QTest::newRow("stamp not at the start stays") << "note [2024-05-01 12:30]" << "note [2024-05-01 12:30]";
        // Only ASCII digits make a stamp. A digit pattern that also took in other scripts would
        // drop this line, so it has to stay limited to 0 to 9.
        QTest::newRow("Arabic-Indic digits are not a stamp") << QStringLiteral("[٢٠٢٤-05-01 12:30] x")
                                                             << QStringLiteral("[٢٠٢٤-05-01 12:30] x");
        QTest::newRow("empty lines dropped") << "\n\n a \n\n" << "a";
    }
    void cashierTableNotes()
    {
        QFETCH(QString, notes);
        QFETCH(QString, cashier);
        const Json value(notes.toStdString());
        QCOMPARE(TableOrderNotesHelper::cashierTableNotes(&value), cashier);
    }

    void cashierTableNotesOfOtherValues()
    {
        const Json null;
        // A null pointer and a JSON null both give empty text, so a caller can pass on the result
        // of a lookup that found nothing.
        QCOMPARE(TableOrderNotesHelper::cashierTableNotes(nullptr), QString());
        QCOMPARE(TableOrderNotesHelper::cashierTableNotes(&null), QString());
        const Json number(12);
        QCOMPARE(TableOrderNotesHelper::cashierTableNotes(&number), QStringLiteral("12"));
    }

    void tableOrderGetters()
    {
        const PosTableOrderEntity entity = tableOrder(QStringLiteral(R"({
            "table_id":"12","table_label":"T12","void_jobs":[{"id":1},2],"jobs":[{"id":3},"x",{"id":4}],
            "printed_count":2.9,"to_table_id":14.0,"to_table_label":"T14",
            "order":{"id":1,"items":[{"id":7.0,"name":"Tea"},{"id":"8"},5]},
            "from_order":{"id":1,"items":[{"id":7}]},"to_order":{"id":2,"items":[{"id":9},{"id":10}]}})"));
        QVERIFY(entity.hasEmbeddedOrder());
        QCOMPARE(entity.tableId(), OptInt(12));
        QCOMPARE(entity.tableLabel(), QStringLiteral("T12"));
        // The count and the list differ by design of the data: void_jobs has two elements and both
        // are counted, but only one is an object and can be handed out as a job.
        QCOMPARE(entity.voidJobsCount(), 2);
        QVERIFY(entity.hasQueuedVoidJobs());
        QCOMPARE(entity.voidPrintJobs().size(), 1);
        QCOMPARE(entity.kitchenPrintJobs().size(), 2);
        // Counts are cut down to a whole number, 2.9 to 2. Ids are not treated this way: 14.7 is
        // refused further down.
        QCOMPARE(entity.printedCount(), qint64(2));
        QCOMPARE(entity.toTableIdAfterTransfer(), OptInt(14));
        QCOMPARE(entity.toTableLabelAfterTransfer(), std::optional<QString>(QStringLiteral("T14")));
        QCOMPARE(entity.lineMapById(7)->at("name"), Json("Tea"));
        QVERIFY(entity.lineMapById(8));
        // The bare 5 among the items is an element that is not an object, so it must not be found
        // as a line with id 5.
        QVERIFY(!entity.lineMapById(5));
        QCOMPARE(lineIds(*entity.destinationOrderAfterTransferEntity()), (QList<qint64>{9, 10}));
        QCOMPARE(entity.sourceOrderAfterTransferEntity()->embeddedOrder()->at("id"), Json(1));
        QCOMPARE(entity.toOrderAfterTransfer()->at("id"), Json(2));

        // A table id that is no id refuses the answer (unholdableTableIds, idsThatAreNoIntegerText).
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, tableOrder(QStringLiteral(R"({"table_id":true})")));
        // Lines moved to table 14.7 did not go to table 14.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, tableOrder(QStringLiteral(R"({"to_table_id":14.7})")));
        // Containers of the wrong type count as absent: void_jobs as text and order as a list give
        // zero counts and empty results. The checks after it fix what each getter returns when it
        // has nothing.
        const PosTableOrderEntity bare = tableOrder(QStringLiteral(R"({"void_jobs":"x","order":[1]})"));
        QVERIFY(!bare.hasEmbeddedOrder());
        QVERIFY(!bare.embeddedOrder());
        QCOMPARE(bare.voidJobsCount(), 0);
        QVERIFY(!bare.hasQueuedVoidJobs());
        QVERIFY(!bare.tableId());
        QCOMPARE(bare.tableLabel(), QString());
        QCOMPARE(bare.printedCount(), qint64(0));
        QVERIFY(!bare.toTableIdAfterTransfer());
        QVERIFY(!bare.toTableLabelAfterTransfer());
        QVERIFY(!bare.lineMapById(1));
        QVERIFY(!bare.destinationOrderAfterTransferEntity());
        QVERIFY(!bare.sourceOrderAfterTransferEntity());
        QCOMPARE(bare.kitchenPendingLineCount(), 0);
    }

    void fromOrderMap()
    {
        const Json order = parse(QStringLiteral(R"({"id":3,"items":[{"id":1},"x",{"id":2}]})"));
        const PosTableOrderEntity entity = PosTableOrderEntity::fromOrderMap(order);
        // The bare order is wrapped under "order", so the entity looks like one read from an
        // answer. The stored copy still holds the stray "x"; only items() passes over it.
        QCOMPARE(entity.response().snapshot(), Json({{"order", order}}));
        QCOMPARE(lineIds(entity), (QList<qint64>{1, 2}));
        QVERIFY(PosTableOrderEntity::fromOrderMap(parse(QStringLiteral(R"({"items":{}})"))).items().isEmpty());

        const auto session = PosTableClaimResponseDomain::toEntity(
            PosTableClaimResponse::fromJson(parse(QStringLiteral(R"({"session_token":"s","order":{"id":3,"items":[{"id":1}]}})"))));
        QCOMPARE(lineIds(*session.initialOrderEntity()), QList<qint64>{1});
        QCOMPARE(session.embeddedOrder()->at("id"), Json(3));
        // A claim without an order is valid and gives a session with no initial order, so the
        // result must be checked before use.
        QVERIFY(!PosTableClaimResponseDomain::toEntity(PosTableClaimResponse::fromJson(parse(QStringLiteral(R"({"order":null})"))))
                     .initialOrderEntity());
    }

    void optimisticKitchenDispatch()
    {
        const PosTableOrderEntity entity = tableOrder(QStringLiteral(R"({"ok":true,"order":{"id":1,"items":[
            {"id":1,"kitchen_printed":true},
            {"id":2},
            "junk",
            {"id":3,"kitchen_printed":true,"kitchen_pending":true,"kitchen_pending_qty":1}]}})"));
        QCOMPARE(entity.kitchenPendingLineCount(), 2);
        const PosTableOrderEntity sent = entity.withOptimisticKitchenDispatch();
        QCOMPARE(sent.kitchenPendingLineCount(), 0);
        // The printed count is the number of lines this dispatch marked, 2 and 3, not all three
        // lines that are now printed.
        QCOMPARE(sent.printedCount(), qint64(2));
        QCOMPARE(sent.response().snapshot().at("ok"), Json(true));
        QCOMPARE(lineIds(sent), (QList<qint64>{1, 2, 3}));
        const Json line2 = *sent.lineMapById(2);
        QCOMPARE(line2, parse(QStringLiteral(
                            R"({"id":2,"kitchen_pending":false,"kitchen_pending_qty":0,"kitchen_printed":true,"kitchen_dispatched":true})")));
        // The line that was already sent is kept as it was.
        QCOMPARE(*sent.lineMapById(1), parse(QStringLiteral(R"({"id":1,"kitchen_printed":true})")));
        // The original is untouched.
        QCOMPARE(entity.kitchenPendingLineCount(), 2);

        const PosTableOrderEntity allSent =
            tableOrder(QStringLiteral(R"({"printed_count":5,"order":{"items":[{"id":1,"kitchen_printed":true}]}})"));
        const PosTableOrderEntity again = allSent.withOptimisticKitchenDispatch();
        // With nothing pending the answer is kept whole: printed_count stays 5 and is not
        // overwritten with 0 lines sent.
        QCOMPARE(again.printedCount(), qint64(5));
        QCOMPARE(again.response().snapshot(), allSent.response().snapshot());

        // Without an embedded order there is nothing to mark. The "lines" list does not stand in
        // for it, and the response comes back equal.
        const PosTableOrderEntity noOrder = tableOrder(QStringLiteral(R"({"lines":[{"id":1}]})"));
        QCOMPARE(noOrder.withOptimisticKitchenDispatch().response(), noOrder.response());
    }

    void tableOrderLinesMustBeObjects()
    {
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, tableOrder(QStringLiteral(R"({"lines":[1]})")));
        // The order's items are read tolerantly; only the answer's line list is checked.
        QCOMPARE(tableOrder(QStringLiteral(R"({"order":{"items":[1,{"id":2}]}})")).kitchenPendingLineCount(), 1);
    }

    void domainException()
    {
        try {
            throw PosDomainException(QStringLiteral("order.id_required"), QStringLiteral("Order id is required"));
        } catch (const std::exception &e) {
            // Caught through the base class, as a general handler would do it. The pointer form of
            // dynamic_cast gives null for another type, so the check after it can fail the test
            // before the pointer is used.
            const auto *domain = dynamic_cast<const PosDomainException *>(&e);
            QVERIFY(domain);
            QCOMPARE(domain->key(), QStringLiteral("order.id_required"));
            QCOMPARE(domain->label(), QStringLiteral("Order id is required"));
            // The what() text is the label in UTF-8, not the key, so code that needs to tell
            // errors apart must use key().
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Order id is required"));
        }
    }
};

POS_TEST(TestDomainEntities)
#include "test_domain_entities.moc"
