/*
 * Runs JSON order answers through decoding, the response model, the entity and OrderStateMapper,
 * then checks the resulting state: lines, totals, discount, labels, notes, revision and hash.
 * answer() does the steps up to the entity and mapOrder() adds the mapping, so refusals are tested
 * on the former and fallbacks on the latter. The two outcomes are kept apart: an id or a line
 * quantity that does not read throws PosJsonTypeError for the whole answer, while a mistyped
 * amount, guest count or text falls back to a default. Inputs are pasted into JSON templates, so a
 * row must hold valid JSON, quotes included.
 */
#include "core/pos_json_type_error.h"
#include "domain/mappers/order_snapshot_hash.h"
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/pos_response_domain.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

using OptInt = std::optional<qint64>;

namespace {

// A table-order answer as the repositories hand it on: decoded, modelled, mapped to an entity.
PosTableOrderEntity answer(const QString &json)
{
    // Throws PosJsonTypeError when an id or a quantity cannot be read, so a caller may never get
    // as far as mapping.
    return PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(Json::parse(json.toStdString())));
}

// An answer around one order object.
PosOrderStateEntity mapOrder(const QString &order)
{
    // The argument replaces %1 as raw JSON, without quoting or escaping.
    return OrderStateMapper::fromEntity(answer(QStringLiteral(R"({"order":%1})").arg(order)));
}

} // namespace

