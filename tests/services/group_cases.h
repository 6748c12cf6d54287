/*
 * Pairs each API call with the exact HTTP requests it must produce. A row's coroutine builds an
 * API object on the fixture's client and awaits one call; checkRequestCase runs it, ignores a
 * refusal, and compares method, path, query and body with the row. Query pairs are compared in
 * order, with withLang putting the language last, and bodies as dumped JSON text, so 5 and 5.0
 * differ. The three tables are built on first use and handed out by reference. The small helpers
 * read the outcome of a call or supply values that both sides of a row share.
 */
#pragma once

// Request-shape tables of the auth, reports and settings groups, shared by the shape tests and by
// the check that the stand-in answers every one of them.

#include "core/pos_api_exception.h"
#include "request_case.h"
#include "services/api/auth_api.h"
#include "services/api/reports_api.h"
#include "services/api/settings_api.h"

namespace group_cases {

// Prefix for most rows, with the rest of the path appended. Device activation and the update check
// lie outside it, so they can't be built from this constant.
inline const QString kPos = QStringLiteral("/api/v1/pos");
inline const QString kLogin = QStringLiteral("/api/v1/pos/auth/login");
inline const QString kActivate = QStringLiteral("/api/v1/device/activate");
inline const QString kLogout = QStringLiteral("/api/v1/pos/auth/logout");

// The HTTP status of a refusal; 0 without an error, -1 for an error that is no refusal.
inline int apiStatus(const std::exception_ptr &error)
{
    // Has to come before the rethrow: passing a null exception_ptr to std::rethrow_exception is
    // undefined behaviour.
    if (!error)
        return 0;
    try {
        // Rethrowing is the only standard way to learn the type held in an exception_ptr; the
        // handlers below then sort a refusal from anything else, such as a std::bad_alloc.
        std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        return e.statusCode();
    } catch (...) {
        return -1;
    }
}

// The message of a refusal. It comes back as a null QString both when there was no error and when
// the error is of another type, so use apiStatus to tell those apart: 0 for the first, -1 for the
// second.
inline QString apiMessage(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        return e.message();
    } catch (...) {
    }
    return QString();
}

// The password as UTF-8 std::string, the form the Json bodies below are built from; the calls
// themselves take the QString constant directly.
inline std::string ownerPassword()
{
    return standin::Restaurant::kOwnerPassword.toStdString();
}

// Sent without a bearer token, even while one is held.
inline bool isOpenPath(const QString &path)
{
    // The whole path must match, so a query string or a trailing slash makes the answer false.
    // Logout and the owner password check are not in the list and therefore count as needing a
    // token.
    return path == kLogin || path == kActivate || path == QLatin1String("/api/v1/app-updates/check");
}

// Auth rows. The padded arguments pin down trimming: the expected bodies hold the bare values. A
// null expected body means that nothing may be sent, while Json::object() demands a literal {}
// body.
inline const QList<RequestCase> &authCases()
{
    static const QList<RequestCase> all = {
        {"activateDevice",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             // The password is the first argument and the slug the second, the reverse of their
             // order in the expected body. "app" and "device_name" are not passed here, so the API
             // has to supply "pos" and "POS Device" itself.
             co_await auth.activateDevice(standin::Restaurant::kActivationPassword,
                                          QStringLiteral("  ") + standin::Restaurant::kSlug + QStringLiteral(" "));
         },
         {{"POST", kActivate, withLang({}),
           Json{{"restaurant_slug", standin::Restaurant::kSlug.toStdString()},
                {"activation_password", standin::Restaurant::kActivationPassword.toStdString()},
                {"app", "pos"},
                {"device_name", "POS Device"}}}}},
        {"login full",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             // Arguments run device name, login, password, restaurant id, slug. The login "  owner
             // \t" loses its spaces and tab and goes out twice, as "login" and as "email".
             co_await auth.login(QStringLiteral("Till 2"), QStringLiteral("  owner \t"), standin::Restaurant::kOwnerPassword, 7,
                                 QStringLiteral(" ") + standin::Restaurant::kSlug + QStringLiteral(" "));
         },
         {{"POST", kLogin, withLang({}),
           Json{{"login", "owner"},
                {"email", "owner"},
                {"password", ownerPassword()},
                {"device_name", "Till 2"},
                {"restaurant_slug", standin::Restaurant::kSlug.toStdString()},
                {"restaurant_id", 7}}}}},
        {"login bare: restaurant id 0 and a blank slug are not sent",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             // Without a device name the key is left out, unlike activation, which fills in a
             // default. Id 0 and the blank slug also vanish, leaving three keys: login, email and
             // password.
             co_await auth.login(std::nullopt, QStringLiteral(" owner "), standin::Restaurant::kOwnerPassword, 0, QStringLiteral("   "));
         },
         {{"POST", kLogin, withLang({}), Json{{"login", "owner"}, {"email", "owner"}, {"password", ownerPassword()}}}}},
        {"logout",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             // The expected body is an empty object, not an absent one, so a POST with zero bytes
             // would fail this row.
             co_await auth.logout();
         },
         {{"POST", kLogout, withLang({}), Json::object()}}},
        {"verifyOwnerPassword",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             co_await auth.verifyOwnerPassword(standin::Restaurant::kOwnerPassword);
         },
         {{"POST", kPos + "/auth/verify-owner-password", withLang({}), Json{{"password", ownerPassword()}}}}},
        {"bootstrap",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             AuthApi auth(f.client);
             co_await auth.bootstrap();
         },
         {{"GET", kPos + "/bootstrap", withLang({}), nullptr}}},
    };
    return all;
}

