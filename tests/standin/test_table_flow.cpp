#include "standin_harness.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QtTest>

using standin::Json;

namespace {

// Ends in a slash, so callers append the table number and the action directly, as in "3/items".
const QString kTables = QStringLiteral("/api/v1/pos/tables/");

// Turns order lines into their ids, in reply order, so one comparison checks which lines an order
// holds and how they are sorted. The ids become strings because QCOMPARE reports the first
// differing entry of a QStringList.
QStringList ids(const Json &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << QString::number(l["id"].get<qint64>());
    return out;
}

// Reduces logged changes to their kinds and keeps the log's order, so a table's whole history can
// be compared with one list.
QStringList kinds(const QList<standin::AppliedChange> &changes)
{
    QStringList out;
    for (const auto &c : changes)
        out << c.kind;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, so helpers must stay above that section: seatTable3()
// takes no arguments and would be run as a test of its own if it were moved there.
class TestTableFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinHarness> h;

    // An empty token means the owner, so these two helpers cannot send a request without a login.
    // They also pass no table session; calls that need one go to h->call directly.
    StandinHarness::Reply post(const QString &path, const Json &body, const QString &token = QString())
    {
        return h->call(QStringLiteral("POST"), path, body, token.isEmpty() ? h->ownerToken() : token);
    }
    StandinHarness::Reply get(const QString &path, const QString &token = QString())
    {
        return h->call(QStringLiteral("GET"), path, nullptr, token.isEmpty() ? h->ownerToken() : token);
    }
    // Reads the table afresh on each call, so a result kept in a variable is a snapshot from
    // before later requests. It is null when the table has no open order, as after a release or a
    // whole-table move.
    Json tableOrder(int table) { return get(kTables + QString::number(table)).body["order"]; }
    // Table 3: two lamb kebabs (kitchen) and a cola (bar); order 1001, lines 1 and 2.
    void seatTable3()
    {
        // The cola has no qty and counts as one. That gives 2 x 12,000 + 1,000 = 25,000, and with
        // 2,500 service the 27,500 that later checks expect. Other prices or quantities here would
        // change those sums too.
        const auto r = post(kTables + QStringLiteral("3/items"),
                            Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 2.0}}, Json{{"item_id", 303}}})}});
        QCOMPARE(r.status, 200);
    }
    // A cash payment of 30,000 dinars, which covers the 27,500 due on a seated table 3 and leaves
    // 2,500 change. The caller picks the settlement id, since that is what tells a repeated
    // request from a new payment.
    Json settleBody(const char *settlementId)
    {
        return Json{{"settlement_type", "cash"}, {"settle_currency", "IQD"}, {"received_iqd", 30000.0},
                    {"pos_register_id", 1}, {"receipt_lang", "ar"}, {"settlement_id", settlementId}};
    }

