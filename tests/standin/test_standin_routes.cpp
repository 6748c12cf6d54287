#include "standin_harness.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QtTest>

using standin::Json;

namespace {

// One request of the route table, with the state it needs and what its answer must carry: JSON
// pointers with the kind of value the client reads there (int and real kept apart).
struct RouteCase
{
    // Becomes the QtTest row name, which is how a single case can be picked on the command line.
    const char *name;
    const char *method;
    // Ids in the path refer to seeded records or to what baseOrder and prepare create, such as
    // order 1001, order 1002 and print job 1.
    const char *target;
    // Null stands for a request without a body, as in the GET and DELETE cases; an empty object is
    // sent as a body.
    Json body;
    const char *prep; // "", "dispatched", "online", "settled"
    // The status of a successful answer: 201 for the created debt account, 200 in the other cases.
    int status;
    // Entries have the form pointer:kind, for instance "/order/total:real"; the text after the
    // colon must be a word that hasKind knows.
    QStringList shape;
    // True when the route answers without a token; such cases are sent without one and are left
    // out of the token refusal test.
    bool open;
};

// Returns the table by reference. It is built on the first call and then stays unchanged, so a
// data function can hand over a position in it and the test function finds the same case there.
const QList<RouteCase> &routeCases()
{
    static const QList<RouteCase> cases = {
        // Auth
        {"activate", "POST", "/api/v1/device/activate",
         Json{{"restaurant_slug", " velmora-demo "}, {"activation_password", "activate-demo"}, {"app", "pos"},
              {"device_name", "POS Device"}},
         "", 200, {"/restaurant/id:int", "/restaurant/slug:text", "/restaurant/name:text"}, true},
        {"login", "POST", "/api/v1/pos/auth/login",
         Json{{"login", "cashier"}, {"email", "cashier"}, {"password", "cashier-demo-pass"},
              {"restaurant_slug", "velmora-demo"}, {"restaurant_id", 7}},
         "", 200, {"/token:text", "/actor/role:text", "/actor/name:text", "/actor/permissions/0:text", "/restaurant/name:text"},
         true},
        {"logout", "POST", "/api/v1/pos/auth/logout", Json::object(), "", 200, {"/message:text"}, false},
        {"verify owner password", "POST", "/api/v1/pos/auth/verify-owner-password",
         Json{{"password", "owner-demo-pass"}}, "", 200, {"/ok:bool"}, false},
        {"bootstrap", "GET", "/api/v1/pos/bootstrap", nullptr, "", 200,
         {"/actor/role:text", "/actor/permissions:list", "/realtime/enabled:bool", "/restaurant/id:int"}, false},
        {"update check", "GET", "/api/v1/app-updates/check?product=pos&platform=windows&current_version=1.0.0", nullptr,
         "", 200, {"/update_available:bool", "/phase:text"}, true},

        // Tables
        {"menu", "GET", "/api/v1/pos/menu?lang=en", nullptr, "", 200,
         {"/categories/0/id:int", "/categories/0/name:text", "/items/0/id:int", "/items/0/category_id:int",
          "/items/0/price:real", "/items/0/sold_by_weight:bool", "/items/5/variants/0/id:int",
          "/items/5/variants/0/final_price:real", "/items/7/barcode:text", "/currency_symbol:text",
          "/requires_kitchen_before_settle:bool", "/item_note_presets:list"},
         false},
        {"floor plan", "GET", "/api/v1/pos/floor-plan", nullptr, "", 200,
         {"/floors/0/id:int", "/floors/0/name:text", "/floors/0/section:text", "/floors/0/grid_size:int",
          "/floors/0/show_grid:bool", "/floors/0/tables/2/id:int", "/floors/0/tables/2/label:text",
          "/floors/0/tables/2/pos_x:real", "/floors/0/tables/2/width:real", "/floors/0/tables/2/is_open:bool",
          "/floors/0/tables/2/total:real", "/floors/0/tables/2/items_count:int",
          "/floors/0/tables/2/unprinted_count:int", "/floors/0/tables/2/occupied_by:text"},
         false},
        {"register floor plan", "GET", "/api/v1/pos/floor-plan?pos_register_id=1", nullptr, "", 200,
         {"/floors/0/pos_register_id:int", "/floors/0/tables/0/label:text"}, false},
        {"save floor plan", "PUT", "/api/v1/pos/floor-plan",
         Json{{"floors",
               Json::array({Json{{"id", 3},
                                 {"name", "Delivery"},
                                 {"section", "delivery"},
                                 {"show_grid", true},
                                 {"snap_to_grid", true},
                                 {"grid_size", 48},
                                 {"plan_color", "gray"},
                                 {"tables", Json::array({Json{{"id", 9}, {"label", "D1"}, {"pos_x", 0}, {"pos_y", 0},
                                                              {"width", 100}, {"height", 100}},
                                                         Json{{"label", "D9"}, {"pos_x", 150}, {"pos_y", 0},
                                                              {"width", 100}, {"height", 100}}})}}})}},
         "", 200, {"/floors/0/id:int", "/floors/2/tables/1/id:int"}, false},
        {"add counter table", "POST", "/api/v1/pos/registers/1/tables", Json::object(), "", 200,
         {"/floors/0/tables/1/label:text", "/floors/0/pos_register_id:int"}, false},
        {"remove counter table", "DELETE", "/api/v1/pos/registers/1/tables/12", nullptr, "", 200, {"/floors:list"},
         false},
        {"table order", "GET", "/api/v1/pos/tables/3", nullptr, "", 200,
         {"/table_id:int", "/table_label:text", "/order/id:int", "/order/status:text", "/order/state_version:int",
          "/order/guest_count:int", "/order/items/0/id:int", "/order/items/0/qty:real", "/order/items/0/unit_price:real",
          "/order/items/0/line_total:real", "/order/items/0/kitchen_pending:bool", "/order/subtotal:real",
          "/order/total:real", "/order/gross_total:real", "/order/tax_service_amount:real", "/order/taxes/service/rate:real",
          "/lines:list"},
         false},
        {"claim", "GET", "/api/v1/pos/tables/3/claim?pos_register_id=1", nullptr, "", 200,
         {"/session_token:text", "/order/id:int", "/table_id:int"}, false},
        {"heartbeat", "POST", "/api/v1/pos/tables/3/session/heartbeat", Json::object(), "", 200, {"/ok:bool"}, false},
        {"session release", "POST", "/api/v1/pos/tables/3/session/release", Json::object(), "", 200,
         {"/released:bool"}, false},
        {"release", "POST", "/api/v1/pos/tables/3/release", Json{{"reason", "guests left"}, {"order_id", 1001}}, "", 200,
         {"/released:bool", "/order/status:text", "/void_jobs:list"}, false},
        {"discount", "POST", "/api/v1/pos/tables/3/discount",
         Json{{"discount_type", "percent"}, {"discount_value", 10.0}, {"order_id", 1001}}, "", 200,
         {"/order/discount_type:text", "/order/discount_value:real", "/order/discount_amount:real"}, false},
        {"hospitality", "POST", "/api/v1/pos/tables/3/hospitality", Json{{"is_hospitality", true}, {"order_id", 1001}},
         "", 200, {"/order/is_hospitality:bool", "/order/total:real"}, false},
        {"add items", "POST", "/api/v1/pos/tables/4/items",
         Json{{"items", Json::array({Json{{"item_id", 301}, {"qty", 2.0}, {"variant_id", 3012}}})}}, "", 200,
         {"/order/id:int", "/order/items/0/variant_id:int", "/order/items/0/size:text",
          "/order/items/0/kitchen_pending_qty:real", "/table_id:int"},
         false},
        {"update order", "PATCH", "/api/v1/pos/tables/3/order",
         Json{{"guest_count", 4}, {"notes", "window"}, {"order_id", 1001}}, "", 200,
         {"/order/guest_count:int", "/order/notes:text"}, false},
        {"update line", "PATCH", "/api/v1/pos/tables/3/items/1", Json{{"qty", 3.0}, {"notes", "well done"}}, "", 200,
         {"/order/items/0/qty:real", "/order/items/0/notes:text"}, false},
        {"transfer", "POST", "/api/v1/pos/tables/3/transfer",
         Json{{"to_table", "5"}, {"line_ids", Json::array({2})}, {"order_id", 1001}}, "", 200,
         {"/order/id:int", "/from_order/id:int", "/to_order/id:int", "/to_order/items/0/id:int", "/to_table_id:int",
          "/to_table_label:text"},
         false},
        {"settle", "POST", "/api/v1/pos/tables/3/settle",
         Json{{"settlement_type", "cash"}, {"settle_currency", "IQD"}, {"received_iqd", 30000.0},
              {"pos_register_id", 1}, {"receipt_lang", "ar"},
              {"settlement_id", "0b7f8a52-6a4c-4c39-9a38-2d5a7d0f6c11"}, {"order_id", 1001}},
         "", 200, {"/order/status:text", "/order/pos_settlement_id:text", "/settlement/change_iqd:real"}, false},

        // Kitchen
        {"dispatch", "POST", "/api/v1/pos/tables/3/dispatch", Json{{"order_id", 1001}}, "", 200,
         {"/jobs/0/id:int", "/jobs/0/kind:text", "/jobs/0/payload/lines/0/id:int", "/jobs/0/payload/lines/0/qty:real",
          "/jobs/0/payload/station_label:text", "/printed_count:int", "/order/items/0/kitchen_dispatched:bool"},
         false},
        {"void", "POST", "/api/v1/pos/tables/3/items/1/void", Json{{"reason", "dropped"}, {"qty", 1.0}}, "dispatched",
         200, {"/void_jobs/0/id:int", "/void_jobs/0/payload/is_cancel:bool", "/order/items/0/qty:real"}, false},
        {"line hospitality", "POST", "/api/v1/pos/tables/3/items/2/hospitality", Json{{"is_hospitality", true}}, "", 200,
         {"/order/items/1/is_hospitality:bool", "/order/chargeable_subtotal:real"}, false},
        {"print queue poll", "GET", "/api/v1/pos/print-queue/poll", nullptr, "dispatched", 200,
         {"/last_id:int", "/jobs/0/id:int", "/jobs/0/kind:text", "/jobs/0/payload:object"}, false},
        {"print job ack", "POST", "/api/v1/pos/print-queue/1/ack", Json::object(), "dispatched", 200, {"/ok:bool"},
         false},
        {"print job fail", "POST", "/api/v1/pos/print-queue/1/fail", Json::object(), "dispatched", 200, {"/ok:bool"},
         false},

        // Orders
        {"active orders", "GET", "/api/v1/pos/orders/active", nullptr, "online", 200, {"/orders:list"}, false},
        {"pending orders", "GET", "/api/v1/pos/orders/pending", nullptr, "online", 200,
         {"/orders/0/id:int", "/orders/0/status:text", "/orders/0/total:real", "/orders/0/items/0/name:text",
          "/orders/0/phone:text"},
         false},
        {"orders poll", "GET", "/api/v1/pos/orders/poll?since_id=0&known_count=0", nullptr, "online", 200,
         {"/has_new:bool", "/pending_count:int", "/latest/id:int", "/kitchen_sig:text"}, false},
        {"accept", "POST", "/api/v1/pos/orders/1002/accept", Json::object(), "online", 200,
         {"/accept_mode:text", "/delivery_table_id:int", "/order/id:int", "/order/status:text"}, false},
        {"reject", "POST", "/api/v1/pos/orders/1002/reject", Json{{"reason", "closed"}}, "online", 200,
         {"/order/status:text"}, false},
        {"history", "GET", "/api/v1/pos/orders/history?limit=50&status=all", nullptr, "online", 200,
         {"/orders/0/id:int", "/summary/orders_count:int", "/summary/total_sales:real", "/summary/cash_iqd:real",
          "/period/label:text", "/restaurant_name:text"},
         false},
        {"receipt", "GET", "/api/v1/pos/orders/1001/receipt?lang=ar&line_ids=1&settle_currency=both", nullptr, "", 200,
         {"/restaurant/name:text", "/order/items/0/name:text", "/receipt/total:real", "/receipt/is_partial:bool",
          "/receipt/labels:object", "/receipt/amounts/0/amount:real", "/layout/paper_mm:int"},
         false},
        {"reopen", "POST", "/api/v1/pos/orders/reopen", Json{{"order_id", 1001}}, "settled", 200,
         {"/table_id:int", "/table_label:text", "/order/status:text"}, false},

        // Reports
        {"daily", "GET", "/api/v1/pos/reports/daily?pos_register_id=1", nullptr, "settled", 200,
         {"/completed_orders:int", "/completed_total:real", "/open_orders:int", "/debt_total:real",
          "/cash_drawer/balance_iqd:real", "/cash_drawer/usd_rate:real", "/period_label:text", "/shift_start:text",
          "/pos_shift_start:text"},
         false},
        {"range", "GET", "/api/v1/pos/reports/range?from=2025-03-01&to=2025-03-01", nullptr, "settled", 200,
         {"/summary/completed_orders:int", "/summary/completed_total:real", "/summary/cash_drawer:object",
          "/period/label:text"},
         false},
        {"invoices", "GET", "/api/v1/pos/reports/invoices?limit=500", nullptr, "settled", 200,
         {"/invoices/0/order_id:int", "/invoices/0/total:real", "/invoices/0/confirmed_at:text",
          "/invoices/0/settlement_label:text", "/invoices/0/is_debt:bool", "/invoices/0/payment_lines/0/amount:real"},
         false},
        {"debts", "GET", "/api/v1/pos/reports/debts", nullptr, "", 200,
         {"/grand_total:real", "/orders_count:int", "/accounts:list"}, false},
        {"report print", "GET", "/api/v1/pos/reports/print?from=2025-03-01&to=2025-03-01", nullptr, "settled", 200,
         {"/completed_total:real", "/layout:object", "/restaurant_name:text", "/restaurant/name:text",
          "/report/title:text", "/report/currency_symbol:text", "/report/base_currency_code:text",
          "/report/base_currency_name:text", "/report/period_label:text", "/report/printed_at:text",
          "/report/summary/period_start:text", "/report/summary/period_end:text", "/report/summary/tables_count:int",
          "/report/summary/guests_count:int", "/report/summary/completed_orders:int",
          "/report/summary/hospitality_orders:int", "/report/summary/cash_drawer/total_iqd:real",
          "/report/summary/cash_drawer/sales_grand_total_iqd:real", "/report/top_items/0/name:text",
          "/report/top_items/0/qty_sold:real", "/report/top_items/0/revenue:real"},
         false},
        {"shift report print", "GET", "/api/v1/pos/reports/print", nullptr, "settled", 200,
         {"/completed_total:real", "/report_type:text", "/report/summary/shift_start:text",
          "/report/summary/shift_end:text", "/report/summary/cash_drawer/balance_usd:real"},
         false},
        {"shift tables", "GET", "/api/v1/pos/reports/shift-tables", nullptr, "settled", 200,
         {"/financial/cash_iqd:real", "/financial/has_debt:bool", "/dine_in/settled/count:int",
          "/dine_in/settled/tables/0/table_label:text", "/dine_in/settled/tables/0/order_id:int",
          "/delivery/open/orders:list", "/currency_symbol:text"},
         false},
        {"kitchen voids", "GET", "/api/v1/pos/reports/kitchen-voids", nullptr, "dispatched", 200,
         {"/items_count:int", "/lines_total:real", "/items:list", "/items/0/qty:real", "/items/0/service_type:text",
          "/items/0/voided_by_name:text", "/items/0/voided_at:text"},
         false},
        {"station sales", "GET", "/api/v1/pos/reports/station-sales?pos_register_id=1", nullptr, "settled", 200,
         {"/grand_revenue:real", "/grand_qty:real", "/stations/0/station:text", "/stations/0/items/0/qty_sold:real"},
         false},

        // Settings
        {"settings", "GET", "/api/v1/pos/settings", nullptr, "", 200,
         {"/pos_shift_start:text", "/base_currency:text", "/pos_usd_rate:real", "/exchange_currencies/0/code:text",
          "/exchange_currencies/0/rate:real", "/settle_currencies/0:text", "/taxes/service/enabled:bool",
          "/taxes/service/rate:real", "/receipt_layout/paper_mm:int", "/general_report_layout:object",
          "/summary/completed_orders:int"},
         false},
        {"update settings", "PATCH", "/api/v1/pos/settings",
         Json{{"pos_shift_start", "09:00"}, {"pos_shift_end", "01:00"}, {"exchange_rates", Json{{"GBP", 1650.0}}}}, "",
         200, {"/pos_shift_start:text", "/exchange_currencies/3/code:text"}, false},
        {"print config", "GET", "/api/v1/pos/print-config", nullptr, "", 200,
         {"/stations/0/key:text", "/stations/0/font_size:int", "/categories/0/id:int", "/categories/0/print_station:text",
          "/items/0/inherits_category:bool", "/items/0/category_id:int", "/general_report_layout/paper_mm:int"},
         false},
        {"update print config", "PATCH", "/api/v1/pos/print-config",
         Json{{"stations", Json::array({Json{{"key", "kitchen"}, {"label", "Kitchen"}, {"printer", "K1"},
                                             {"font_size", 14}, {"margin_top", 8}, {"margin_bottom", 8},
                                             {"margin_left", 8}, {"margin_right", 8}, {"line_spacing", 4}},
                                        Json{{"key", "cashier"}, {"label", "Cashier"}, {"printer", nullptr},
                                             {"font_size", 13}}})},
              {"categories", Json::array({Json{{"id", 3}, {"print_station", "kitchen"}, {"pos_printer", nullptr}}})},
              {"items", Json::array({Json{{"id", 401}, {"print_station", nullptr}, {"pos_printer", nullptr}}})},
              {"general_report_layout", Json{{"paper_mm", 58}, {"font_size_pt", 12}, {"line_spacing", 4},
                                             {"margin_top", 8}, {"margin_bottom", 8}, {"margin_left", 8},
                                             {"margin_right", 8}}}},
         "", 200, {"/stations/0/printer:text", "/categories/2/print_station:text", "/general_report_layout/paper_mm:int"},
         false},
        {"receipt sample", "GET", "/api/v1/pos/receipt/sample?lang=en", nullptr, "", 200,
         {"/restaurant/name:text", "/order/items/0/name:text", "/receipt/labels:object", "/layout:object"}, false},
        {"registers", "GET", "/api/v1/pos/registers", nullptr, "", 200,
         {"/registers/0/id:int", "/registers/0/name:text", "/registers/0/code:text", "/registers/0/sort_order:int",
          "/registers/0/counter_table_label:text"},
         false},
        {"debt accounts", "GET", "/api/v1/pos/debt-accounts?active_only=0", nullptr, "", 200,
         {"/accounts/0/id:int", "/accounts/0/name:text", "/accounts/0/type:text", "/accounts/0/is_active:bool",
          "/accounts/2/is_active:bool", "/types/person:text"},
         false},
        {"create debt account", "POST", "/api/v1/pos/debt-accounts",
         Json{{"name", "Nour"}, {"type", "person"}, {"notes", "pays weekly"}}, "", 201,
         {"/account/id:int", "/account/is_active:bool", "/account/type_label:text"}, false},
        {"update debt account", "PATCH", "/api/v1/pos/debt-accounts/1", Json{{"is_active", false}}, "", 200,
         {"/account/is_active:bool"}, false},
    };
    return cases;
}

// Tells whether a JSON value is of the named kind. Null and the discarded value that stands for a
// missing pointer match none of the kinds, so an absent field fails a case just as a wrong type
// does.
bool hasKind(const Json &v, const QString &kind)
{
    // Integers and reals are told apart by how the JSON value holds the number: 3 is an int and
    // 3.0 a real, so a money field that comes out as 25000 instead of 25000.0 is caught.
    if (kind == QLatin1String("int"))
        return v.is_number_integer();
    if (kind == QLatin1String("real"))
        return v.is_number_float();
    if (kind == QLatin1String("text"))
        return v.is_string();
    if (kind == QLatin1String("bool"))
        return v.is_boolean();
    if (kind == QLatin1String("list"))
        return v.is_array();
    if (kind == QLatin1String("object"))
        return v.is_object();
    // A misspelt kind in the table ends up here and fails its case instead of passing unnoticed.
    return false;
}

// Every case starts from the seeded restaurant with one open order (1001) on table 3: two lamb
// kebabs (line 1, kitchen) and a cola (line 2, bar).
void baseOrder(StandinHarness &h)
{
    const auto r = h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items"),
                          Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 2.0}}, Json{{"item_id", 303}, {"qty", 1.0}}})}},
                          h.ownerToken());
    QCOMPARE(r.status, 200);
    // Later requests name 1001 outright, so a change in the numbering shows up here and not just
    // as puzzling refusals in unrelated cases.
    QCOMPARE(r.body["order"]["id"].get<qint64>(), 1001);
}