// Report rows. The fetch calls with a period take start, register, end, in that order, with the
// register in the middle. An absent optional leaves its key out, but a register of 0 is a value
// and is sent as "0", unlike the restaurant id 0 of a login.
inline const QList<RequestCase> &reportCases()
{
    static const QString R = QStringLiteral("/api/v1/pos/reports");
    // The dates must stay static: the lambdas below use them without capturing them, which is
    // allowed only for variables of static storage duration. It also keeps them alive for
    // coroutines that run long after this function has returned.
    static const QString from = QStringLiteral("2025-03-01");
    static const QString to = QStringLiteral("2025-03-02");
    static const QList<RequestCase> all = {
        {"daily all registers",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchDailyReport(std::nullopt); },
         {{"GET", R + "/daily", withLang({}), nullptr}}},
        {"daily register 2", [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchDailyReport(2); },
         {{"GET", R + "/daily", withLang({{"pos_register_id", "2"}}), nullptr}}},
        {"daily register 0 is sent", [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchDailyReport(0); },
         {{"GET", R + "/daily", withLang({{"pos_register_id", "0"}}), nullptr}}},
        {"range register 2",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchRangeReport(from, 2, to); },
         {{"GET", R + "/range", withLang({{"from", from}, {"to", to}, {"pos_register_id", "2"}}), nullptr}}},
        {"range all registers",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchRangeReport(from, std::nullopt, from); },
         {{"GET", R + "/range", withLang({{"from", from}, {"to", from}}), nullptr}}},
        {"invoices with nothing given still limited",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Even with no filter the limit of 500 is sent, and it comes first: the full row
             // expects limit, from, to, pos_register_id, then lang.
             co_await ReportsApi(f.client).fetchInvoicesReport(std::nullopt, std::nullopt, std::nullopt);
         },
         {{"GET", R + "/invoices", withLang({{"limit", "500"}}), nullptr}}},
        {"invoices full",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchInvoicesReport(from, 3, to); },
         {{"GET", R + "/invoices", withLang({{"limit", "500"}, {"from", from}, {"to", to}, {"pos_register_id", "3"}}), nullptr}}},
        {"debts bare",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Debts take an end date on its own: the next row passes no start and still expects
             // "to". The print rows further down differ, as there an end without a start is
             // dropped.
             co_await ReportsApi(f.client).fetchDebtsReport(std::nullopt, std::nullopt, std::nullopt);
         },
         {{"GET", R + "/debts", withLang({}), nullptr}}},
        {"debts end and register",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchDebtsReport(std::nullopt, 1, to); },
         {{"GET", R + "/debts", withLang({{"to", to}, {"pos_register_id", "1"}}), nullptr}}},
        {"print current shift",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             co_await ReportsApi(f.client).fetchReportPrintPayload(std::nullopt, std::nullopt, std::nullopt);
         },
         {{"GET", R + "/print", withLang({}), nullptr}}},
        {"print period and register",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchReportPrintPayload(from, 2, to); },
         {{"GET", R + "/print", withLang({{"from", from}, {"to", to}, {"pos_register_id", "2"}}), nullptr}}},
        {"print end without a start is not sent",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchReportPrintPayload(std::nullopt, 2, to); },
         {{"GET", R + "/print", withLang({{"pos_register_id", "2"}}), nullptr}}},
        {"print start without an end",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The reverse case is kept: a start without an end goes out alone as "from", with no
             // "to" filled in.
             co_await ReportsApi(f.client).fetchReportPrintPayload(from, std::nullopt, std::nullopt);
         },
         {{"GET", R + "/print", withLang({{"from", from}}), nullptr}}},
        {"shift tables", [](ServicesFixture &f) -> QCoro::Task<void> { co_await ReportsApi(f.client).fetchShiftTablesSnapshot(); },
         {{"GET", R + "/shift-tables", withLang({}), nullptr}}},
    };
    return all;
}