class TestOrderStateMapper : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAnOrderGiveTheEmptyState_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no order") << R"({"ok":true})";
        // The line in this answer must not appear in the state: lines beside a null order are
        // ignored along with it.
        QTest::newRow("order null") << R"({"order":null,"lines":[{"id":1}]})";
        QTest::newRow("order an array") << R"({"order":[{"id":1}]})";
        QTest::newRow("order text") << R"({"order":"12"})";
    }
    void answersWithoutAnOrderGiveTheEmptyState()
    {
        QFETCH(QString, answer);
        // The fetched row value is a local named answer that hides the function, hence the leading
        // "::".
        const PosOrderStateEntity state = OrderStateMapper::fromEntity(::answer(answer));
        QCOMPARE(state, PosOrderStateEntity::empty());
        QVERIFY(state.isEmpty());
        // The empty state counts one guest, not zero, the same value a missing or unusable
        // guest_count gives below.
        QCOMPARE(state.guestCount(), qint64(1));
        QVERIFY(!state.orderId());
        QCOMPARE(state.snapshotHash(), QString());
        QCOMPARE(state.totals(), PosOrderTotalsView());
    }

    void guestCount_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("guests");
        QTest::newRow("number") << "4" << qint64(4);
        QTest::newRow("integer text") << R"("3")" << qint64(3);
        // Text must be an integer to count, so "3.0" falls back to 1, while the plain number 2.9
        // in the next row is accepted and cut to 2.
        QTest::newRow("real text") << R"("3.0")" << qint64(1);
        QTest::newRow("real truncated") << "2.9" << qint64(2);
        QTest::newRow("null") << "null" << qint64(1);
        QTest::newRow("boolean") << "true" << qint64(1);
        QTest::newRow("array") << "[2]" << qint64(1);
        QTest::newRow("object") << R"({"n":2})" << qint64(1);
        // Converting a double beyond the 64-bit range to an integer is undefined in C++, so such a
        // value has to be caught before the conversion. Here it ends as the default 1.
        QTest::newRow("huge real") << "1e30" << qint64(1);
        QTest::newRow("integer beyond 64 bits") << "99999999999999999999" << qint64(1);
        QTest::newRow("text beyond 64 bits") << R"("99999999999999999999")" << qint64(1);
    }
    void guestCount()
    {
        QFETCH(QString, value);
        QFETCH(qint64, guests);
        QCOMPARE(mapOrder(QStringLiteral(R"({"id":1,"guest_count":%1})").arg(value)).guestCount(), guests);
        // A missing key gives the same 1 as an unusable value.
        QCOMPARE(mapOrder(QStringLiteral(R"({"id":1})")).guestCount(), qint64(1));
    }

    void totals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<PosOrderTotalsView>("totals");
        // subtotal, discount, state tax, service tax, delivery price, total, gross total
        QTest::newRow("missing subtotal and gross: the rounded total")
            << R"({"total":10100})" << PosOrderTotalsView(10000, 0, 0, 0, 0, 10000, 10000);
        // Totals go to the nearest multiple of 250: 12345 to 12250 and 14212.25 to 14250. Service
        // tax moves too, from 1234.5 to 1250, but state tax and delivery price keep their
        // fractions.
        QTest::newRow("server figures, rounded")
            << R"({"subtotal":12345,"chargeable_subtotal":12345,"tax_state_amount":617.25,"tax_service_amount":1234.5,"gross_total":14212.25,"total":14212.25,"delivery_price":1000.5})"
            << PosOrderTotalsView(12250, 0, 617.25, 1250, 1000.5, 14250, 14250);
        // For delivery both taxes are shown as 0, yet the total is still the server's 12000. The
        // mapper does not take the 2000 of tax back out of it.
        QTest::newRow("delivery: taxes are 0 whatever the server sent")
            << R"({"service_type":"delivery","subtotal":10000,"chargeable_subtotal":10000,"tax_state_amount":500,"tax_service_amount":1500,"total":12000})"
            << PosOrderTotalsView(10000, 0, 0, 0, 0, 12000, 12000);
        // The type is trimmed and compared without regard to case. With no subtotal sent, the
        // subtotal shown is the total, 11500, and not the chargeable 10000.
        QTest::newRow("service type Dine_In with blanks is taxed")
            << R"({"service_type":" Dine_In ","chargeable_subtotal":10000,"tax_service_amount":1500,"total":11500})"
            << PosOrderTotalsView(11500, 0, 0, 1500, 0, 11500, 11500);
        // Numbers sent as text are read after trimming: " 10105.5 " becomes 10105.5 and rounds to
        // 10000, which also fills the missing gross total.
        QTest::newRow("numeric text is read")
            << R"({"subtotal":"10100","total":" 10105.5 ","tax_state_amount":"5.5"})"
            << PosOrderTotalsView(10000, 0, 5.5, 0, 0, 10000, 10000);
        // Each figure falls back on its own to 0, and true is not read as 1. Unlike a bad
        // quantity, a bad amount does not refuse the answer.
        QTest::newRow("mistyped figures fall back")
            << R"({"subtotal":[1],"total":{"a":1},"tax_state_amount":true,"delivery_price":"free","gross_total":null})"
            << PosOrderTotalsView(0, 0, 0, 0, 0, 0, 0);
        // "1e400" is too large for a double. It must count as unusable, since an infinite total
        // would spread into each figure derived from it.
        QTest::newRow("non-finite text is unusable")
            << R"({"subtotal":"NaN","total":"1e400","tax_state_amount":"Infinity"})"
            << PosOrderTotalsView(0, 0, 0, 0, 0, 0, 0);
    }
    void totals()
    {
        QFETCH(QString, order);
        QFETCH(PosOrderTotalsView, totals);
        const PosOrderTotalsView got = mapOrder(order).totals();
        // The figures are compared one by one so that a failure points at the figure that differs.
        QCOMPARE(got.subtotal(), totals.subtotal());
        QCOMPARE(got.discount(), totals.discount());
        QCOMPARE(got.taxState(), totals.taxState());
        QCOMPARE(got.taxService(), totals.taxService());
        QCOMPARE(got.deliveryPrice(), totals.deliveryPrice());
        QCOMPARE(got.total(), totals.total());
        QCOMPARE(got.grossTotal(), totals.grossTotal());
    }

    void discount_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("discount");
        // The server's 700 is used as sent, ahead of the fixed 1000 and without being rounded to a
        // step of 250.
        QTest::newRow("server amount wins") << R"({"order":{"discount_amount":700,"discount_type":"fixed","discount_value":1000,"chargeable_subtotal":5000}})"
                                            << 700.0;
        // An amount of 0 counts as not given, so the discount is worked out: 5000 + 7345 = 12345,
        // ten percent is 1234.5, and that becomes 1250.
        QTest::newRow("amount 0: percent 10 of lines 5,000 and 7,345")
            << R"({"order":{"discount_amount":0,"discount_type":"percent","discount_value":10,"items":[{"line_total":5000},{"line_total":7345}]}})"
            << 1250.0;
        // 1100 becomes 1250 although 1000 is nearer. A computed discount goes up to the next
        // multiple of 250, unlike the totals, which go to the nearest.
        QTest::newRow("type is lower-cased") << R"({"order":{"discount_type":" Fixed ","discount_value":1100,"chargeable_subtotal":12345}})"
                                             << 1250.0;
        // Had the text totals been ignored, the base would be empty; counted, they give the same
        // 12345 and 1250 as the numeric row.
        QTest::newRow("line totals as text count")
            << R"({"order":{"discount_type":"percent","discount_value":"10","items":[{"line_total":"5000"},{"line_total":"7345"}]}})"
            << 1250.0;
        // Ten percent is taken of 10000 only. With the free line included the base would be 15000
        // and the discount 1500.
        QTest::newRow("free lines are not the base")
            << R"({"order":{"discount_type":"percent","discount_value":10,"items":[{"line_total":10000},{"line_total":5000,"is_hospitality":true}]}})"
            << 1000.0;
        // Leaving out free lines makes the base 0 here, so the server's subtotal steps in: ten
        // percent of 20000 is 2000.
        QTest::newRow("all lines free: the server subtotal is the base")
            << R"({"order":{"discount_type":"percent","discount_value":10,"subtotal":20000,"items":[{"line_total":10000,"is_hospitality":true},{"line_total":10000,"is_hospitality":true}]}})"
            << 2000.0;
        QTest::newRow("answer lines are the base when the order has no items")
            << R"({"order":{"discount_type":"fixed","discount_value":1000},"lines":[{"line_total":3000}]})" << 1000.0;
        // With no discount fields, the gap between the charges and the total is the discount:
        // 10000 + 0 + 0 - 9000 = 1000.
        QTest::newRow("implied by the figures")
            << R"({"order":{"chargeable_subtotal":10000,"tax_state_amount":0,"tax_service_amount":0,"total":9000}})" << 1000.0;
        // 10000 - 9999.6 leaves 0.4, which is treated as rounding noise rather than a discount.
        QTest::newRow("implied difference of 0.4 is none")
            << R"({"order":{"chargeable_subtotal":10000,"total":9999.6}})" << 0.0;
        // 10000 + 500.125 + 1000 - 10000 = 1500.125, kept to two decimals as 1500.13. An implied
        // discount is not moved to a step of 250.
        QTest::newRow("implied with taxes, two decimals")
            << R"({"order":{"chargeable_subtotal":10000,"tax_state_amount":500.125,"tax_service_amount":1000,"total":10000}})"
            << 1500.13;
        // Treating the missing total as 0 would imply a discount of the full 10000, so a total is
        // required before anything is implied.
        QTest::newRow("no total: nothing implied") << R"({"order":{"chargeable_subtotal":10000}})" << 0.0;
        QTest::newRow("mistyped discount fields")
            << R"({"order":{"discount_amount":"x","discount_type":[1],"discount_value":{"v":1},"chargeable_subtotal":10000,"total":10000}})"
            << 0.0;
    }
    void discount()
    {
        QFETCH(QString, answer);
        QFETCH(double, discount);
        // QCOMPARE allows doubles a tiny relative difference, so 1500.13 need not match to the
        // last bit.
        QCOMPARE(OrderStateMapper::fromEntity(::answer(answer)).totals().discount(), discount);
    }

    void lines()
    {
        // Six elements, of which the number, the null and the text are dropped. The weighed line
        // is therefore at index 1, not at its array position 4, and the last object is kept
        // although almost nothing in it is usable.
        const PosOrderStateEntity state = mapOrder(QStringLiteral(R"({"id":"41","items":[
            {"id":7,"name":"Tea","qty":2,"line_total":1500,"kitchen_printed":true,"kitchen_dispatched":true},
            5, null, "line",
            {"id":"8","name":null,"qty":"0.75","sold_by_weight":true,"line_total":"3000.5","color":"red","size":42,"notes":"no sugar"},
            {"line_total":[1],"color":null,"kitchen_pending_qty":null,"is_hospitality":"true"}
        ]})"));
        QCOMPARE(state.orderId(), OptInt(41));
        QCOMPARE(state.lines().size(), 3);
        const PosOrderLineView &tea = state.lines().at(0);
        QCOMPARE(tea.id(), qint64(7));
        QCOMPARE(tea.name(), QStringLiteral("Tea"));
        QCOMPARE(tea.qty(), 2.0);
        QCOMPARE(tea.lineTotal(), 1500.0);
        // Printed and dispatched, with no pending flag or quantity, means that nothing is left for
        // the kitchen.
        QVERIFY(!tea.needsKitchenDispatch());
        QVERIFY(!tea.color());
        const PosOrderLineView &weighed = state.lines().at(1);
        QCOMPARE(weighed.id(), qint64(8));
        // A null name reads as empty text, not as the word "null".
        QCOMPARE(weighed.name(), QString());
        QCOMPARE(weighed.qty(), 0.75);
        QVERIFY(weighed.soldByWeight());
        QCOMPARE(weighed.lineTotal(), 3000.5);
        QCOMPARE(weighed.color(), std::optional<QString>(QStringLiteral("red")));
        // The size came as the number 42 and is turned into text, so sizes can be handled alike
        // whichever way they were sent.
        QCOMPARE(weighed.size(), std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(weighed.notes(), QStringLiteral("no sugar"));
        const PosOrderLineView &junk = state.lines().at(2);
        // A line without an id reads as 0 and is kept. Only an id that is present but unreadable
        // refuses the answer.
        QCOMPARE(junk.id(), qint64(0));
        QCOMPARE(junk.qty(), 1.0);
        QCOMPARE(junk.lineTotal(), 0.0);
        QVERIFY(!junk.color());
        // Null leaves the pending quantity unset, whereas a word or an object under the same key
        // is refused.
        QVERIFY(!junk.kitchenPendingQty());
        // The text "true" does not make a line free; the flag needs a JSON boolean.
        QVERIFY(!junk.isHospitality());
        QVERIFY(state.lineById(8));
        QVERIFY(!state.lineById(9));

        // variantSubtitle passes its optional colour and size to the callback and returns what
        // that builds. Joining both with a slash shows here that each arrives in its own argument.
        const auto subtitle = weighed.variantSubtitle([](const auto &color, const auto &size) {
            return std::optional<QString>(color.value_or(QString()) + QLatin1Char('/') + size.value_or(QString()));
        });
        QCOMPARE(subtitle, std::optional<QString>(QStringLiteral("red/42")));
    }

    // A quantity or an id no till holds makes the answer unreadable, as a malformed one is: no
    // line is read with id 0 beside another, no count is held to a range.
    void anAnswerBeyondWhatATillHoldsIsRefused_data()
    {
        // The key column is the name the exception must carry, so a refusal for a different reason
        // does not pass.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("line id 1e30") << R"({"order":{"items":[{"id":1e30,"qty":1}]}})" << "id";
        // This is the largest unsigned 64-bit value. It parses without loss but does not fit a
        // signed id, where a careless conversion would make it -1.
        QTest::newRow("line id 2^64 - 1") << R"({"order":{"items":[{"id":18446744073709551615,"qty":1}]}})" << "id";
        QTest::newRow("order id 1e19") << R"({"order":{"id":1e19,"items":[]}})" << "id";
        QTest::newRow("quantity 1e300") << R"({"order":{"items":[{"id":1,"qty":1e300}]}})" << "qty";
        // 2^63 - 1 still fits a signed 64-bit integer, so the bound on a quantity is lower than
        // the bound of that type.
        QTest::newRow("quantity 2^63 - 1 as text") << R"({"order":{"items":[{"id":1,"qty":"9223372036854775807"}]}})" << "qty";
        QTest::newRow("an answer line's quantity") << R"({"order":{"id":1},"lines":[{"id":1,"qty":1e20}]})" << "qty";
        // The same as text: two lines of ids beyond 64 bits would both read as 0.
        QTest::newRow("line ids as text beyond 64 bits")
            << R"({"order":{"items":[{"id":"18446744073709551616","qty":1},{"id":"99999999999999999999","qty":1}]}})" << "id";
        QTest::newRow("order id as text beyond 64 bits") << R"({"order":{"id":"18446744073709551616","items":[]}})" << "id";
        QTest::newRow("an answer line's id as text") << R"({"order":{"id":1},"lines":[{"id":"-99999999999999999999"}]})" << "id";
        // Too large for a double. The opposite case, "1e-400", is accepted as 0 in
        // quantitiesInEverySpelling.
        QTest::newRow("quantity text 1e400") << R"({"order":{"items":[{"id":1,"qty":"1e400"}]}})" << "qty";
        // Ids that are no integer, in any spelling: both lines would read 0, and a void or an edit
        // of one could reach the other.
        QTest::newRow("line ids 1e19 and 2^64.0 as text")
            << R"({"order":{"items":[{"id":"1e19","qty":1},{"id":"18446744073709551616.0","qty":1}]}})" << "id";
        // The second line has a good id, yet the whole answer is refused: one bad line is not
        // dropped by itself as non-object elements are.
        QTest::newRow("line id 5.0 as text") << R"({"order":{"items":[{"id":"5.0","qty":1},{"id":7,"qty":1}]}})" << "id";
        QTest::newRow("line id 5e0 as text") << R"({"order":{"items":[{"id":"5e0","qty":1}]}})" << "id";
        QTest::newRow("line id a word") << R"({"order":{"items":[{"id":"abc","qty":1}]}})" << "id";
        QTest::newRow("line id empty text") << R"({"order":{"items":[{"id":"","qty":1}]}})" << "id";
        QTest::newRow("line id true") << R"({"order":{"items":[{"id":true,"qty":1}]}})" << "id";
        // An ordinary literal, so the compiler turns the escape into a full-width five and the
        // JSON holds that character. Ids accept no such digit, although quantities are read in
        // Arabic and Persian digits.
        QTest::newRow("line id in full-width digits") << "{\"order\":{\"items\":[{\"id\":\"\uFF15\",\"qty\":1}]}}" << "id";
        QTest::newRow("order id 1e19 as text") << R"({"order":{"id":"1e19","items":[]}})" << "id";
        // The line's own id is fine here; item_id is held to the same rule and is the key
        // reported.
        QTest::newRow("item id 5.0 as text") << R"({"order":{"items":[{"id":1,"item_id":"5.0","qty":1}]}})" << "item_id";
        // Quantities that are no number: never a line of 1.
        QTest::newRow("quantity a word") << R"({"order":{"items":[{"id":1,"qty":"abc"}]}})" << "qty";
        QTest::newRow("quantity with a unit") << R"({"order":{"items":[{"id":1,"qty":"12kg"}]}})" << "qty";
        QTest::newRow("quantity NaN") << R"({"order":{"items":[{"id":1,"qty":"NaN"}]}})" << "qty";
        QTest::newRow("quantity empty text") << R"({"order":{"items":[{"id":1,"qty":""}]}})" << "qty";
        QTest::newRow("quantity true") << R"({"order":{"items":[{"id":1,"qty":true}]}})" << "qty";
        // The quantity of 2 is valid, so the refusal has to come from the pending quantity alone.
        QTest::newRow("pending quantity a word") << R"({"order":{"items":[{"id":1,"qty":2,"kitchen_pending_qty":"x"}]}})"
                                                 << "kitchen_pending_qty";
        // Of other kinds.
        QTest::newRow("order id a list") << R"({"order":{"id":[1],"items":[]}})" << "id";
        QTest::newRow("line id an object") << R"({"order":{"items":[{"id":{},"qty":1}]}})" << "id";
        QTest::newRow("quantity a list") << R"({"order":{"items":[{"id":1,"qty":[]}]}})" << "qty";
        QTest::newRow("pending quantity an object") << R"({"order":{"items":[{"id":1,"kitchen_pending_qty":{}}]}})"
                                                    << "kitchen_pending_qty";
    }

    // A quantity reads alike as a number and as text in any script's digits, as the ticket, the
    // receipt and the online-order card read it.
    void quantitiesInEverySpelling_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<double>("read");
        // In a raw literal the escape stays as typed, and the JSON parser decodes it into the
        // digit.
        QTest::newRow("Arabic-Indic three") << R"("\u0663")" << 3.0;
        QTest::newRow("Persian three") << R"("\u06F3")" << 3.0;
        // The three escapes are Arabic-Indic one, the Arabic decimal separator and five, which
        // together read 1.5.
        QTest::newRow("Arabic one and a half") << R"("\u0661\u066B\u0665")" << 1.5;
        // The comma is a decimal point, never a thousands separator: "1,5" is 1.5 and not 15.
        QTest::newRow("comma as the point") << R"("1,5")" << 1.5;
        QTest::newRow("decimal text") << R"(" 2.50 ")" << 2.5;
        // The value is nearer to zero than a double can hold, so it becomes 0. Underflow is
        // accepted where overflow is refused.
        QTest::newRow("number below a double") << "1e-400" << 0.0;
        QTest::newRow("text below a double") << R"("1e-400")" << 0.0;
        // Null means that no quantity was given, and a line then counts as 1.
        QTest::newRow("missing") << "null" << 1.0;
    }
    void quantitiesInEverySpelling()
    {
        QFETCH(QString, qty);
        QFETCH(double, read);
        const PosOrderStateEntity state = mapOrder(QStringLiteral(R"({"id":1,"items":[{"id":7,"qty":%1}]})").arg(qty));
        QCOMPARE(state.lines().size(), 1);
        QCOMPARE(state.lines().at(0).qty(), read);
    }
    void anAnswerBeyondWhatATillHoldsIsRefused()
    {
        QFETCH(QString, json);
        QFETCH(QString, key);
        try {
            // Only answer() is called, since the refusal must come before any mapping.
            answer(json);
            QFAIL("the answer was read");
        } catch (const PosJsonTypeError &e) {
            // Only PosJsonTypeError is caught, so an exception of another type is not taken for a
            // refusal.
            QCOMPARE(QString::fromStdString(e.key()), key);
        }
    }

    void linesFromTheAnswerWhenTheOrderHasNoItems()
    {
        // The order has an id but no "items" key at all, so the lines beside it are used.
        const PosOrderStateEntity fromAnswer =
            OrderStateMapper::fromEntity(answer(QStringLiteral(R"({"order":{"id":1},"lines":[{"id":3},{"id":4}]})")));
        QCOMPARE(fromAnswer.lines().size(), 2);
        // "items" present but not an array also falls back to the answer's lines.
        const PosOrderStateEntity itemsObject = OrderStateMapper::fromEntity(
            answer(QStringLiteral(R"({"order":{"id":1,"items":{"id":9}},"lines":[{"id":3}]})")));
        QCOMPARE(itemsObject.lines().size(), 1);
        QCOMPARE(itemsObject.lines().at(0).id(), qint64(3));
        // An empty "items" array wins over the answer's lines.
        QVERIFY(OrderStateMapper::fromEntity(answer(QStringLiteral(R"({"order":{"items":[]},"lines":[{"id":3}]})")))
                    .lines()
                    .isEmpty());
    }

    void kitchenPendingLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("waits");
        // A line without any kitchen keys waits: it counts as sent only when something says so.
        QTest::newRow("no kitchen keys") << "{}" << true;
        // Either flag alone, printed here or dispatched in the next row, is enough to stop the
        // wait.
        QTest::newRow("printed") << R"({"kitchen_printed":true})" << false;
        QTest::newRow("dispatched") << R"({"kitchen_dispatched":true})" << false;
        // An explicit pending flag outweighs printed, which covers a line changed after it was
        // sent.
        QTest::newRow("printed, pending flag") << R"({"kitchen_printed":true,"kitchen_pending":true})" << true;
        // The remainder counts from 0.001 upwards. 0.0005 is below that and ignored, as leftovers
        // of floating-point arithmetic would be, while the next row sits exactly on the limit and
        // waits.
        QTest::newRow("printed, pending 0.0005") << R"({"kitchen_printed":true,"kitchen_dispatched":false,"kitchen_pending_qty":0.0005})"
                                                 << false;
        QTest::newRow("printed, pending 0.001") << R"({"kitchen_printed":true,"kitchen_dispatched":false,"kitchen_pending_qty":0.001})"
                                                << true;
        QTest::newRow("printed, pending as text") << R"({"kitchen_printed":true,"kitchen_pending_qty":"1"})" << true;
        // Neither 1 nor "true" is a JSON true, so the line counts as not sent and still waits.
        QTest::newRow("flags must be true") << R"({"kitchen_printed":1,"kitchen_dispatched":"true"})" << true;
    }
    void kitchenPendingLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, waits);
        const PosOrderStateEntity state = mapOrder(QStringLiteral(R"({"items":[%1]})").arg(line));
        QCOMPARE(state.lines().at(0).needsKitchenDispatch(), waits);
        // The raw-object test agrees with the line view.
        QCOMPARE(PosTableOrderEntity::lineNeedsKitchenDispatch(Json::parse(line.toStdString())), waits);
    }

    void taxLabels()
    {
        // The state tax is enabled but unlabelled and takes the caller's fallback. The service
        // label is trimmed, and a kind the order does not know also gives the fallback.
        const PosOrderStateEntity noLabel =
            mapOrder(QStringLiteral(R"({"taxes":{"state":{"enabled":true,"rate":5},"service":{"label":"  Service  "}}})"));
        QCOMPARE(noLabel.taxLabel(u"state", QStringLiteral("Tax")), QStringLiteral("Tax"));
        QCOMPARE(noLabel.taxLabel(u"service", QStringLiteral("S")), QStringLiteral("Service"));
        QCOMPARE(noLabel.taxLabel(u"other", QStringLiteral("F")), QStringLiteral("F"));
        const PosOrderStateEntity blank =
            mapOrder(QStringLiteral(R"({"taxes":{"state":{"label":"   "},"service":{"label":null}}})"));
        // Blank and null labels are stored as unset rather than as empty text; otherwise the
        // fallback would not be used and the label would show as nothing.
        QVERIFY(!blank.taxLabels().stateLabel());
        QVERIFY(!blank.taxLabels().serviceLabel());
        // "taxes" has to be an object. A list is not searched, even though its element holds a
        // usable label.
        QCOMPARE(mapOrder(QStringLiteral(R"({"taxes":[{"state":{"label":"x"}}]})")).taxLabel(u"state", QStringLiteral("F")),
                 QStringLiteral("F"));
        // The text "VAT" in place of the tax object is not taken as its label.
        QCOMPARE(mapOrder(QStringLiteral(R"({"taxes":{"state":"VAT"}})")).taxLabel(u"state", QStringLiteral("F")),
                 QStringLiteral("F"));
    }

    void orderFields()
    {
        // In this raw literal \n is a JSON escape, so the notes have three lines. The one that
        // opens with a bracketed time stamp is left out, and the other two are trimmed and joined
        // again.
        const PosOrderStateEntity state = mapOrder(QStringLiteral(R"({"id":5,"is_hospitality":true,
            "discount_type":" Percent ","discount_value":"12.5",
            "notes":"Window seat\n[2024-05-01 12:30] Moved from T4\n  no onions  "})"));
        QVERIFY(state.isHospitality());
        // Trimmed, but with its case kept. The discount calculation does its own lower-casing, so
        // this text should not be compared with "percent" directly.
        QCOMPARE(state.discountType(), QStringLiteral("Percent"));
        QCOMPARE(state.discountValue(), 12.5);
        QCOMPARE(state.notes(), QStringLiteral("Window seat\nno onions"));
        QVERIFY(!mapOrder(QStringLiteral(R"({"is_hospitality":"true"})")).isHospitality());
        QCOMPARE(mapOrder(QStringLiteral(R"({"notes":5})")).notes(), QStringLiteral("5"));
        QCOMPARE(mapOrder(QStringLiteral(R"({"discount_type":null})")).discountType(), QString());
    }

    void sourceRevision_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<qint64>("revision");
        QTest::newRow("state_version") << R"({"state_version":7,"revision":3})" << qint64(7);
        // Null counts as absent, so revision is used in its place.
        QTest::newRow("state_version null: revision") << R"({"state_version":null,"revision":5})" << qint64(5);
        QTest::newRow("revision only") << R"({"revision":5.9})" << qint64(5);
        QTest::newRow("numeric text") << R"({"state_version":"12"})" << qint64(12);
        // A state_version that is present but unreadable gives 0 and does not fall through to
        // revision, unlike the null above.
        QTest::newRow("state_version not a number: no revision") << R"({"state_version":"abc","revision":5})" << qint64(0);
        // A time is not a revision: updated_at by itself leaves 0, and beside a revision it
        // changes nothing.
        QTest::newRow("only updated_at: no revision") << R"({"updated_at":"2024-05-01T12:30:00Z"})" << qint64(0);
        QTest::newRow("updated_at beside a revision") << R"({"updated_at":"2024-05-01T12:30:00Z","revision":4})"
                                                      << qint64(4);
        // Out of the 64-bit range the revision is 0; unlike an id, it does not refuse the answer.
        QTest::newRow("beyond 64 bits") << R"({"state_version":1e30})" << qint64(0);
        QTest::newRow("none") << "{}" << qint64(0);
    }
    void sourceRevision()
    {
        QFETCH(QString, order);
        QFETCH(qint64, revision);
        QCOMPARE(mapOrder(order).sourceRevision(), revision);
    }

    void snapshotHashIsTheOrderText()
    {
        // The input is already compact, so the text expected below is the same as the input. The
        // "hash" is the order's JSON text itself, not a digest of it.
        const QString order = QStringLiteral(R"({"id":1,"b":[1,2.5,"x"],"a":{"z":null,"y":true}})");
        const PosOrderStateEntity state = mapOrder(order);
        QCOMPARE(state.snapshotHash(), QStringLiteral(R"({"id":1,"b":[1,2.5,"x"],"a":{"z":null,"y":true}})"));
        QCOMPARE(mapOrder(order).snapshotHash(), state.snapshotHash());
        // The same members in another order give a different hash, so parsing and writing must
        // both keep the order of keys. A JSON type that sorts its keys would break this.
        QVERIFY(mapOrder(QStringLiteral(R"({"id":1,"a":{"y":true,"z":null},"b":[1,2.5,"x"]})")).snapshotHash()
                != state.snapshotHash());
        QCOMPARE(OrderSnapshotHash::hash(Json(12)), QStringLiteral("12"));
        // Bare text comes back without the quotes that JSON would put around it.
        QCOMPARE(OrderSnapshotHash::hash(Json("x")), QStringLiteral("x"));
    }

    // Whatever the answer holds, the mapper gives a state and never throws.
    void malformedAnswersNeverThrow_data()
    {
        // The rows keep to keys whose bad values have a fallback, because an unreadable id or
        // quantity throws in answer() and would fail this test.
        QTest::addColumn<QString>("order");
        QTest::newRow("every key mistyped") << R"({"items":"x","taxes":"x","notes":{"a":1},"guest_count":{},
            "discount_type":5,"discount_value":[],"subtotal":{},"chargeable_subtotal":"x","discount_amount":[],
            "tax_state_amount":{},"tax_service_amount":"x","delivery_price":[],"gross_total":true,"total":false,
            "state_version":[],"revision":{},"service_type":[1],"is_hospitality":"yes"})";
        QTest::newRow("lines of every kind") << R"({"items":[null,1,"x",[],{"name":{"a":1},"color":[1],
            "size":{},"notes":[],"line_total":"","kitchen_pending":"true"}]})";
        // (Ids and quantities that do not read, of any kind or beyond what a till holds, refuse
        // the answer before it is mapped: anAnswerBeyondWhatATillHoldsIsRefused.)
        QTest::newRow("huge numbers") << R"({"total":1e300,"subtotal":-1e300,"guest_count":-1e300,
            "discount_type":"fixed","discount_value":1e300,"items":[{"line_total":1e300}]})";
        // (An id of such text is refused as well; a count or an amount falls back.)
        QTest::newRow("numeric texts out of range") << R"({"guest_count":"99999999999999999999","total":"1e999","discount_value":"-1e999"})";
        // One tax is a list and the other has a list as its label, so both levels of the lookup
        // meet a wrong type.
        QTest::newRow("tax members of the wrong kind") << R"({"taxes":{"state":[],"service":{"label":[1]}}})";
    }
    void malformedAnswersNeverThrow()
    {
        QFETCH(QString, order);
        // Declared outside the try block so that the checks after it can use the mapped state.
        PosOrderStateEntity state;
        try {
            state = mapOrder(order);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        // Each row is an order object, and its text is never empty, so an empty hash would mean
        // that the order was lost.
        QVERIFY(!state.snapshotHash().isEmpty());
        // The row with 1e300 fits a double but is far beyond a 64-bit integer, so rounding that
        // went through an integer would not survive it. Text such as "1e999" must not arrive here
        // as infinity either.
        QVERIFY(std::isfinite(state.totals().total()));
        QVERIFY(std::isfinite(state.totals().discount()));
        // Rules out 0 guests even for -1e300 or text beyond 64 bits, which cannot be held as a
        // count.
        QVERIFY(state.guestCount() != 0);
    }
};

POS_TEST(TestOrderStateMapper)
#include "test_order_state_mapper.moc"