// Moves the base order on to the state a case needs, through the server's own routes or, for the
// online order, directly on the restaurant. It expects baseOrder to have run. A word that matches
// none of the branches leaves the order as it is.
void prepare(StandinHarness &h, const QString &prep)
{
    const QString token = h.ownerToken();
    if (prep == QLatin1String("dispatched")) {
        // Sends the open lines to their stations, which creates the print jobs that the poll,
        // acknowledge and fail cases need.
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/dispatch"), Json::object(), token).status, 200);
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items/2/void"),
                        Json{{"reason", "spilt"}, {"qty", 1.0}}, token)
                     .status,
                 200);
    } else if (prep == QLatin1String("online")) {
        // A delivery order has no table, hence the nullopt. The expected id 1002 follows 1001 and
        // so depends on baseOrder having run first. The phone number is what the pending orders
        // case reads back as text.
        QCOMPARE(h.restaurant.placeOnlineOrder(QStringLiteral("delivery"), std::nullopt, {{201, 2, std::nullopt}},
                                               QStringLiteral("07700000001"), QStringLiteral("Street 1")),
                 1002);
    } else if (prep == QLatin1String("settled")) {
        // Pays the open order of table 3, so that the reports have a completed sale and the reopen
        // case has an order to bring back. The body gives no order_id; the table alone selects the
        // order.
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/settle"),
                        Json{{"settlement_type", "cash"}, {"received_iqd", 50000.0}, {"pos_register_id", 1},
                             {"receipt_lang", "ar"}, {"settlement_id", "s-1"}},
                        token)
                     .status,
                 200);
    }
}

} // namespace