// Input half of a pair with fullSettingsBody: a field changed here needs the same change there, or
// the full update row fails.
inline PosSettingsUpdate fullSettingsUpdate()
{
    PosSettingsUpdate u;
    u.shiftStart = QStringLiteral("08:00");
    u.shiftEnd = QStringLiteral("02:00");
    u.usdRate = 1500;
    u.eurRate = 1620.5;
    // Entered TRY first, but QMap iterates by key, so the expected body lists GBP before TRY.
    u.exchangeRates = QMap<QString, double>{{QStringLiteral("TRY"), 45.0}, {QStringLiteral("GBP"), 1900.0}};
    u.taxStateEnabled = true;
    // Set from the integer 5 and expected as 5.0, because the comparison is on the dumped text,
    // where the two differ. The USD rate 1500 and the service rate 10 work the same way.
    u.taxStateRate = 5;
    u.taxStateLabel = QStringLiteral("ضريبة");
    // False is a value to send, not the same as unset: the body must carry pos_tax_service_enabled
    // as false, together with the service rate and label.
    u.taxServiceEnabled = false;
    u.taxServiceRate = 10;
    u.taxServiceLabel = QStringLiteral("Service");
    u.itemNotePresets = QStringList{QStringLiteral("بدون بصل"), QStringLiteral("extra hot")};
    u.receiptLayout = Json{{"font_size", 12}, {"show_logo", true}};
    return u;
}

// Expected body for fullSettingsUpdate. Rates are written as doubles and font_size as an integer
// on purpose, since the number type shows in the dumped text.
inline Json fullSettingsBody()
{
    return Json{{"pos_shift_start", "08:00"},
                {"pos_shift_end", "02:00"},
                {"pos_usd_rate", 1500.0},
                {"pos_eur_rate", 1620.5},
                {"exchange_rates", Json{{"GBP", 1900.0}, {"TRY", 45.0}}},
                {"pos_tax_state_enabled", true},
                {"pos_tax_state_rate", 5.0},
                {"pos_tax_state_label", "ضريبة"},
                {"pos_tax_service_enabled", false},
                {"pos_tax_service_rate", 10.0},
                {"pos_tax_service_label", "Service"},
                {"pos_item_note_presets", Json::array({"بدون بصل", "extra hot"})},
                {"pos_receipt_layout", Json{{"font_size", 12}, {"show_logo", true}}}};
}

// Used both as the argument and, through at(0) and at(1), in the expected bodies of the
// print-config rows. A third station added here would be sent but not expected until those rows
// list it too.
inline QList<Json> printStations()
{
    QList<Json> stations;
    stations.append(Json{{"key", "kitchen"}, {"label", "المطبخ"}, {"printer", "Kitchen 1"}});
    stations.append(Json{{"key", "cashier"}, {"label", "Cashier"}, {"printer", ""}});
    return stations;
}

