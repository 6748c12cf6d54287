// The settings endpoint group: settings, print configuration, receipt sample, registers and
// debt accounts.
#include "standin/restaurant_routes.h"

#include "standin/json_util.h"
#include "standin/route_support.h"

#include <QRegularExpression>

namespace standin::routes {

namespace {

// Serves settings, print configuration, the sample receipt, registers and debt accounts, and
// checks the bodies that change them. The validators work on a Fields object wrapped around the
// request body: they note each failure in it and carry on, so checking does not stop at the first
// bad field. The handler then calls finish(), which must come before any change is made. Settings
// and print configuration are passed on as the JSON received, while debt account fields go on as
// typed values.
void validateSettings(Fields &f)
{
    // Hours need two digits and end at 23: "09:05" and "23:59" pass, "9:05" and "24:00" do not.
    // Being static, the pattern is built once and reused by later requests.
    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    for (const char *key : {"pos_shift_start", "pos_shift_end"})
        if (const std::optional<QString> v = f.text(key); v && !time.match(*v).hasMatch())
            f.fail(QString::fromLatin1(key), QStringLiteral("The %1 field must be a time HH:MM.").arg(QString::fromLatin1(key)));
    // The 0.0 sits in the third position here, while the tax rates leave that one empty and give
    // 0.0 and 100.0 in the next two. These are separate limits, so keep the positions when copying
    // a line.
    f.number("pos_usd_rate", false, 0.0);
    f.number("pos_eur_rate", false, 0.0);
    if (const Json *rates = f.object("exchange_rates")) {
        static const QRegularExpression code(QStringLiteral("^[A-Za-z]{3}$"));
        for (const auto &[key, value] : rates->items()) {
            const QString field = QStringLiteral("exchange_rates.") + QString::fromStdString(key);
            // The code is trimmed for the test, but the reported field name keeps the key as sent.
            // Each entry gets at most one failure, the code's before the rate's. A null rate is
            // accepted; 0, a negative number or a text is not, and is_number() must come before
            // get() because get() throws on a text.
            if (!code.match(QString::fromStdString(key).trimmed()).hasMatch())
                f.fail(field, QStringLiteral("A currency code has three letters."));
            else if (!value.is_null() && !(value.is_number() && value.get<double>() > 0))
                f.fail(field, QStringLiteral("An exchange rate must be a number above 0."));
        }
    }
    f.boolean("pos_tax_state_enabled");
    f.number("pos_tax_state_rate", false, {}, 0.0, 100.0);
    f.text("pos_tax_state_label", false, 50);
    f.boolean("pos_tax_service_enabled");
    f.number("pos_tax_service_rate", false, {}, 0.0, 100.0);
    f.text("pos_tax_service_label", false, 50);
    if (const Json *presets = f.list("pos_item_note_presets"))
        for (const auto &p : *presets)
            if (!p.is_string()) {
                f.fail(QStringLiteral("pos_item_note_presets"), QStringLiteral("Note presets must be texts."));
                // One failure is enough for the whole list, however many presets are not texts.
                break;
            }
    // Only the type of the layout is checked here; the object goes on to updateSettings() with the
    // rest of the body.
    f.object("pos_receipt_layout");
}

// Limits shared by every print station and by the general report layout, so a change here affects
// both. All the numbers are optional, and line spacing may be negative, down to -12, to draw lines
// closer together.
void validateLayoutNumbers(Fields &f)
{
    f.number("font_size", false, {}, 8.0, 28.0);
    f.number("margin_top", false, {}, 0.0, 48.0);
    f.number("margin_bottom", false, {}, 0.0, 48.0);
    f.number("margin_left", false, {}, 0.0, 48.0);
    f.number("margin_right", false, {}, 0.0, 48.0);
    f.number("line_spacing", false, {}, -12.0, 24.0);
}

// Requires the four members that the print-config handler later reads by name: stations,
// categories, items and general_report_layout. A new member read there needs a matching presence
// check here. An empty station list is a failure, while empty categories or items are accepted.
void validatePrintConfig(Fields &f)
{
    if (const Json *stations = f.list("stations", true)) {
        if (stations->empty())
            f.fail(QStringLiteral("stations"), QStringLiteral("At least one print station is required."));
        QStringList keys;
        for (size_t i = 0; i < stations->size(); ++i) {
            // The prefix puts the position into the names of failing fields, so a missing key in
            // the second station is reported as "stations.1.key".
            Fields st = f.nested((*stations)[i], QStringLiteral("stations.%1.").arg(i));
            const std::optional<QString> key = st.text("key", true, 40);
            st.text("label", false, 60);
            st.text("printer", false, 200);
            validateLayoutNumbers(st);
            if (key) {
                // Keys are compared trimmed but with their case: "bar" and " bar " collide, "Bar"
                // and "bar" do not. A station whose key failed its own check is left out of the
                // comparison.
                if (keys.contains(key->trimmed()))
                    f.fail(QStringLiteral("stations.%1.key").arg(i),
                           QStringLiteral("Duplicate print station key: %1").arg(key->trimmed()));
                keys << key->trimmed();
            }
        }
    }
    for (const char *group : {"categories", "items"}) {
        const Json *list = f.list(group, true);
        // Moves on to the other group instead of returning, so a missing categories list does not
        // hide failures in items.
        if (!list)
            continue;
        for (size_t i = 0; i < list->size(); ++i) {
            Fields entry = f.nested((*list)[i], QStringLiteral("%1.%2.").arg(QString::fromLatin1(group)).arg(i));
            entry.integer("id", true, 1);
            entry.text("print_station", false, 40);
            entry.text("pos_printer", false, 200);
        }
    }
    // Presence is tested separately so that a missing layout gets its own message; the checks
    // inside it run only when an object was found.
    if (!f.json().contains("general_report_layout"))
        f.fail(QStringLiteral("general_report_layout"), QStringLiteral("The general_report_layout field is required."));
    else if (const Json *layout = f.object("general_report_layout")) {
        Fields l = f.nested(*layout, QStringLiteral("general_report_layout."));
        // The paper width may be left out, but a given one must be exactly one of the three sizes;
        // 70 is refused although it lies between two of them.
        if (const std::optional<qint64> paper = l.integer("paper_mm"); paper && *paper != 58 && *paper != 80 && *paper != 210)
            l.fail(QStringLiteral("general_report_layout.paper_mm"), QStringLiteral("Paper must be 58, 80 or 210 mm."));
        l.number("font_size_pt", false, {}, 8.0, 28.0);
        validateLayoutNumbers(l);
    }
}

} // namespace

void installSettingsRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;

