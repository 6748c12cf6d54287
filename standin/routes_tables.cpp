// The tables endpoint group: menu, floor plan, counter tables, table orders and sessions, and every
// change of a table's order except kitchen work.
#include "standin/restaurant_routes.h"

#include "standin/json_util.h"
#include "standin/route_support.h"

#include <QRegularExpression>

namespace standin::routes {

namespace {

// Serves the menu, floor plan, counter tables and table sessions, and takes the changes made to a
// table's order. A handler that changes an order resolves the table first, reads the body through
// Fields, calls finish(), and only then calls Restaurant. It records the change after that call
// returns, so a change that throws leaves no record. The record holds the table text from the path
// and the body as received. A repeated settlement is the exception: it is answered early and not
// recorded again.
QString tableText(const Request &request)
{
    // This is the path segment as text, which recordChange() takes; the calls that act on the
    // table use the number from tableKey() instead.
    return request.params.value(QStringLiteral("table"));
}

// The settlement currencies the terminal may send: the base currency, a foreign code, or dinars
// together with a second currency.
bool allowedSettleCurrency(const QString &value)
{
    const QString v = value.trimmed();
    // These comparisons respect case. "both" and "both_eur" need naming here because neither fits
    // the three-letter pattern below.
    if (v == QLatin1String("IQD") || v == QLatin1String("USD") || v == QLatin1String("EUR") || v == QLatin1String("both")
        || v == QLatin1String("both_eur"))
        return true;
    // Accepts other foreign codes, in either case, so "try" passes and "tr" does not.
    static const QRegularExpression threeLetters(QStringLiteral("^[A-Za-z]{3}$"));
    if (threeLetters.match(v).hasMatch())
        return true;
    // The prefix alone has 5 characters, so a size of 6 means at least one more follows it:
    // "BOTH:TRY" passes, "both:" does not.
    return v.toLower().startsWith(QLatin1String("both:")) && v.size() >= 6;
}

// Walks floors and their tables, noting failures under full paths such as
// "floors.0.tables.2.label". It returns nothing; the caller learns the outcome from finish() on
// the same Fields object. Most values are read only for their checks, since the floor plan is
// saved from the JSON itself.
void validateFloors(Fields &fields, const Json &floors)
{
    if (floors.empty())
        fields.fail(QStringLiteral("floors"), QStringLiteral("At least one floor is required."));
    for (size_t i = 0; i < floors.size(); ++i) {
        const QString prefix = QStringLiteral("floors.%1.").arg(i);
        Fields floor = fields.nested(floors[i], prefix);
        floor.integer("id");
        floor.text("name", false, 60);
        floor.text("section");
        floor.boolean("show_grid");
        floor.boolean("snap_to_grid");
        floor.integer("grid_size", false, 4, 400);
        floor.text("plan_color");
        const Json *tables = floor.list("tables");
        // A floor without a table list is accepted, and the remaining floors are still checked.
        if (!tables)
            continue;
        // Declared inside the floor loop, so it starts empty for each floor and two floors may
        // both have a table "A1". Within one floor, labels are compared trimmed and in lower case,
        // so "A1" and " a1 " collide.
        QStringList labels;
        for (size_t j = 0; j < tables->size(); ++j) {
            const QString tablePrefix = QStringLiteral("%1tables.%2.").arg(prefix).arg(j);
            Fields table = fields.nested((*tables)[j], tablePrefix);
            table.integer("id");
            const std::optional<QString> label = table.text("label", true, 40);
            table.text("display");
            table.number("pos_x");
            table.number("pos_y");
            table.number("width", false, 0.0);
            table.number("height", false, 0.0);
            table.number("corner_radius", false, {}, 0.0);
            // A label that failed its own check is not compared, which avoids a second message for
            // the same table.
            if (label) {
                // Labels must tell tables apart on one floor.
                if (labels.contains(label->trimmed().toLower()))
                    fields.fail(tablePrefix + QStringLiteral("label"),
                                QStringLiteral("The label %1 is already used on this floor.").arg(label->trimmed()));
                labels << label->trimmed().toLower();
            }
        }
    }
}

} // namespace

void installTableRoutes(Server &server, Restaurant &restaurant)
{
    // The handlers capture r by reference and run after this function has returned. The capture
    // refers to the Restaurant itself and not to this local name, so the Restaurant has to outlive
    // the server's handlers.
    Restaurant &r = restaurant;

    authedRoute(server, r, QStringLiteral("GET"), posPath("/menu"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &) { return r.menu(requestLang(req)); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/floor-plan"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    const std::optional<qint64> reg = queryInteger(req, "pos_register_id", 0);
                    // Register 0 and a missing parameter both become no register, while 3 is
                    // passed on as 3.
                    return r.floorPlan(reg && *reg > 0 ? reg : std::nullopt);
                });

    authedRoute(server, r, QStringLiteral("PUT"), posPath("/floor-plan"), Need::exactly("pos.floor_plan"),
                [&r](const Request &req, const Caller &) {
                    Fields f(req);
                    const Json *floors = f.list("floors", true);
                    // The list may be missing, so it is tested before use. The dereference in the
                    // save call is valid only because finish() stops a request whose required list
                    // was not found.
                    if (floors)
                        validateFloors(f, *floors);
                    f.finish();
                    return r.saveFloorPlan(*floors);
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/registers/{register}/tables"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &) {
                    return r.addCounterTable(pathId(req, "register", QStringLiteral("Register")));
                });

    authedRoute(server, r, QStringLiteral("DELETE"), posPath("/registers/{register}/tables/{table}"),
                Need::has("pos.tables"), [&r](const Request &req, const Caller &) {
                    // Both ids are read as arguments of one call, and C++ does not fix which is
                    // read first; when both are bad, either may be the one refused.
                    return r.removeCounterTable(pathId(req, "register", QStringLiteral("Register")),
                                                pathId(req, "table", QStringLiteral("Table")));
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/tables/{table}"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &) { return r.tableOrder(tableKey(req, r)); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/tables/{table}/claim"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    // The table is resolved before the register is read, so a bad table is refused
                    // first.
                    const qint64 table = tableKey(req, r);
                    const std::optional<qint64> reg = queryInteger(req, "pos_register_id", 0);
                    return r.claimTable(table, reg && *reg > 0 ? reg : std::nullopt, c);
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/session/heartbeat"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) { return r.heartbeatTableSession(tableKey(req, r), c); });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/session/release"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) { return r.releaseTableSession(tableKey(req, r), c); });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/release"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    const std::optional<QString> reason = f.text("reason", true, 255);
                    // Spaces around the reason do not count: " a " has one character and is
                    // refused, "ok" passes. The trimming serves the count only, and the reason is
                    // handed on as sent.
                    if (reason && reason->trimmed().size() < 2)
                        f.fail(QStringLiteral("reason"), QStringLiteral("The reason must be at least 2 characters."));
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    f.finish();
                    // The answer is kept in a variable so that the change can be recorded between
                    // the release and the reply. Recording first would leave an entry for a
                    // release that then failed.
                    Json answer = r.releaseTable(table, *reason, orderId, c);
                    r.recordChange(tableText(req), QStringLiteral("release"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/discount"),
                Need::exactly("pos.tables.discount"), [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    const std::optional<QString> type = f.text("discount_type", false, 20);
                    const std::optional<double> value = f.number("discount_value", true, {}, 0.0);
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    // Whatever is not "fixed" after trimming and lower-casing, a missing type
                    // included, falls under the percent cap. A value of 150 is thus refused
                    // without a type but passes this check with " Fixed ".
                    const bool fixed = type && type->trimmed().toLower() == QLatin1String("fixed");
                    if (value && !fixed && *value > 100.0)
                        f.fail(QStringLiteral("discount_value"), QStringLiteral("A percent discount cannot exceed 100."));
                    f.finish();
                    // A missing type is passed on as an empty text, while the value can be
                    // dereferenced because it is a required field and finish() has run.
                    Json answer = r.applyDiscount(table, type.value_or(QString()), *value, orderId);
                    r.recordChange(tableText(req), QStringLiteral("discount"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/hospitality"),
                Need::exactly("pos.tables.hospitality"), [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    // The flag is required, so the request states the wanted result and does not
                    // toggle: sending true twice asks for the same state both times.
                    const std::optional<bool> free = f.boolean("is_hospitality", true);
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    f.finish();
                    Json answer = r.setOrderHospitality(table, *free, orderId);
                    r.recordChange(tableText(req), QStringLiteral("hospitality"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/items"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    QList<Restaurant::NewItem> items;
                    if (const Json *list = f.list("items", true)) {
                        if (list->empty())
                            f.fail(QStringLiteral("items"), QStringLiteral("At least one item is required."));
                        // Every entry is read even after one has failed, so the list may briefly
                        // hold unusable items. They go no further, because finish() comes before
                        // addItems().
                        for (size_t i = 0; i < list->size(); ++i) {
                            Fields item = f.nested((*list)[i], QStringLiteral("items.%1.").arg(i));
                            Restaurant::NewItem in;
                            // The fallback 0 is a filler below the allowed minimum of 1. It arises
                            // only when the id was not usable, and finish() then ends the request.
                            in.itemId = item.integer("item_id", true, 1).value_or(0);
                            // An item sent without a quantity counts as one piece.
                            in.qty = item.number("qty", false, 0.0).value_or(1.0);
                            // Left unset when no variant was sent, so there is no special number
                            // for "no variant".
                            in.variantId = item.integer("variant_id", false, 1);
                            items.append(in);
                        }
                    }
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    // The expected state version is accepted but not enforced: a queued addition
                    // replayed after another terminal's change must still reach the order.
                    f.integer("expected_state_version", false, 0);
                    f.finish();
                    Json answer = r.addItems(table, items, orderId, c);
                    // The body is recorded as received, including values that addItems() was not
                    // given, such as the expected state version.
                    r.recordChange(tableText(req), QStringLiteral("add_items"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("PATCH"), posPath("/tables/{table}/order"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    const std::optional<qint64> guests = f.integer("guest_count", false, 1, 99);
                    // Remembers whether the key was sent at all, because an unset optional cannot
                    // show the difference between notes left out and notes sent as null.
                    const bool hasNotes = f.json().contains("notes");
                    std::optional<QString> notes = f.text("notes", false, 500);
                    // A null is a request to clear the notes, so it becomes an empty text. A body
                    // with only guest_count 4 leaves notes unset, while one with notes null passes
                    // an empty text to updateOrder().
                    if (hasNotes && f.json()["notes"].is_null())
                        notes = QString();
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    // Looks for the keys and not their values, so notes sent as null count as a
                    // change. An order_id alone is refused because it changes nothing.
                    if (!f.json().contains("guest_count") && !hasNotes)
                        f.fail(QStringLiteral("guest_count"), QStringLiteral("Provide guest_count or notes."));
                    f.finish();
                    // The guest count was limited to 1 to 99, so narrowing it to int loses
                    // nothing. The explicit optional type gives both branches of the condition a
                    // common type.
                    Json answer = r.updateOrder(table, guests ? std::optional<int>(int(*guests)) : std::nullopt, notes,
                                                orderId);
                    r.recordChange(tableText(req), QStringLiteral("update_order"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("PATCH"), posPath("/tables/{table}/items/{line}"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    // The line id is read from the path before the body, so a bad id is refused
                    // ahead of any field failure.
                    const qint64 line = pathId(req, "line", QStringLiteral("Order line"));
                    Fields f(req);
                    const std::optional<double> qty = f.number("qty", false, 0.0);
                    const std::optional<QString> notes = f.text("notes", false, 255);
                    // Checked for its form only; as with added items, the value is not passed to
                    // the update.
                    f.integer("expected_state_version", false, 0);
                    // At least one of the two must be there. An expected_state_version alone does
                    // not make an update.
                    if (!f.present("qty") && !f.present("notes"))
                        f.fail(QStringLiteral("qty"), QStringLiteral("Provide qty or notes to update a line."));
                    f.finish();
                    Json answer = r.updateLine(table, line, qty, notes);
                    r.recordChange(tableText(req), QStringLiteral("update_line"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/transfer"),
                Need::exactly("pos.tables.transfer"), [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    // The target is a table key, sent as text; a number is accepted as well.
                    qint64 target = 0;
                    // A missing key yields a null, so it meets the same "required" message below
                    // as an explicit null. value() returns a copy here, and binding it to a const
                    // reference keeps that copy alive to the end of the handler.
                    const Json &to = f.json().value("to_table", Json());
                    // Stays false unless a whole number was read: 12 and " 12 " both give table
                    // 12, while "12a", 12.5 or a list leave it false.
                    bool ok = false;
                    if (to.is_number_integer()) {
                        target = to.get<qint64>();
                        ok = true;
                    } else if (to.is_string()) {
                        target = ju::text(to).trimmed().toLongLong(&ok);
                    }
                    // The order matters: null comes first for its own message, then ok is tested
                    // before target is looked up, so a failed parse never searches for table 0.
                    // The comparison with the source table is reached only for a table that
                    // exists.
                    if (to.is_null())
                        f.fail(QStringLiteral("to_table"), QStringLiteral("The to_table field is required."));
                    else if (!ok || !r.hasTable(target))
                        f.fail(QStringLiteral("to_table"), QStringLiteral("The selected table does not exist."));
                    else if (target == table)
                        f.fail(QStringLiteral("to_table"), QStringLiteral("Cannot transfer lines to the same table."));
                    QList<qint64> lineIds;
                    if (const Json *ids = f.list("line_ids", true)) {
                        if (ids->empty())
                            f.fail(QStringLiteral("line_ids"), QStringLiteral("Select at least one line to transfer."));
                        for (const auto &id : *ids) {
                            // The type is tested before get(), which would throw on a text. The
                            // first bad id ends the loop, so the list gives one message and not
                            // one for each bad entry.
                            if (!id.is_number_integer() || id.get<qint64>() < 1) {
                                f.fail(QStringLiteral("line_ids"), QStringLiteral("Invalid order line id."));
                                break;
                            }
                            // Repeated ids are dropped and the first position is kept: 5, 7, 5
                            // becomes 5, 7. A line is therefore named once in the transfer.
                            if (!lineIds.contains(id.get<qint64>()))
                                lineIds.append(id.get<qint64>());
                        }
                    }
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    f.finish();
                    // The target goes on as the number parsed above; the recorded body still holds
                    // it in the form in which it was sent.
                    Json answer = r.transferLines(table, target, lineIds, orderId);
                    r.recordChange(tableText(req), QStringLiteral("transfer"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/settle"),
                Need::exactly("pos.tables.settle"), [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    Restaurant::Settlement st;
                    // Read ahead of every other field because it decides whether the rest of the
                    // body matters.
                    st.id = f.text("settlement_id", false, 64).value_or(QString()).trimmed();
                    // A repeat returns before the other fields are checked, so a terminal sending
                    // a settlement again gets its answer even if the rest of the body would now
                    // fail. It also skips recordChange(), which keeps one settlement from being
                    // recorded twice. At this point st carries only the id, so settle() cannot
                    // rely on other members for a known one.
                    if (r.isSettlementKnown(st.id))
                        return r.settle(table, st, c); // answered as the duplicate it is
                    st.type = f.text("settlement_type", true).value_or(QString()).trimmed().toLower();
                    // An empty type is left to the required check above. Others were trimmed and
                    // lower-cased, so " Cash " is accepted as "cash".
                    if (!st.type.isEmpty() && st.type != QLatin1String("cash") && st.type != QLatin1String("debt"))
                        f.fail(QStringLiteral("settlement_type"), QStringLiteral("Settlement type must be cash or debt."));
                    // The debt account is required only for a debt, so the type must be read and
                    // normalised before this line.
                    st.debtAccountId = f.integer("debt_account_id", st.type == QLatin1String("debt"), 1);
                    st.currency = f.text("settle_currency", false, 16).value_or(QString()).trimmed();
                    // The currency list applies to cash that names a currency; leaving the
                    // currency out is allowed, and a debt is not held to the list.
                    if (st.type == QLatin1String("cash") && !st.currency.isEmpty() && !allowedSettleCurrency(st.currency))
                        f.fail(QStringLiteral("settle_currency"),
                               QStringLiteral("Unsupported settlement currency: %1").arg(st.currency));
                    // The paid and received amounts stay optional, so an amount not sent remains
                    // distinct from a sent 0. Each has a minimum of 0.
                    st.paidIqd = f.number("paid_iqd", false, {}, 0.0);
                    st.paidUsd = f.number("paid_usd", false, {}, 0.0);
                    st.paidEur = f.number("paid_eur", false, {}, 0.0);
                    st.receivedIqd = f.number("received_iqd", false, {}, 0.0);
                    st.receivedUsd = f.number("received_usd", false, {}, 0.0);
                    st.receivedEur = f.number("received_eur", false, {}, 0.0);
                    // The minimum is 1 here, unlike the query parameter of the same name, where 0
                    // is let through and read as no register.
                    st.registerId = f.integer("pos_register_id", false, 1);
                    st.receiptLang = f.text("receipt_lang", false, 8).value_or(QString()).trimmed().toLower();
                    st.notes = f.text("notes", false, 500);
                    st.orderId = f.integer("order_id", false, 1);
                    f.finish();
                    Json answer = r.settle(table, st, c);
                    // The id is taken from the answer and not from the request, where it is
                    // optional. This must stay after settle(), which supplies the answer it is
                    // read from.
                    r.recordChange(tableText(req), QStringLiteral("settle"), c, f.json(),
                                   ju::text(answer["settlement"]["settlement_id"]));
                    return answer;
                });
}

} // namespace standin::routes