// Settings, print-config, register and debt account rows. What happens to a missing value depends
// on the call: a settings update omits the key, while a print-config update sends null.
inline const QList<RequestCase> &settingsCases()
{
    static const QString DA = QStringLiteral("/api/v1/pos/debt-accounts");
    static const QList<RequestCase> all = {
        {"fetchPosSettings", [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchPosSettings(); },
         {{"GET", kPos + "/settings", withLang({}), nullptr}}},
        {"updatePosSettings every key in order",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).updatePosSettings(fullSettingsUpdate()); },
         {{"PATCH", kPos + "/settings", withLang({}), fullSettingsBody()}}},
        {"updatePosSettings shift times only, empty rates left out",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             PosSettingsUpdate u;
             u.shiftStart = QStringLiteral("07:30");
             u.shiftEnd = QStringLiteral("23:00");
             // Deliberately set to an empty map rather than left unset: the body must still hold
             // only the two shift times, with no exchange_rates key.
             u.exchangeRates = QMap<QString, double>{};
             co_await SettingsApi(f.client).updatePosSettings(u);
         },
         {{"PATCH", kPos + "/settings", withLang({}), Json{{"pos_shift_start", "07:30"}, {"pos_shift_end", "23:00"}}}}},
        {"fetchPrintConfig", [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchPrintConfig(); },
         {{"GET", kPos + "/print-config", withLang({}), nullptr}}},
        {"updatePrintConfig",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             QList<Json> categories;
             categories.append(Json{{"id", 1}, {"print_station", "kitchen"}});
             QList<Json> items;
             items.append(Json{{"id", 101}, {"print_station", "cashier"}});
             const Json layout{{"paper_mm", 80}, {"font_size_pt", 10.0}};
             // Arguments run categories, layout, items, stations, while the body is expected as
             // stations, categories, items, general_report_layout. The layout must pass through
             // unchanged, 80 as an integer and 10.0 as a double.
             co_await SettingsApi(f.client).updatePrintConfig(categories, layout, items, printStations());
         },
         {{"PATCH", kPos + "/print-config", withLang({}),
           Json{{"stations", Json::array({printStations().at(0), printStations().at(1)})},
                {"categories", Json::array({Json{{"id", 1}, {"print_station", "kitchen"}}})},
                {"items", Json::array({Json{{"id", 101}, {"print_station", "cashier"}}})},
                {"general_report_layout", Json{{"paper_mm", 80}, {"font_size_pt", 10.0}}}}}}},
        {"updatePrintConfig without a report layout",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Nothing is left out here: the two empty lists are expected as empty arrays and the
             // missing layout as an explicit null.
             co_await SettingsApi(f.client).updatePrintConfig(QList<Json>(), std::nullopt, QList<Json>(), printStations());
         },
         {{"PATCH", kPos + "/print-config", withLang({}),
           Json{{"stations", Json::array({printStations().at(0), printStations().at(1)})},
                {"categories", Json::array()},
                {"items", Json::array()},
                {"general_report_layout", nullptr}}}}},
        {"fetchReceiptSample in its language",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchReceiptSample(QStringLiteral(" en ")); },
         {{"GET", kPos + "/receipt/sample", withLang({}, "en"), nullptr}}},
        {"fetchReceiptSample blank language: the interface language",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchReceiptSample(QStringLiteral("  ")); },
         {{"GET", kPos + "/receipt/sample", withLang({}), nullptr}}},
        {"fetchRegisters", [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchRegisters(); },
         {{"GET", kPos + "/registers", withLang({}), nullptr}}},
        {"fetchDebtAccountsMeta all",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchDebtAccountsMeta(false); },
         {{"GET", DA, withLang({{"active_only", "0"}}), nullptr}}},
        {"fetchDebtAccountsMeta active",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchDebtAccountsMeta(true); },
         {{"GET", DA, withLang({{"active_only", "1"}}), nullptr}}},
        {"fetchDebtAccounts", [](ServicesFixture &f) -> QCoro::Task<void> { co_await SettingsApi(f.client).fetchDebtAccounts(); },
         {{"GET", DA, withLang({{"active_only", "1"}}), nullptr}}},
        {"createDebtAccount",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Arguments run name, notes, type, but the body has the type before the notes. Name
             // and notes are both trimmed.
             co_await SettingsApi(f.client).createDebtAccount(QStringLiteral("  Ali Hassan "), QStringLiteral("  pays Fridays "),
                                                              QStringLiteral("person"));
         },
         {{"POST", DA, withLang({}), Json{{"name", "Ali Hassan"}, {"type", "person"}, {"notes", "pays Fridays"}}}}},
        {"createDebtAccount blank notes",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Blank notes on creation drop the key altogether, so the body holds just the name
             // and the type.
             co_await SettingsApi(f.client).createDebtAccount(QStringLiteral("Sara"), QStringLiteral("   "), QStringLiteral("company"));
         },
         {{"POST", DA, withLang({}), Json{{"name", "Sara"}, {"type", "company"}}}}},
        {"updateDebtAccount every field",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Arguments run id, active flag, name, notes, type. The id goes into the path, giving
             // /1, and not into the body; the false flag is sent as is_active.
             co_await SettingsApi(f.client).updateDebtAccount(1, false, QStringLiteral(" Ali "), QStringLiteral(" late "),
                                                              QStringLiteral("owner"));
         },
         {{"PATCH", DA + "/1", withLang({}), Json{{"name", "Ali"}, {"type", "owner"}, {"notes", "late"}, {"is_active", false}}}}},
        {"updateDebtAccount notes only",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Blank notes are kept on an update, trimmed to nothing but still sent, where
             // creation omits them. The three absent optionals leave no keys, so a partial update
             // touches only the notes.
             co_await SettingsApi(f.client).updateDebtAccount(1, std::nullopt, std::nullopt, QStringLiteral("  "), std::nullopt);
         },
         {{"PATCH", DA + "/1", withLang({}), Json{{"notes", ""}}}}},
    };
    return all;
}

} // namespace group_cases