// Each test function builds its own StandinHarness, so rows can run alone or in any order.
class TestStandinRoutes : public QObject
{
    Q_OBJECT

private slots:
    // Rows carry a position instead of the case itself, so RouteCase needs no Qt meta-type, and a
    // failed row is reported under the case's name.
    void answersItsShape_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < routeCases().size(); ++i)
            QTest::newRow(routeCases()[i].name) << i;
    }
    // Sends one case and checks three things in turn: the exact status, that the body is an
    // object, and the kind of value behind each listed pointer.
    void answersItsShape()
    {
        QFETCH(int, index);
        const RouteCase &c = routeCases()[index];
        StandinHarness h;
        baseOrder(h);
        // Comes after baseOrder because the dispatch and the settlement act on the order that
        // baseOrder opened.
        prepare(h, QString::fromLatin1(c.prep));
        // Open cases go with an empty token, which shows that they need none; the others go as the
        // owner, whose permissions cover the requests of the table.
        const auto reply = h.call(QString::fromLatin1(c.method), QString::fromLatin1(c.target), c.body,
                                  c.open ? QString() : h.ownerToken());
        // The body goes into the failure message, since an error answer names the field that was
        // refused.
        QVERIFY2(reply.status == c.status, reply.body.dump().c_str());
        QVERIFY(reply.body.is_object());
        for (const QString &entry : c.shape) {
            // "/order/total:real" splits into the pointer "/order/total" and the kind "real"; the
            // pointers themselves hold no colon.
            const QString pointer = entry.section(QLatin1Char(':'), 0, 0);
            const QString kind = entry.section(QLatin1Char(':'), 1);
            // A missing pointer gives a discarded value, so the check below can report which
            // pointer failed and what was found there.
            const Json v = at(reply.body, pointer.toLatin1().constData());
            QVERIFY2(hasKind(v, kind), qPrintable(QStringLiteral("%1 is %2, expected %3")
                                                      .arg(pointer, QString::fromStdString(v.dump()), kind)));
        }
    }

    // Gives two rows to each protected case: one without a token and one with a token that the
    // restaurant did not issue.
    void refusesWithoutAValidToken_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("token");
        for (int i = 0; i < routeCases().size(); ++i) {
            // Open cases are skipped, yet i remains the position in the full table, so the index
            // still finds the right case.
            if (routeCases()[i].open)
                continue;
            QTest::addRow("%s, no token", routeCases()[i].name) << i << QString();
            QTest::addRow("%s, unknown token", routeCases()[i].name) << i << QStringLiteral("not-a-token");
        }
    }
    // Sends the case in the same prepared state in which answersItsShape gets its success, so the
    // token is the one thing left to cause the 401.
    void refusesWithoutAValidToken()
    {
        QFETCH(int, index);
        QFETCH(QString, token);
        const RouteCase &c = routeCases()[index];
        StandinHarness h;
        baseOrder(h);
        prepare(h, QString::fromLatin1(c.prep));
        // Counted after the preparation, whose own changes are already in the log. The refused
        // request itself must add no entry.
        const int before = int(h.restaurant.changeLog().size());
        const auto reply = h.call(QString::fromLatin1(c.method), QString::fromLatin1(c.target), c.body, token);
        QCOMPARE(reply.status, 401);
        QVERIFY(reply.body["message"].is_string());
        QCOMPARE(int(h.restaurant.changeLog().size()), before);
    }

    // Runs the open cases one after another on one restaurant without a base order, so such a case
    // may depend neither on order 1001 nor on a prep word.
    void openRoutesNeedNoToken()
    {
        StandinHarness h;
        for (const auto &c : routeCases())
            if (c.open)
                QCOMPARE(h.call(QString::fromLatin1(c.method), QString::fromLatin1(c.target), c.body).status, c.status);
    }

    void signedOutTokenIsRefused()
    {
        StandinHarness h;
        const QString token = h.cashierToken();
        // This success proves that the token worked, so the 401 after the logout is due to the
        // logout.
        QCOMPARE(h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/bootstrap"), nullptr, token).status, 200);
        QCOMPARE(h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/logout"), Json::object(), token).status, 200);
        QCOMPARE(h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/bootstrap"), nullptr, token).status, 401);
    }

    // Shows the sign-in rules by example: an email works in place of the login, letter case in the
    // login does not matter, and a restaurant slug or id, when given, must be this restaurant's
    // even if the password is right.
    void signInIsChecked_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("email and password") << R"({"login":"owner@velmora-demo.invalid","password":"owner-demo-pass"})" << 200;
        QTest::newRow("login in capitals") << R"({"login":"CASHIER","password":"cashier-demo-pass"})" << 200;
        // A valid password, but another user's, so the password is matched against the named user
        // and not against the whole staff.
        QTest::newRow("wrong password") << R"({"login":"owner","password":"cashier-demo-pass"})" << 401;
        // An unknown name gets the same status as a wrong password.
        QTest::newRow("unknown user") << R"({"login":"nobody","password":"owner-demo-pass"})" << 401;
        QTest::newRow("other restaurant slug")
            << R"({"login":"owner","password":"owner-demo-pass","restaurant_slug":"elsewhere"})" << 401;
        // The restaurant's id is 7, as the login case in the table sends it, so 8 is refused
        // despite the right password.
        QTest::newRow("other restaurant id") << R"({"login":"owner","password":"owner-demo-pass","restaurant_id":8})" << 401;
    }
    void signInIsChecked()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        StandinHarness h;
        // Parsed here, so the body of a row has to be well-formed JSON or the parse throws.
        const auto reply = h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/login"), Json::parse(body.toStdString()));
        QCOMPARE(reply.status, status);
        // A token in the answer is not enough: the restaurant must also resolve it to a user. A
        // refusal carries a message and has no token key.
        if (status == 200)
            QVERIFY(h.restaurant.userForToken(QString::fromStdString(reply.body["token"].get<std::string>())).has_value());
        else
            QVERIFY(reply.body["message"].is_string() && !reply.body.contains("token"));
    }

    void updateCheckNamesANewerVersion()
    {
        StandinHarness h;
        // Announces 1.2.0 as a forced update with 3600 seconds left. The two full checks below
        // differ only in the version they report.
        standin::Restaurant::AppUpdate update;
        update.latestVersion = QStringLiteral("1.2.0");
        update.phase = QStringLiteral("forced");
        update.secondsRemaining = 3600;
        h.restaurant.setAppUpdate(update);
        const QString check = QStringLiteral("/api/v1/app-updates/check?product=pos&platform=windows&current_version=");
        // A terminal at 1.0.0 is behind 1.2.0, so the announced phase and countdown come back as
        // they were set.
        const Json older = h.call(QStringLiteral("GET"), check + QStringLiteral("1.0.0")).body;
        QCOMPARE(older["update_available"], Json(true));
        QCOMPARE(older["phase"], Json("forced"));
        QCOMPARE(older["latest_version"], Json("1.2.0"));
        QCOMPARE(older["seconds_remaining"], Json(3600));
        QVERIFY(older["download_url"].is_string());
        // At the latest version the phase is "ok" although the announcement says "forced": the
        // announced phase is for terminals that are behind.
        const Json current = h.call(QStringLiteral("GET"), check + QStringLiteral("1.2.0")).body;
        QCOMPARE(current["update_available"], Json(false));
        QCOMPARE(current["phase"], Json("ok"));
        // Leaves out the product, which the route requires; the answer is a 422 and not a guess at
        // a default.
        QCOMPARE(h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/app-updates/check?platform=windows&current_version=1.0.0")).status,
                 422);
    }

    // Lists requests that the cashier's permissions do not cover. The prep word puts the order
    // into the state the request is about, such as a line already sent to the kitchen or an order
    // already paid.
    void refusesWhatTheUserMayNotDo_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("prep");
        QTest::newRow("discount") << "POST" << "/api/v1/pos/tables/3/discount"
                                  << R"({"discount_type":"fixed","discount_value":1000.0})" << "";
        QTest::newRow("whole order free") << "POST" << "/api/v1/pos/tables/3/hospitality" << R"({"is_hospitality":true})" << "";
        QTest::newRow("free line") << "POST" << "/api/v1/pos/tables/3/items/1/hospitality" << R"({"is_hospitality":true})"
                                   << "";
        // The owner succeeds with this same body in the same state in the route table, so what is
        // left to refuse is the user.
        QTest::newRow("void a sent line") << "POST" << "/api/v1/pos/tables/3/items/1/void"
                                          << R"({"reason":"dropped","qty":1.0})" << "dispatched";
        QTest::newRow("cancel an order") << "POST" << "/api/v1/pos/tables/3/release" << R"({"reason":"left early"})" << "";
        QTest::newRow("reopen") << "POST" << "/api/v1/pos/orders/reopen" << R"({"order_id":1001})" << "settled";
        QTest::newRow("daily report") << "GET" << "/api/v1/pos/reports/daily" << "" << "";
        QTest::newRow("settings") << "PATCH" << "/api/v1/pos/settings" << R"({"pos_shift_start":"07:00"})" << "";
        // An empty floor list is a 422 for the owner in validatesInput; the 403 expected here
        // means that the permission is checked before the body.
        QTest::newRow("floor plan") << "PUT" << "/api/v1/pos/floor-plan" << R"({"floors":[]})" << "";
        QTest::newRow("debt account") << "POST" << "/api/v1/pos/debt-accounts" << R"({"name":"X","type":"person"})" << "";
    }
    // Sends the request with the cashier's valid token, so the refusal is a 403 and not the 401 of
    // a missing sign-in. The owner reads table 3 before and after.
    void refusesWhatTheUserMayNotDo()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        QFETCH(QString, prep);
        StandinHarness h;
        baseOrder(h);
        prepare(h, prep);
        // Taken after prepare, so the comparison at the end covers the refused request alone.
        const Json before = h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/3"), nullptr, h.ownerToken()).body;
        // A row without a body passes a null JSON value, which goes out as no body; parsing an
        // empty text would throw.
        const auto reply = h.call(method, target, body.isEmpty() ? Json() : Json::parse(body.toStdString()), h.cashierToken());
        QCOMPARE(reply.status, 403);
        QVERIFY(reply.body["message"].is_string());
        QCOMPARE(h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/3"), nullptr, h.ownerToken()).body, before);
    }

    // A row breaks a rule and names the key its error must be filed under. Keys inside lists are
    // written with dots and positions from zero, so "items.0.qty" is the quantity of the first
    // item sent.
    void validatesInput_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("prep");
        QTest::addColumn<QString>("field");
        const QString items = QStringLiteral("/api/v1/pos/tables/3/items");
        QTest::newRow("no items") << "POST" << items << R"({})" << "" << "items";
        QTest::newRow("items not a list") << "POST" << items << R"({"items":"x"})" << "" << "items";
        QTest::newRow("empty items") << "POST" << items << R"({"items":[]})" << "" << "items";
        // Zero is already out of range: an added quantity must be above it.
        QTest::newRow("qty zero") << "POST" << items << R"({"items":[{"item_id":101,"qty":0.0}]})" << "" << "items.0.qty";
        // Item 101 exists, but its id given as text is refused instead of being converted.
        QTest::newRow("item id text") << "POST" << items << R"({"items":[{"item_id":"101"}]})" << "" << "items.0.item_id";
        QTest::newRow("unknown item") << "POST" << items << R"({"items":[{"item_id":9999,"qty":1.0}]})" << "" << "items.0.item_id";
        // Variant 3011 is not one of item 101's. The row also leaves qty out, and the error is
        // still expected under the variant.
        QTest::newRow("foreign variant") << "POST" << items << R"({"items":[{"item_id":101,"variant_id":3011}]})" << ""
                                         << "items.0.variant_id";
        // Order 1001 stands on table 3, so an addition to table 4 that names it is refused;
        // otherwise a terminal with an outdated view could put lines on the wrong order.
        QTest::newRow("order id of another table") << "POST" << "/api/v1/pos/tables/4/items"
                                                   << R"({"items":[{"item_id":101}],"order_id":1001})" << "" << "order_id";
        // Both 0 and 100 are refused, while other tests have 3 and 4 accepted, so the accepted
        // range starts above zero and ends below 100.
        QTest::newRow("guests zero") << "PATCH" << "/api/v1/pos/tables/3/order" << R"({"guest_count":0})" << "" << "guest_count";
        QTest::newRow("guests 100") << "PATCH" << "/api/v1/pos/tables/3/order" << R"({"guest_count":100})" << "" << "guest_count";
        // With no field sent there is no culprit to name, so the error goes under guest_count; the
        // empty line edit below uses qty in the same way.
        QTest::newRow("order edit without fields") << "PATCH" << "/api/v1/pos/tables/3/order" << R"({})" << "" << "guest_count";
        QTest::newRow("line qty negative") << "PATCH" << "/api/v1/pos/tables/3/items/1" << R"({"qty":-1.0})" << "" << "qty";
        QTest::newRow("line edit without fields") << "PATCH" << "/api/v1/pos/tables/3/items/1" << R"({})" << "" << "qty";
        QTest::newRow("sent line reduced by an edit") << "PATCH" << "/api/v1/pos/tables/3/items/1" << R"({"qty":1.0})"
                                                      << "dispatched" << "qty";
        // The line holds two units, so five cannot be taken off it.
        QTest::newRow("void more than the line") << "POST" << "/api/v1/pos/tables/3/items/1/void" << R"({"qty":5.0})" << ""
                                                 << "qty";
        // The quantity is fine; a single letter is too short a reason for a line already sent.
        QTest::newRow("void sent line, short reason") << "POST" << "/api/v1/pos/tables/3/items/1/void"
                                                      << R"({"qty":1.0,"reason":"x"})" << "dispatched" << "reason";
        // Refused at the route, although discountAmount caps a percentage above 100 by itself.
        QTest::newRow("percent above 100") << "POST" << "/api/v1/pos/tables/3/discount"
                                           << R"({"discount_type":"percent","discount_value":150.0})" << "" << "discount_value";
        QTest::newRow("discount as text") << "POST" << "/api/v1/pos/tables/3/discount" << R"({"discount_value":"ten"})" << ""
                                          << "discount_value";
        QTest::newRow("hospitality flag missing") << "POST" << "/api/v1/pos/tables/3/hospitality" << R"({})" << ""
                                                  << "is_hospitality";
        // Three characters long, but a single letter between blanks does not count as a reason.
        QTest::newRow("release without reason") << "POST" << "/api/v1/pos/tables/3/release" << R"({"reason":" x "})" << ""
                                                << "reason";
        // to_table is sent as text, as in the accepted transfer to "5"; the order already stands
        // on table 3, so there is nowhere to move the line.
        QTest::newRow("transfer to itself") << "POST" << "/api/v1/pos/tables/3/transfer"
                                            << R"({"to_table":"3","line_ids":[1]})" << "" << "to_table";
        QTest::newRow("transfer to no table") << "POST" << "/api/v1/pos/tables/3/transfer"
                                              << R"({"to_table":"999","line_ids":[1]})" << "" << "to_table";
        QTest::newRow("transfer nothing") << "POST" << "/api/v1/pos/tables/3/transfer" << R"({"to_table":"5","line_ids":[]})"
                                          << "" << "line_ids";
        QTest::newRow("transfer a foreign line") << "POST" << "/api/v1/pos/tables/3/transfer"
                                                 << R"({"to_table":"5","line_ids":[1,77]})" << "" << "line_ids";
        const QString settle = QStringLiteral("/api/v1/pos/tables/3/settle");
        QTest::newRow("settle by card") << "POST" << settle << R"({"settlement_type":"card"})" << "" << "settlement_type";
        // A debt needs an account to go on. The next row names one that takes no more debts and
        // gets its error under the same key.
        QTest::newRow("debt without account") << "POST" << settle << R"({"settlement_type":"debt"})" << "" << "debt_account_id";
        QTest::newRow("debt on closed account") << "POST" << settle << R"({"settlement_type":"debt","debt_account_id":3})" << ""
                                                << "debt_account_id";
        QTest::newRow("negative paid dinars") << "POST" << settle << R"({"settlement_type":"cash","paid_iqd":-5.0})" << ""
                                              << "paid_iqd";
        QTest::newRow("unknown currency") << "POST" << settle << R"({"settlement_type":"cash","settle_currency":"dollar"})"
                                          << "" << "settle_currency";
        // GBP has no rate in the seeded restaurant, so an amount in it could not be converted; the
        // "update settings" case is what sets one.
        QTest::newRow("currency without a rate") << "POST" << settle << R"({"settlement_type":"cash","settle_currency":"GBP"})"
                                                 << "" << "settle_currency";
        // Table 6 has no order. Nothing in the body is at fault, so the error key is "table".
        QTest::newRow("settle an empty table") << "POST" << "/api/v1/pos/tables/6/settle" << R"({"settlement_type":"cash"})"
                                               << "" << "table";
        QTest::newRow("login without password") << "POST" << "/api/v1/pos/auth/login" << R"({"login":"owner"})" << ""
                                                << "password";
        QTest::newRow("wrong activation password") << "POST" << "/api/v1/device/activate"
                                                   << R"({"restaurant_slug":"velmora-demo","activation_password":"nope"})"
                                                   << "" << "activation_password";
        // This is the cashier's password, good for signing in but not as the owner's. The answer
        // is a 422 on the field, not the 401 of a failed sign-in.
        QTest::newRow("wrong owner password") << "POST" << "/api/v1/pos/auth/verify-owner-password"
                                              << R"({"password":"cashier-demo-pass"})" << "" << "password";
        QTest::newRow("no floors") << "PUT" << "/api/v1/pos/floor-plan" << R"({"floors":[]})" << "" << "floors";
        // "D1" and "d1 " count as the same label once blanks and letter case are set aside. The
        // error points at the second table, position 1, and not at the first.
        QTest::newRow("same label twice")
            << "PUT" << "/api/v1/pos/floor-plan"
            << R"({"floors":[{"id":3,"name":"D","section":"delivery","tables":[{"id":9,"label":"D1"},{"label":"d1 "}]}]})"
            << "" << "floors.0.tables.1.label";
        // The new plan has no table 3, which still carries order 1001, so saving it is refused as
        // a whole.
        QTest::newRow("busy table removed") << "PUT" << "/api/v1/pos/floor-plan"
                                            << R"({"floors":[{"name":"Only","section":"dine_in","tables":[]}]})" << ""
                                            << "floors";
        QTest::newRow("shift time") << "PATCH" << "/api/v1/pos/settings" << R"({"pos_shift_start":"25:00"})" << ""
                                    << "pos_shift_start";
        QTest::newRow("tax rate") << "PATCH" << "/api/v1/pos/settings" << R"({"pos_tax_service_rate":150.0})" << ""
                                  << "pos_tax_service_rate";
        // A rate of zero cannot convert anything. The key ends in the currency code, because
        // exchange_rates is an object and not a list.
        QTest::newRow("exchange rate") << "PATCH" << "/api/v1/pos/settings" << R"({"exchange_rates":{"GBP":0}})" << ""
                                       << "exchange_rates.GBP";
        QTest::newRow("no stations") << "PATCH" << "/api/v1/pos/print-config"
                                     << R"({"stations":[],"categories":[],"items":[],"general_report_layout":null})" << ""
                                     << "stations";
        // Station keys are compared without surrounding blanks, so "bar " repeats "bar" and the
        // second entry takes the error.
        QTest::newRow("station twice")
            << "PATCH" << "/api/v1/pos/print-config"
            << R"({"stations":[{"key":"bar"},{"key":"bar "}],"categories":[],"items":[],"general_report_layout":null})"
            << "" << "stations.1.key";
        // "grill" is not among the stations in the same body, so the category would point nowhere.
        QTest::newRow("unknown station")
            << "PATCH" << "/api/v1/pos/print-config"
            << R"({"stations":[{"key":"bar"}],"categories":[{"id":1,"print_station":"grill"}],"items":[],"general_report_layout":null})"
            << "" << "categories.0.print_station";
        QTest::newRow("debt account type") << "POST" << "/api/v1/pos/debt-accounts" << R"({"name":"X","type":"alien"})" << ""
                                           << "type";
        // Query parameters are reported in the same form as body fields, under their own name.
        QTest::newRow("range without from") << "GET" << "/api/v1/pos/reports/range?to=2025-03-01" << "" << "" << "from";
        // A date with the day first is refused; the form accepted elsewhere is year, month, day,
        // as in 2025-03-01.
        QTest::newRow("range with a bad date") << "GET" << "/api/v1/pos/reports/range?from=01-03-2025&to=2025-03-01" << ""
                                               << "" << "from";
        // Begins like an object but does not parse, so validatesInput sends it raw and the error
        // is filed under "body".
        QTest::newRow("body not JSON") << "POST" << items << "{items:" << "" << "body";
    }
    // Applies one row and checks the answer in steps: status 422, a message that is not empty, and
    // a list of texts under the expected key. The request goes as the owner, so no missing
    // permission can answer in place of the validation.
    void validatesInput()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        QFETCH(QString, prep);
        QFETCH(QString, field);
        StandinHarness h;
        baseOrder(h);
        prepare(h, prep);
        const Json before = h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/3"), nullptr, h.ownerToken()).body;
        // Picks the way of sending. No body goes as a null value and a well-formed object as
        // parsed JSON, both through call; anything else must go raw, because Json::parse would
        // throw on it. For "{items:" the first character fits but accept says no, so callRaw sends
        // the bytes as they are.
        const auto reply = body.isEmpty() || (body.startsWith(QLatin1Char('{')) && Json::accept(body.toStdString()))
            ? h.call(method, target, body.isEmpty() ? Json() : Json::parse(body.toStdString()), h.ownerToken())
            : h.callRaw(method, target, body.toUtf8(), h.ownerToken());
        QVERIFY2(reply.status == 422, reply.body.dump().c_str());
        QVERIFY(reply.body["message"].is_string() && !reply.body["message"].get<std::string>().empty());
        const Json &errors = reply.body["errors"];
        // The key is flat: "items.0.qty" is one key with dots in it, not a path. It is tested with
        // contains first, because indexing a const JSON object requires the key to exist.
        QVERIFY2(errors.contains(field.toStdString()), errors.dump().c_str());
        QVERIFY(errors[field.toStdString()].is_array() && errors[field.toStdString()][0].is_string());
        // The comparison covers the whole answer for the table, including the order's
        // state_version, so even a change that was made and taken back could show here.
        QCOMPARE(h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/3"), nullptr, h.ownerToken()).body, before);
    }

    // The words the server writes for the terminal come in the language the request names: a
    // Turkish till shows no Arabic account types, and its receipts name the taxes in the receipt's
    // language when the restaurant gave them no name of its own.
    void writesItsWordsInTheRequestLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("types"); // person, company, owner
        QTest::addColumn<QString>("serviceTax");
        // Arabic and Persian share the word for a person, so it takes the company, the owner and
        // the tax to tell these two rows apart.
        QTest::newRow("Arabic") << "ar" << QStringList{QStringLiteral("شخص"), QStringLiteral("شركة"), QStringLiteral("المالك")}
                                << QStringLiteral("ضريبة الخدمة");
        QTest::newRow("Turkish") << "tr" << QStringList{QStringLiteral("Kişi"), QStringLiteral("Şirket"), QStringLiteral("Sahip")}
                                 << QStringLiteral("Servis vergisi");
        QTest::newRow("English") << "en" << QStringList{QStringLiteral("Person"), QStringLiteral("Company"), QStringLiteral("Owner")}
                                 << QStringLiteral("Service tax");
        QTest::newRow("Persian") << "fa" << QStringList{QStringLiteral("شخص"), QStringLiteral("شرکت"), QStringLiteral("مالک")}
                                 << QStringLiteral("مالیات خدمات");
        QTest::newRow("Kurdish") << "ku" << QStringList{QStringLiteral("کەس"), QStringLiteral("کۆمپانیا"), QStringLiteral("خاوەن")}
                                 << QStringLiteral("باجی خزمەتگوزاری");
    }
    // Follows the lang parameter through three answers: the account list, the answer to a new
    // account and the receipt of order 1001.
    void writesItsWordsInTheRequestLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, types);
        QFETCH(QString, serviceTax);
        StandinHarness h;
        // get throws when the value is not a string, so a caption of another type fails the row.
        const auto text = [](const Json &v) { return QString::fromStdString(v.get<std::string>()); };
        // active_only=0 asks for inactive accounts too; the checks below read three seeded
        // accounts, in the order person, company, owner.
        const Json accounts =
            h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/debt-accounts?active_only=0&lang=") + lang, nullptr,
                   h.ownerToken())
                .body;
        QCOMPARE((QStringList{text(accounts["types"]["person"]), text(accounts["types"]["company"]),
                              text(accounts["types"]["owner"])}),
                 types);
        // The accounts' own labels must agree with the types map, so both are held against the
        // same three words.
        QCOMPARE((QStringList{text(accounts["accounts"][0]["type_label"]), text(accounts["accounts"][1]["type_label"]),
                              text(accounts["accounts"][2]["type_label"])}),
                 types);
        // The request sends the code "company" whatever the language; the label in the answer is
        // the translated word, at position 1 of the list.
        const Json created = h.call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/debt-accounts?lang=") + lang,
                                    Json{{"name", "Nour"}, {"type", "company"}}, h.ownerToken())
                                 .body;
        QCOMPARE(text(created["account"]["type_label"]), types.at(1));

        // The receipt below is that of order 1001, so the order has to exist from here on; the
        // account checks above need none.
        baseOrder(h);
        const Json receipt =
            h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/orders/1001/receipt?lang=") + lang, nullptr, h.ownerToken())
                .body;
        // The restaurant's own name for the tax and the translated caption are separate fields.
        // The first is empty here, which leaves labels.tax_service to supply the words.
        QCOMPARE(text(receipt["receipt"]["tax_service_label"]), QString());
        QCOMPARE(text(receipt["receipt"]["labels"]["tax_service"]), serviceTax);
    }

    // The receipt sample answers every caption in the language asked (no Arabic caption on a
    // Kurdish, Persian, English or Turkish receipt), and names the asking user as its cashier.
    void receiptSampleInTheLanguageAsked_data()
    {
        QTest::addColumn<QString>("lang");
        // One known caption per language. The script checks cannot tell English from Turkish or
        // Kurdish from Persian; this exact word does.
        QTest::addColumn<QString>("cashierPrefix");
        QTest::newRow("Arabic") << "ar" << QStringLiteral("الكاشير");
        QTest::newRow("Kurdish") << "ku" << QStringLiteral("کاشێر");
        QTest::newRow("Persian") << "fa" << QStringLiteral("صندوقدار");
        QTest::newRow("English") << "en" << QStringLiteral("Cashier");
        QTest::newRow("Turkish") << "tr" << QStringLiteral("Kasiyer");
    }
    // Checks one caption word for word and the rest by their letters, so a caption left in Arabic
    // is found without listing the translations here.
    void receiptSampleInTheLanguageAsked()
    {
        QFETCH(QString, lang);
        QFETCH(QString, cashierPrefix);
        StandinHarness h;
        const auto text = [](const Json &v) { return QString::fromStdString(v.get<std::string>()); };
        const Json sample =
            h.call(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/receipt/sample?lang=") + lang, nullptr, h.ownerToken()).body;
        // A reference into sample, which therefore has to stay alive as long as receipt is used.
        const Json &receipt = sample["receipt"];
        QCOMPARE(text(receipt["lang"]), lang);
        QCOMPARE(text(receipt["labels"]["cashier_prefix"]), cashierPrefix);
        // Letters only Arabic writes (ة, ي, ك); Kurdish and Persian use their own forms.
        static const QRegularExpression arabicOnly(QStringLiteral("[\\x{0629}\\x{064A}\\x{0643}]"));
        // This range also holds the letters of Kurdish and Persian, so it is applied to the
        // languages in Latin script alone.
        static const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        // service_type_label sits beside labels and not inside it, so the loop below would miss
        // it.
        QStringList captions{text(receipt["service_type_label"])};
        // Walks whatever labels holds, so a caption added there later is checked without a change
        // to the test.
        for (const auto &[key, value] : receipt["labels"].items())
            captions << text(value);
        for (const QString &caption : captions) {
            // The Kurdish prefix passes because its first letter is U+06A9, while the Arabic
            // U+0643 would fail. For English and Turkish a single character from the Arabic block
            // is enough to fail. The Arabic row passes through without a check on its letters.
            if (lang == QLatin1String("ku") || lang == QLatin1String("fa"))
                QVERIFY2(!caption.contains(arabicOnly), qPrintable(caption));
            else if (lang != QLatin1String("ar"))
                QVERIFY2(!caption.contains(arabicScript), qPrintable(caption));
        }
        // A user's name is data and not a caption, so the expected text is the same in the five
        // languages.
        QCOMPARE(text(receipt["cashier_name"]), QStringLiteral("Layla Owner"));
    }
};

POS_TEST(TestStandinRoutes)
#include "test_standin_routes.moc"