private slots:
    // Qt Test calls init and cleanup around every data row as well as every plain test, so the
    // rows of a data-driven test do not see each other's orders or settlements.
    void init() { h = std::make_unique<StandinHarness>(); }
    void cleanup() { h.reset(); }

    // Follows one table session through a claim, a takeover by a second user, a release and a
    // return. The session token, not just the login, is passed with heartbeats and the release,
    // hence the direct calls.
    void tableHeldElsewhereIsOccupied()
    {
        const auto mine = get(kTables + QStringLiteral("3/claim"));
        QCOMPARE(mine.status, 200);
        const QString session = QString::fromStdString(mine.body["session_token"].get<std::string>());

        QCOMPARE(h->call(QStringLiteral("POST"), kTables + QStringLiteral("3/session/heartbeat"), Json::object(),
                         h->ownerToken(), session)
                     .status,
                 200);
        Json plan = get(QStringLiteral("/api/v1/pos/floor-plan")).body;
        // Table 3 is at index 2 of the first floor. The plan shows the holder's name, not a token.
        QCOMPARE(at(plan, "/floors/0/tables/2/occupied_by"), Json("Layla Owner"));
        // Claiming again as the same user returns the same token, so a terminal that repeats its
        // claim does not lose its session.
        QCOMPARE(get(kTables + QStringLiteral("3/claim")).body["session_token"], Json(session.toStdString()));

        // A second terminal may open the table too: its claim takes the session, and the first
        // terminal's next heartbeat names the new holder (the word is the terminal's own).
        const auto theirs = get(kTables + QStringLiteral("3/claim"), h->cashierToken());
        QCOMPARE(theirs.status, 200);
        const QString theirSession = QString::fromStdString(theirs.body["session_token"].get<std::string>());
        QVERIFY(theirSession != session);
        // The owner still sends the old token. The 409 names the new holder and carries no message
        // text.
        const auto beat = h->call(QStringLiteral("POST"), kTables + QStringLiteral("3/session/heartbeat"), Json::object(),
                                  h->ownerToken(), session);
        QCOMPARE(beat.status, 409);
        QCOMPARE(beat.body["occupied_by"], Json("Omar Cashier"));
        QVERIFY(!beat.body.contains("message"));
        plan = get(QStringLiteral("/api/v1/pos/floor-plan")).body;
        QCOMPARE(at(plan, "/floors/0/tables/2/occupied_by"), Json("Omar Cashier"));
        QCOMPARE(h->call(QStringLiteral("POST"), kTables + QStringLiteral("3/session/release"), Json::object(),
                         h->cashierToken(), theirSession)
                     .body["released"],
                 Json(true));
        // Released: the first terminal's next beat takes the table back.
        QCOMPARE(h->call(QStringLiteral("POST"), kTables + QStringLiteral("3/session/heartbeat"), Json::object(),
                         h->ownerToken(), session)
                     .status,
                 200);
    }

    // Moves the harness clock instead of waiting. One second past the session lifetime, the
    // owner's silent claim no longer counts and the cashier can claim.
    void quietSessionCanBeTakenOver()
    {
        QCOMPARE(get(kTables + QStringLiteral("3/claim")).status, 200);
        h->clock = h->clock.addSecs(standin::Restaurant::kSessionTtlSeconds + 1);
        QCOMPARE(get(kTables + QStringLiteral("3/claim"), h->cashierToken()).status, 200);

        // The owner's late heartbeat does not win the table back: the cashier's claim stands and
        // is named in the refusal. Taking it back needs a new claim, which follows a minute later.
        const auto beat = post(kTables + QStringLiteral("3/session/heartbeat"), Json::object());
        QCOMPARE(beat.status, 409);
        QCOMPARE(beat.body["occupied_by"], Json("Omar Cashier"));
        h->clock = h->clock.addSecs(60);
        QCOMPARE(get(kTables + QStringLiteral("3/claim")).status, 200);
    }

    // A terminal that lost the answer to a settlement sends it again with the same settlement id.
    // The repeat must be recognised without taking money, closing another order or printing a
    // second receipt.
    void repeatedSettlementIsAnsweredAsDuplicate()
    {
        seatTable3();
        const auto first = post(kTables + QStringLiteral("3/settle"), settleBody("5f0c1e2a-1111-4aaa-8bbb-123456789abc"),
                                h->cashierToken());
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body["order"]["status"], Json("completed"));
        // 24,000 + 1,000 makes 25,000; 10% service adds 2,500.
        QCOMPARE(first.body["order"]["total"], Json(27500.0));

        const auto again = post(kTables + QStringLiteral("3/settle"), settleBody("5f0c1e2a-1111-4aaa-8bbb-123456789abc"),
                                h->cashierToken());
        // The refusal marks itself as a duplicate and names the settled order, so the terminal can
        // tell that its payment did arrive.
        QCOMPARE(again.status, 409);
        QCOMPARE(again.body["duplicate"], Json(true));
        QCOMPARE(again.body["order_id"], Json(1001));

        // The table seats new guests; a late replay of the old settlement must not touch them.
        seatTable3();
        // The body has no order id, so only the known settlement id keeps it from settling the new
        // open order 1002. This time the owner sends it, which shows that the match does not
        // depend on who sent the first one.
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("5f0c1e2a-1111-4aaa-8bbb-123456789abc")).status, 409);
        QCOMPARE(tableOrder(3)["id"], Json(1002));
        QCOMPARE(tableOrder(3)["status"], Json("open"));

        // Refused repeats leave no entry in the change log, so three settle requests count as one.
        int settles = 0;
        for (const auto &c : h->restaurant.changesFor(QStringLiteral("3")))
            settles += c.kind == QLatin1String("settle") ? 1 : 0;
        QCOMPARE(settles, 1);
        const Json daily = get(QStringLiteral("/api/v1/pos/reports/daily")).body;
        QCOMPARE(daily["completed_orders"], Json(1));
        QCOMPARE(daily["completed_total"], Json(27500.0));
        // Nothing was dispatched, but settling queues a receipt job in the same print queue that
        // the kitchen tickets use.
        int receipts = 0;
        const Json queue = get(QStringLiteral("/api/v1/pos/print-queue/poll")).body;
        for (const auto &job : queue["jobs"])
            receipts += job["kind"] == Json("receipt") ? 1 : 0;
        QCOMPARE(receipts, 1);
    }

    void offlinePlaceholderOrderIdMeansTheOpenOrder()
    {
        // A terminal that seated table 3 offline numbers its order 3 until the server answers; the
        // replayed changes carry that number.
        QCOMPARE(post(kTables + QStringLiteral("3/items"),
                      Json{{"items", Json::array({Json{{"item_id", 101}}})}, {"order_id", 3}})
                     .status,
                 200);
        QCOMPARE(post(kTables + QStringLiteral("3/dispatch"), Json::object()).status, 200);
        // The settlement carries the placeholder as well. It has to reach order 1001, which is
        // open on the table, rather than be refused as an unknown order 3.
        Json body = settleBody("offline-1");
        body["order_id"] = 3;
        const auto settled = post(kTables + QStringLiteral("3/settle"), body);
        QCOMPARE(settled.status, 200);
        QCOMPARE(settled.body["order"]["id"], Json(1001));
        QCOMPARE(settled.body["order"]["status"], Json("completed"));
    }

    // Two different payments for one order: the second has its own settlement id, so it is not a
    // repeat.
    void settledOrderRefusesAnotherSettlement()
    {
        seatTable3();
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("first")).status, 200);
        Json other = settleBody("second");
        // Naming the order makes the request about order 1001, which is already completed, and not
        // about whatever is open on the table.
        other["order_id"] = 1001;
        const auto reply = post(kTables + QStringLiteral("3/settle"), other);
        QCOMPARE(reply.status, 409);
        // Without the duplicate mark the terminal can see that somebody else's payment closed the
        // order and its own was not taken.
        QVERIFY(!reply.body.contains("duplicate"));
    }

    // Moves only the cola, after both lines went to their stations. The line keeps its id and its
    // dispatched state, so the bar is not asked to make it again at table 5.
    void transferMovesLinesWithTheirKitchenState()
    {
        seatTable3();
        QCOMPARE(post(kTables + QStringLiteral("3/dispatch"), Json{{"order_id", 1001}}).status, 200);
        const auto moved = post(kTables + QStringLiteral("3/transfer"),
                                Json{{"to_table", "5"}, {"line_ids", Json::array({2})}, {"order_id", 1001}});
        QCOMPARE(moved.status, 200);
        QCOMPARE(ids(moved.body["order"]["items"]), QStringList{QStringLiteral("1")});
        QCOMPARE(ids(moved.body["to_order"]["items"]), QStringList{QStringLiteral("2")});
        QCOMPARE(moved.body["to_table_id"], Json(5));
        QCOMPARE(moved.body["to_table_label"], Json("5"));

        const Json source = tableOrder(3);
        const Json target = tableOrder(5);
        // The amounts split with the lines: 2 x 12,000 stays on table 3 and 1,000 goes to table 5.
        QCOMPARE(source["subtotal"], Json(24000.0));
        QCOMPARE(target["subtotal"], Json(1000.0));
        QCOMPARE(target["items"][0]["kitchen_dispatched"], Json(true));
        QCOMPARE(target["items"][0]["kitchen_pending"], Json(false));
        // Multiline lets ^ match at the start of any line, so the time stamp is found even if
        // other notes stand above it. Both orders must carry one.
        const QRegularExpression audit(QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}\\] "),
                                       QRegularExpression::MultilineOption);
        QVERIFY(audit.match(QString::fromStdString(target["notes"].get<std::string>())).hasMatch());
        QVERIFY(audit.match(QString::fromStdString(source["notes"].get<std::string>())).hasMatch());

        // Sent again (a repeat after a lost answer): nothing moves twice.
        const auto repeat = post(kTables + QStringLiteral("3/transfer"),
                                 Json{{"to_table", "5"}, {"line_ids", Json::array({2})}});
        QCOMPARE(repeat.status, 200);
        // Unchanged versions on both tables show that the repeat wrote nothing, which comparing
        // the lines alone would not prove.
        QCOMPARE(tableOrder(5)["state_version"], target["state_version"]);
        QCOMPARE(tableOrder(3)["state_version"], source["state_version"]);
        QCOMPARE(ids(tableOrder(5)["items"]), QStringList{QStringLiteral("2")});
    }

    // The whole table moved, sent again with its order id (a repeat after a lost answer): the
    // order it names was closed by the move, but the lines are where it put them, so the repeat
    // is answered as done and nothing moves twice.
    void aRepeatedWholeTableMoveIsAnsweredAsDone()
    {
        seatTable3();
        const Json body{{"to_table", "5"}, {"line_ids", Json::array({1, 2})}, {"order_id", 1001}};
        const auto moved = post(kTables + QStringLiteral("3/transfer"), body);
        QCOMPARE(moved.status, 200);
        // Moving the last lines away leaves no source order to return, so this is null rather than
        // an empty order.
        QVERIFY(moved.body["from_order"].is_null());
        const Json target = tableOrder(5);
        // The same body goes out again, so it names order 1001 although table 3 has no open order
        // any more.
        const auto repeat = post(kTables + QStringLiteral("3/transfer"), body);
        QCOMPARE(repeat.status, 200);
        QVERIFY(repeat.body["order"].is_null());
        QCOMPARE(repeat.body["to_table_id"], Json(5));
        QCOMPARE(tableOrder(5)["state_version"], target["state_version"]);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma in the list would otherwise split the macro's arguments.
        QCOMPARE(ids(tableOrder(5)["items"]), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(tableOrder(3).is_null());
    }

    // One dispatch splits the order by station: the lamb goes on the kitchen ticket and the cola
    // on the bar ticket, in that order.
    void dispatchQueuesOneTicketPerStation()
    {
        seatTable3();
        const auto sent = post(kTables + QStringLiteral("3/dispatch"), Json{{"order_id", 1001}});
        QCOMPARE(sent.status, 200);
        const Json &jobs = sent.body["jobs"];
        // QCOMPARE wants the same type on both sides, hence size_t here and Json around the
        // expected values below.
        QCOMPARE(jobs.size(), size_t(2));
        QCOMPARE(jobs[0]["kind"], Json("kitchen"));
        QCOMPARE(jobs[0]["payload"]["station"], Json("kitchen"));
        QCOMPARE(jobs[0]["payload"]["lines"][0]["id"], Json(1));
        QCOMPARE(jobs[0]["payload"]["lines"][0]["qty"], Json(2.0));
        QCOMPARE(jobs[1]["payload"]["station"], Json("bar"));
        QCOMPARE(jobs[1]["payload"]["table_label"], Json("3"));
        QCOMPARE(sent.body["printed_count"], Json(2));
        for (const auto &line : sent.body["order"]["items"]) {
            // Dispatched means queued for printing. The printed mark stays false until the print
            // job is acknowledged, and pending drops to false so that a second dispatch finds
            // nothing to send.
            QCOMPARE(line["kitchen_dispatched"], Json(true));
            QCOMPARE(line["kitchen_pending"], Json(false));
            QCOMPARE(line["kitchen_printed"], Json(false));
        }
        // Nothing left to send: an empty dispatch, not an error (a replay may come late).
        const auto nothing = post(kTables + QStringLiteral("3/dispatch"), Json::object());
        QCOMPARE(nothing.status, 200);
        QCOMPARE(nothing.body["jobs"].size(), size_t(0));
        QCOMPARE(nothing.body["printed_count"], Json(0));
    }

    // Polling does not consume jobs. A job stays in the answer until it is acknowledged, so a
    // printer that fails between the two can fetch it again.
    void acknowledgedJobsLeaveThePoll()
    {
        seatTable3();
        post(kTables + QStringLiteral("3/dispatch"), Json::object());
        const Json poll = get(QStringLiteral("/api/v1/pos/print-queue/poll")).body;
        QCOMPARE(poll["jobs"].size(), size_t(2));
        QCOMPARE(poll["last_id"], Json(2));

        QCOMPARE(post(QStringLiteral("/api/v1/pos/print-queue/1/ack"), Json::object()).status, 200);
        const Json after = get(QStringLiteral("/api/v1/pos/print-queue/poll")).body;
        QCOMPARE(after["jobs"].size(), size_t(1));
        QCOMPARE(after["jobs"][0]["id"], Json(2));
        // Acknowledging job 1 marks only the line on that ticket, the kebabs, as printed. The cola
        // belongs to job 2, which is still open.
        QCOMPARE(tableOrder(3)["items"][0]["kitchen_printed"], Json(true));
        QCOMPARE(tableOrder(3)["items"][1]["kitchen_printed"], Json(false));
        // since_id is exclusive: job 2 is still queued, but a poll that has already seen id 2 does
        // not get it again.
        QCOMPARE(get(QStringLiteral("/api/v1/pos/print-queue/poll?since_id=2")).body["jobs"].size(), size_t(0));
        // A repeated acknowledgement succeeds, so a printer may safely resend one whose answer was
        // lost. Only an id that was never queued gives 404.
        QCOMPARE(post(QStringLiteral("/api/v1/pos/print-queue/1/ack"), Json::object()).status, 200); // acked again
        QCOMPARE(post(QStringLiteral("/api/v1/pos/print-queue/99/ack"), Json::object()).status, 404);
        QCOMPARE(h->restaurant.queuedPrintJobCount(), 1);
    }

    // Ordering the same item again raises the quantity of the existing line instead of adding a
    // line: 2 + 1 = 3. Two of them are already with the kitchen, so 1 is pending and the next
    // ticket says 1, not 3.
    void addedQuantityGoesToTheKitchenAlone()
    {
        seatTable3();
        post(kTables + QStringLiteral("3/dispatch"), Json::object());
        const auto more = post(kTables + QStringLiteral("3/items"), Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}});
        const Json line = more.body["order"]["items"][0];
        QCOMPARE(line["qty"], Json(3.0));
        QCOMPARE(line["kitchen_pending"], Json(true));
        QCOMPARE(line["kitchen_pending_qty"], Json(1.0));
        const auto sent = post(kTables + QStringLiteral("3/dispatch"), Json::object());
        QCOMPARE(sent.body["jobs"].size(), size_t(1));
        QCOMPARE(sent.body["jobs"][0]["payload"]["lines"][0]["qty"], Json(1.0));
    }

    // A server may leave the order's version as it was on a change, or give no version at all,
    // only "updated_at" in whole seconds; the stand-in can be told to answer as either.
    void ordersCanAnswerWithoutARaisedVersion()
    {
        seatTable3();
        const Json before = tableOrder(3);
        // From here changes are stored but the version stays put. The quantity of 3 with the old
        // version shows that a client cannot rely on the version alone to notice a change.
        h->restaurant.setOrderVersions(standin::Restaurant::OrderVersions::unraised);
        post(kTables + QStringLiteral("3/items"), Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}});
        post(kTables + QStringLiteral("3/dispatch"), Json::object());
        const Json unraised = tableOrder(3);
        QCOMPARE(unraised["state_version"], before["state_version"]);
        QCOMPARE(unraised["items"][0]["qty"], Json(3.0));

        // The setting shapes how orders are answered, so the same stored order now comes back
        // without version fields and no further change is needed.
        h->restaurant.setOrderVersions(standin::Restaurant::OrderVersions::updatedAtOnly);
        const Json dated = tableOrder(3);
        QVERIFY(!dated.contains("state_version"));
        QVERIFY(!dated.contains("revision"));
        // Whole seconds only: a fraction would not match, and a zone is required, either Z or an
        // offset.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)$)"))
                    .match(QString::fromStdString(dated["updated_at"].get<std::string>()))
                    .hasMatch());
    }

    // Takes back one of two kebabs the kitchen already has. That needs a cancel ticket for exactly
    // the voided quantity and an entry in the void report, while the other kebab stays on the
    // order.
    void voidOfASentLineCallsItOff()
    {
        seatTable3();
        post(kTables + QStringLiteral("3/dispatch"), Json::object());
        const auto voided = post(kTables + QStringLiteral("3/items/1/void"), Json{{"reason", "wrong table"}, {"qty", 1.0}});
        QCOMPARE(voided.status, 200);
        QCOMPARE(voided.body["void_jobs"].size(), size_t(1));
        QCOMPARE(voided.body["void_jobs"][0]["kind"], Json("void"));
        QCOMPARE(voided.body["void_jobs"][0]["payload"]["is_cancel"], Json(true));
        QCOMPARE(voided.body["void_jobs"][0]["payload"]["lines"][0]["qty"], Json(1.0));
        QCOMPARE(voided.body["order"]["items"][0]["qty"], Json(1.0));

        const Json report = get(QStringLiteral("/api/v1/pos/reports/kitchen-voids")).body;
        QCOMPARE(report["items_count"], Json(1));
        // One voided kebab at 12,000, so the report values what was taken off and not the line's
        // original 24,000.
        QCOMPARE(report["lines_total"], Json(12000.0));
        QCOMPARE(report["items"][0]["reason"], Json("wrong table"));
        QCOMPARE(report["items"][0]["voided_by_name"], Json("Layla Owner"));
        QCOMPARE(report["items"][0]["service_type"], Json("dine_in"));

        // A line the kitchen never had goes without a ticket or a reason.
        const auto unsent = post(kTables + QStringLiteral("3/items"), Json{{"items", Json::array({Json{{"item_id", 202}}})}});
        // New lines are appended, so the last one is the item just added. Its id is read from the
        // reply instead of being assumed.
        const qint64 falafel = unsent.body["order"]["items"].back()["id"].get<qint64>();
        const auto quiet = post(kTables + QStringLiteral("3/items/%1/void").arg(falafel), Json{{"qty", 1.0}});
        QCOMPARE(quiet.status, 200);
        QCOMPARE(quiet.body["void_jobs"].size(), size_t(0));
    }

    // Service is 10% rounded to the nearest 250: 1,400 becomes 1,500 and 2,100 becomes 2,000.
    // Values must follow the columns in order and type, and items and discounts are kept as JSON
    // text so that they fit in a QString column.
    void totalsFollowTheMoneyRules_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("freeSecondLine");
        QTest::addColumn<bool>("freeOrder");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("service");
        QTest::addColumn<double>("discountAmount");
        QTest::addColumn<double>("total");
        const QString plain = QStringLiteral(R"([{"item_id":101},{"item_id":303,"qty":2.0}])");
        QTest::newRow("service on top") << 3 << plain << "" << false << false << 14000.0 << 1500.0 << 0.0 << 15500.0;
        QTest::newRow("percent discount") << 3 << plain << R"({"discount_type":"percent","discount_value":10.0})" << false
                                          << false << 14000.0 << 1500.0 << 1500.0 << 14000.0;
        // The fixed 1,100 counts as 1,250. Nearest rounding would give 1,000, so a discount does
        // not follow the rounding used for service. The total is 14,000 + 1,500 - 1,250 = 14,250.
        QTest::newRow("fixed discount") << 3 << plain << R"({"discount_type":"fixed","discount_value":1100.0})" << false
                                        << false << 14000.0 << 1500.0 << 1250.0 << 14250.0;
        // The free line stays in the subtotal but is neither charged nor counted for service: 10%
        // of the remaining 12,000 is 1,200, rounded to 1,250, and the total is 12,000 + 1,250.
        QTest::newRow("free line") << 3 << plain << "" << true << false << 14000.0 << 1250.0 << 0.0 << 13250.0;
        // A free order keeps its subtotal and service as figures; only the total drops to zero.
        QTest::newRow("free order") << 3 << plain << "" << false << true << 14000.0 << 1500.0 << 0.0 << 0.0;
        QTest::newRow("delivery pays no service") << 9 << plain << "" << false << false << 14000.0 << 0.0 << 0.0 << 14000.0;
        // Quantities may be fractions: 0.75 for 21,000 means a unit price of 28,000.
        QTest::newRow("by weight") << 3 << R"([{"item_id":103,"qty":0.75}])" << "" << false << false << 21000.0 << 2000.0
                                   << 0.0 << 23000.0;
        QTest::newRow("variant price") << 3 << R"([{"item_id":203,"variant_id":2032}])" << "" << false << false << 9000.0
                                       << 1000.0 << 0.0 << 10000.0;
    }
    void totalsFollowTheMoneyRules()
    {
        QFETCH(int, table);
        QFETCH(QString, items);
        QFETCH(QString, discount);
        QFETCH(bool, freeSecondLine);
        QFETCH(bool, freeOrder);
        QFETCH(double, subtotal);
        QFETCH(double, service);
        QFETCH(double, discountAmount);
        QFETCH(double, total);
        const QString base = kTables + QString::number(table);
        QCOMPARE(post(base + QStringLiteral("/items"), Json{{"items", Json::parse(items.toStdString())}}).status, 200);
        if (!discount.isEmpty())
            QCOMPARE(post(base + QStringLiteral("/discount"), Json::parse(discount.toStdString())).status, 200);
        if (freeSecondLine) {
            // Takes the second line by position, so a row that sets this flag must order at least
            // two different items.
            const qint64 line = tableOrder(table)["items"][1]["id"].get<qint64>();
            QCOMPARE(post(base + QStringLiteral("/items/%1/hospitality").arg(line), Json{{"is_hospitality", true}}).status, 200);
        }
        if (freeOrder)
            QCOMPARE(post(base + QStringLiteral("/hospitality"), Json{{"is_hospitality", true}}).status, 200);
        // Read only after every step, since each of them may change the totals.
        const Json o = tableOrder(table);
        QCOMPARE(o["subtotal"], Json(subtotal));
        QCOMPARE(o["tax_service_amount"], Json(service));
        QCOMPARE(o["discount_amount"], Json(discountAmount));
        QCOMPARE(o["total"], Json(total));
    }

    // Interleaves changes on tables 3 and 5 and expects each table's log to hold only its own, in
    // the order they were sent.
    void changeLogKeepsEachTablesOrder()
    {
        QStringList sent3;
        QStringList sent5;
        // Stores the correlation id right after the call, because the harness keeps only the last
        // one. The lists can then be matched with the log entry by entry.
        auto send = [&](QStringList &log, const QString &method, const QString &path, const Json &body) {
            QCOMPARE(h->call(method, path, body, h->ownerToken()).status, 200);
            log << QString::fromLatin1(h->lastCorrelationId);
        };
        send(sent3, QStringLiteral("POST"), kTables + QStringLiteral("3/items"),
             Json{{"items", Json::array({Json{{"item_id", 101}}})}});
        send(sent5, QStringLiteral("POST"), kTables + QStringLiteral("5/items"),
             Json{{"items", Json::array({Json{{"item_id", 201}}})}});
        send(sent3, QStringLiteral("PATCH"), kTables + QStringLiteral("3/order"), Json{{"guest_count", 2}});
        send(sent3, QStringLiteral("PATCH"), kTables + QStringLiteral("3/items/1"), Json{{"qty", 2.0}});
        send(sent5, QStringLiteral("POST"), kTables + QStringLiteral("5/dispatch"), Json::object());
        send(sent3, QStringLiteral("POST"), kTables + QStringLiteral("3/dispatch"), Json::object());
        send(sent3, QStringLiteral("POST"), kTables + QStringLiteral("3/settle"), settleBody("log-1"));

        const auto on3 = h->restaurant.changesFor(QStringLiteral("3"));
        QCOMPARE(kinds(on3), (QStringList{QStringLiteral("add_items"), QStringLiteral("update_order"),
                                          QStringLiteral("update_line"), QStringLiteral("dispatch"),
                                          QStringLiteral("settle")}));
        QCOMPARE(kinds(h->restaurant.changesFor(QStringLiteral("5"))),
                 (QStringList{QStringLiteral("add_items"), QStringLiteral("dispatch")}));
        // The kinds compared above fix the length at five, the number of requests sent for table
        // 3, so both lists can share the index.
        for (int i = 0; i < on3.size(); ++i) {
            QCOMPARE(on3[i].correlationId, sent3[i]);
            if (i > 0)
                QVERIFY(on3[i].sequence > on3[i - 1].sequence);
        }
        QCOMPARE(on3.last().settlementId, QStringLiteral("log-1"));
        QCOMPARE(on3.last().body["received_iqd"], Json(30000.0));
    }

    // An online order for a table waits outside the table's own order until a terminal accepts it.
    // The plan and the poll announce it, and accepting moves it onto table 7 under the same id.
    void onlineTableOrderIsAcceptedOntoItsTable()
    {
        const qint64 id = h->restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 7, {{401, 2, std::nullopt}});
        const Json plan = get(QStringLiteral("/api/v1/pos/floor-plan")).body;
        QCOMPARE(at(plan, "/floors/1/tables/0/awaiting_accept"), Json(true));
        QCOMPARE(at(plan, "/floors/1/tables/0/pending_order_id"), Json(id));

        const Json poll = get(QStringLiteral("/api/v1/pos/orders/poll?since_id=0")).body;
        QCOMPARE(poll["has_new"], Json(true));
        QCOMPARE(poll["pending_count"], Json(1));
        QCOMPARE(poll["latest"]["id"], Json(id));
        QCOMPARE(poll["latest"]["pos_floor_table_id"], Json(7));
        QCOMPARE(poll["kitchen_sig"], Json(QStringLiteral("tables:%1").arg(id).toStdString()));
        // since_id is exclusive here too, so a terminal that has seen this order is not alerted
        // again, even though it still waits.
        QCOMPARE(get(QStringLiteral("/api/v1/pos/orders/poll?since_id=%1").arg(id)).body["has_new"], Json(false));

        const auto accepted = post(QStringLiteral("/api/v1/pos/orders/%1/accept").arg(id), Json::object());
        QCOMPARE(accepted.status, 200);
        QCOMPARE(accepted.body["accept_mode"], Json("dine_in"));
        QCOMPARE(accepted.body["table_id"], Json(7));
        QCOMPARE(tableOrder(7)["id"], Json(id));
        // Accepting does not send anything to the kitchen; the lines stay pending until a
        // dispatch.
        QCOMPARE(tableOrder(7)["items"][0]["kitchen_pending"], Json(true));
        QCOMPARE(get(QStringLiteral("/api/v1/pos/orders/pending")).body["orders"].size(), size_t(0));
        QCOMPARE(get(QStringLiteral("/api/v1/pos/orders/active")).body["orders"][0]["id"], Json(id));
        // The second accept is refused, so two terminals cannot both take the same order.
        QCOMPARE(post(QStringLiteral("/api/v1/pos/orders/%1/accept").arg(id), Json::object()).status, 409);
        QCOMPARE(get(QStringLiteral("/api/v1/pos/orders/poll?since_id=0")).body["kitchen_sig"], Json(""));
    }

    // Settles three tables in three ways, cash, debt and mixed currency, on two registers, then
    // checks that the reports agree on the same sales.
    void reportsAddUpTheSettlements()
    {
        seatTable3();
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("cash-1")).status, 200);
        QCOMPARE(post(kTables + QStringLiteral("5/items"), Json{{"items", Json::array({Json{{"item_id", 101}}})}}).status, 200);
        // One kebab makes 12,000 + 1,250 = 13,250. It is booked to a debt account, so it counts as
        // a completed sale but adds nothing to the drawer.
        QCOMPARE(post(kTables + QStringLiteral("5/settle"),
                      Json{{"settlement_type", "debt"}, {"debt_account_id", 1}, {"pos_register_id", 1},
                           {"receipt_lang", "ar"}, {"settlement_id", "debt-1"}})
                     .status,
                 200);
        QCOMPARE(post(kTables + QStringLiteral("6/items"), Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 2.0}}, Json{{"item_id", 303}}})}})
                     .status,
                 200);
        // 27,500 due: 20 dollars at 1,310 and 1,500 dinars.
        QCOMPARE(post(kTables + QStringLiteral("6/settle"),
                      Json{{"settlement_type", "cash"}, {"settle_currency", "both"}, {"paid_iqd", 1500.0},
                           {"paid_usd", 20.0}, {"received_iqd", 1500.0}, {"pos_register_id", 2}, {"receipt_lang", "ar"},
                           {"settlement_id", "dual-1"}})
                     .status,
                 200);

        const Json daily = get(QStringLiteral("/api/v1/pos/reports/daily")).body;
        QCOMPARE(daily["completed_orders"], Json(3));
        QCOMPARE(daily["completed_total"], Json(27500.0 + 13250.0 + 27500.0));
        QCOMPARE(daily["debt_orders"], Json(1));
        QCOMPARE(daily["debt_total"], Json(13250.0));
        // The first bill leaves 30,000 - 2,500 change = 27,500 and the mixed one 1,500. Dollars
        // have their own balance and are not converted here.
        QCOMPARE(daily["cash_drawer"]["balance_iqd"], Json(27500.0 + 1500.0));
        QCOMPARE(daily["cash_drawer"]["balance_usd"], Json(20.0));
        // Cash sales count what was due on the two cash bills, 2 x 27,500, and so differ from the
        // drawer's content.
        QCOMPARE(daily["cash_drawer"]["cash_sales_iqd"], Json(55000.0));
        QCOMPARE(get(QStringLiteral("/api/v1/pos/reports/daily?pos_register_id=2")).body["completed_orders"], Json(1));

        const Json invoices = get(QStringLiteral("/api/v1/pos/reports/invoices")).body["invoices"];
        QCOMPARE(invoices.size(), size_t(3));
        const Json cash = invoices[2]; // newest first
        // The change is a line of its own in the opposite direction, so the amount handed over and
        // the amount given back both stay visible: 30,000 - 2,500 = 27,500.
        QCOMPARE(cash["payment_lines"],
                 Json::parse(R"([{"amount":30000.0,"currency_code":"IQD","direction":"receipt"},
                                 {"amount":2500.0,"currency_code":"IQD","direction":"payment"}])"));

        const Json debts = get(QStringLiteral("/api/v1/pos/reports/debts")).body;
        QCOMPARE(debts["grand_total"], Json(13250.0));
        QCOMPARE(debts["accounts"][0]["account_name"], Json("أحمد علي"));

        const Json shift = get(QStringLiteral("/api/v1/pos/reports/shift-tables")).body;
        QCOMPARE(shift["dine_in"]["settled"]["count"], Json(3));
        QCOMPARE(shift["financial"]["cash_usd"], Json(20.0));
        // Here the dollars are converted: 29,000 + 26,200 = 55,200. That is 200 more than the cash
        // sales, the overpayment on table 6.
        QCOMPARE(shift["financial"]["cash_drawer_total_iqd"], Json(29000.0 + 20 * 1310.0));

        const Json stations = get(QStringLiteral("/api/v1/pos/reports/station-sales")).body;
        // Station revenue adds up the items alone, without service: 25,000 + 12,000 + 25,000 =
        // 62,000.
        QCOMPARE(stations["grand_revenue"], Json(24000.0 + 1000.0 + 12000.0 + 24000.0 + 1000.0));

        // The print payload carries the same figures flat and nested under "report".
        const Json print = get(QStringLiteral("/api/v1/pos/reports/print")).body;
        QCOMPARE(print["completed_orders"], Json(3));
        const Json summary = print["report"]["summary"];
        QCOMPARE(summary["completed_orders"], Json(3));
        QCOMPARE(summary["tables_count"], Json(3));
        // No guest count was set on these orders, so each counts as one guest.
        QCOMPARE(summary["guests_count"], Json(3));
        QCOMPARE(summary["cash_drawer"]["total_iqd"], Json(29000.0 + 20 * 1310.0));
        QCOMPARE(summary["cash_drawer"]["sales_grand_total_iqd"], Json(27500.0 + 13250.0 + 27500.0));
        // Items are summed across orders: 2 + 1 + 2 kebabs at 12,000 and two colas at 1,000.
        QCOMPARE(print["report"]["top_items"],
                 Json::parse(R"([{"name":"كباب لحم","qty_sold":5.0,"revenue":60000.0},
                                 {"name":"كولا","qty_sold":2.0,"revenue":2000.0}])"));
        QCOMPARE(print["restaurant"]["name"], print["restaurant_name"]);

        QCOMPARE(get(QStringLiteral("/api/v1/pos/reports/range?from=2025-02-01&to=2025-02-02")).body["summary"]["completed_orders"],
                 Json(0));
        // The range starts and ends on the same day and still finds the sales, so the end day is
        // included. The harness clock has to start on that day for this to hold.
        QCOMPARE(get(QStringLiteral("/api/v1/pos/reports/range?from=2025-03-01&to=2025-03-01")).body["summary"]["completed_orders"],
                 Json(3));
    }

    // A bill paid all in one foreign currency sends the amount received in that currency's units
    // as received_iqd: the change, the receipt, the drawer and the cash lines count it in that
    // currency, never as dinars. 27,500 at 1,310 ask $20.99; at 1,420, 19.37 euros.
    void oneForeignCurrencyIsCountedInItsOwnUnits_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("kept");
        // 27,500 / 1,310 = 20.992, asked as 20.99, so 25 leaves 4.01. For euros, 27,500 / 1,420 =
        // 19.366 becomes 19.37, and 20 leaves 0.63.
        QTest::newRow("dollars") << "USD" << 25.0 << 4.01 << 20.99;
        QTest::newRow("euros") << "EUR" << 20.0 << 0.63 << 19.37;
    }

    void oneForeignCurrencyIsCountedInItsOwnUnits()
    {
        QFETCH(QString, currency);
        QFETCH(double, received);
        QFETCH(double, change);
        QFETCH(double, kept);
        // Taken before anything is sold, so the checks below measure what this one bill adds to
        // each balance, whatever the drawer starts with.
        const Json before = get(QStringLiteral("/api/v1/pos/reports/daily")).body["cash_drawer"];
        seatTable3();
        const auto settled = post(kTables + QStringLiteral("3/settle"),
                                  Json{{"settlement_type", "cash"}, {"settle_currency", currency.toStdString()},
                                       {"received_iqd", received}, {"pos_register_id", 1}, {"receipt_lang", "en"},
                                       {"settlement_id", "alone-1"}});
        QCOMPARE(settled.status, 200);
        // Despite the field's name, the change is in the currency of the payment, the same unit as
        // the received amount.
        QCOMPARE(settled.body["settlement"]["change_iqd"], Json(change));

        const qint64 order = settled.body["settlement"]["order_id"].get<qint64>();
        const Json receipt = get(QStringLiteral("/api/v1/pos/orders/%1/receipt?lang=en").arg(order)).body;
        QCOMPARE(receipt["order"]["settle_currency"], Json(currency.toStdString()));
        QCOMPARE(receipt["receipt"]["received_iqd"], Json(received));
        QCOMPARE(receipt["receipt"]["change_iqd"], Json(change));

        const Json drawer = get(QStringLiteral("/api/v1/pos/reports/daily")).body["cash_drawer"];
        const bool dollars = currency == QLatin1String("USD");
        // Only the balance of the paid currency may move. These are compared as plain doubles,
        // where QCOMPARE tolerates the tiny error that subtracting leaves.
        QCOMPARE(drawer["balance_iqd"].get<double>() - before["balance_iqd"].get<double>(), 0.0);
        QCOMPARE(drawer["balance_usd"].get<double>() - before["balance_usd"].get<double>(), dollars ? kept : 0.0);
        QCOMPARE(drawer["balance_eur"].get<double>() - before["balance_eur"].get<double>(), dollars ? 0.0 : kept);

        const Json invoices = get(QStringLiteral("/api/v1/pos/reports/invoices")).body["invoices"];
        QCOMPARE(invoices[0]["payment_lines"],
                 (Json::array({Json{{"amount", received}, {"currency_code", currency.toStdString()}, {"direction", "receipt"}},
                               Json{{"amount", change}, {"currency_code", currency.toStdString()}, {"direction", "payment"}}})));
    }

    // Reopening puts order 1001 back on table 3 as open and takes its sale out of the daily
    // report, so settling it again does not count it twice.
    void reopenedOrderReturnsToItsTable()
    {
        seatTable3();
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("r-1")).status, 200);
        const auto reopened = post(QStringLiteral("/api/v1/pos/orders/reopen"), Json{{"order_id", 1001}});
        QCOMPARE(reopened.status, 200);
        QCOMPARE(reopened.body["table_id"], Json(3));
        QCOMPARE(reopened.body["order"]["status"], Json("open"));
        QCOMPARE(get(QStringLiteral("/api/v1/pos/reports/daily")).body["completed_orders"], Json(0));
        // Settling it again needs a new settlement id; the old one stays a duplicate.
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("r-1")).status, 409);
        QCOMPARE(post(kTables + QStringLiteral("3/settle"), settleBody("r-2")).status, 200);
    }

    // Releasing a table whose lines were dispatched cancels the order. Both stations already hold
    // a ticket, so two cancel jobs go out and both lines enter the void report.
    void cancellingCallsOffWhatTheKitchenHas()
    {
        seatTable3();
        post(kTables + QStringLiteral("3/dispatch"), Json::object());
        const auto released = post(kTables + QStringLiteral("3/release"), Json{{"reason", "guests left"}});
        QCOMPARE(released.status, 200);
        QCOMPARE(released.body["order"]["status"], Json("cancelled"));
        QCOMPARE(released.body["void_jobs"].size(), size_t(2));
        QVERIFY(tableOrder(3).is_null());
        QCOMPARE(get(QStringLiteral("/api/v1/pos/reports/kitchen-voids")).body["items_count"], Json(2));
    }

    // Sends back only the dine-in floors, as a floor editor for that section would. The delivery
    // floor must survive although the request does not mention it.
    void savedFloorPlanKeepsOtherSections()
    {
        Json plan = get(QStringLiteral("/api/v1/pos/floor-plan")).body;
        Json dineIn = Json::array();
        for (const auto &f : plan["floors"])
            if (f["section"] == Json("dine_in"))
                dineIn.push_back(f);
        // dineIn holds copies, so these edits do not touch the plan that was read. The added table
        // has no id, which leaves it to the server to assign one.
        dineIn[1]["name"] = "Garden";
        dineIn[1]["tables"].push_back(Json{{"label", "A1"}, {"pos_x", 300.0}, {"pos_y", 48.0}, {"width", 96.0}, {"height", 96.0}});
        const auto saved = h->call(QStringLiteral("PUT"), QStringLiteral("/api/v1/pos/floor-plan"), Json{{"floors", dineIn}},
                                   h->ownerToken());
        QCOMPARE(saved.status, 200);
        const Json floors = saved.body["floors"];
        QCOMPARE(floors.size(), size_t(3));
        QCOMPARE(floors[1]["name"], Json("Garden"));
        QCOMPARE(floors[1]["tables"].size(), size_t(3));
        // The new table's id must lie above 12, so it cannot take over the number of an existing
        // table such as 7 or 9.
        QVERIFY(floors[1]["tables"][2]["id"].get<qint64>() > 12);
        QCOMPARE(floors[2]["section"], Json("delivery"));
        QCOMPARE(floors[2]["tables"].size(), size_t(3));
    }
};

// The moc include has to follow the class: Q_OBJECT is used in a .cpp here, and the generated code
// needs the full class definition before it.
POS_TEST(TestTableFlow)
#include "test_table_flow.moc"