    authedRoute(server, r, QStringLiteral("GET"), posPath("/settings"), Need::signedIn(),
                [&r](const Request &, const Caller &) { return r.settings(); });

    authedRoute(server, r, QStringLiteral("PATCH"), posPath("/settings"), Need::exactly("pos.settings"),
                [&r](const Request &req, const Caller &) {
                    Fields f(req);
                    validateSettings(f);
                    // Must stay between the validation and the update, because the update takes
                    // the whole body and not just the checked values.
                    f.finish();
                    return r.updateSettings(f.json());
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/print-config"), Need::signedIn(),
                [&r](const Request &, const Caller &) { return r.printConfig(); });

    authedRoute(server, r, QStringLiteral("PATCH"), posPath("/print-config"), Need::exactly("pos.settings"),
                [&r](const Request &req, const Caller &) {
                    Fields f(req);
                    validatePrintConfig(f);
                    f.finish();
                    // Through a const reference, [] cannot create a missing member and reading one
                    // is undefined, so these four reads depend on validatePrintConfig() and
                    // finish() having run.
                    const Json &body = f.json();
                    return r.updatePrintConfig(body["stations"], body["categories"], body["items"],
                                               body["general_report_layout"]);
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/receipt/sample"), Need::signedIn(),
                [&r](const Request &req, const Caller &caller) { return r.receiptSample(requestLang(req), caller.userId); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/registers"), Need::signedIn(),
                [&r](const Request &, const Caller &) { return r.registers(); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/debt-accounts"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    // Only "1" selects active accounts; "true", "0" or no parameter all pass
                    // false.
                    return r.debtAccounts(req.queryValue(QStringLiteral("active_only")).trimmed() == QLatin1String("1"),
                                          requestLang(req));
                });

    // The trailing 201 answers a successful request with "Created" instead of the usual status.
    authedRoute(
        server, r, QStringLiteral("POST"), posPath("/debt-accounts"), Need::exactly("pos.settings"),
        [&r](const Request &req, const Caller &) {
            Fields f(req);
            const std::optional<QString> name = f.text("name", true, 120);
            const std::optional<QString> type = f.text("type", true, 20);
            // An absent type has already failed as required, so it is skipped here and gets no
            // second message.
            if (type && !Restaurant::isDebtAccountType(*type))
                f.fail(QStringLiteral("type"), QStringLiteral("The type must be person, company or owner."));
            const std::optional<QString> notes = f.text("notes", false, 500);
            f.finish();
            return r.createDebtAccount(*name, *type, notes.value_or(QString()), requestLang(req));
        },
        201);

    authedRoute(server, r, QStringLiteral("PATCH"), posPath("/debt-accounts/{account}"), Need::exactly("pos.settings"),
                [&r](const Request &req, const Caller &) {
                    const qint64 id = pathId(req, "account", QStringLiteral("Debt account"));
                    Fields f(req);
                    // The name counts as required only when its key was sent: leaving it out is
                    // allowed, but a name that is sent must pass the same rule as on creation.
                    const std::optional<QString> name = f.text("name", f.json().contains("name"), 120);
                    const std::optional<QString> type = f.text("type", false, 20);
                    if (type && !Restaurant::isDebtAccountType(*type))
                        f.fail(QStringLiteral("type"), QStringLiteral("The type must be person, company or owner."));
                    const std::optional<QString> notes = f.text("notes", false, 500);
                    const std::optional<bool> active = f.boolean("is_active");
                    f.finish();
                    // The values stay optional, so the update can tell a field that was not sent
                    // from one with a value; creation instead turns missing notes into an empty
                    // text.
                    return r.updateDebtAccount(id, name, type, notes, active, requestLang(req));
                });
}

} // namespace standin::routes
