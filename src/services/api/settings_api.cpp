/*
 * Reads and changes the restaurant's settings, print configuration, registers and debt accounts
 * over HTTP. Changes are built as JSON bodies in which, for settings and debt accounts, an absent
 * optional leaves its key out, while the print configuration goes out whole. Answers are decoded
 * into response types, with a tolerant reader where the shape of the answer may vary. Each request
 * method holds its own copy of the client pointer, or awaits one that does, so the client outlives
 * the wait.
 */
#include "services/api/settings_api.h"

#include "core/pos_json_reader.h"
#include "services/api/pos_api_path.h"

namespace {

// Built during static initialization, so PosApiPath::pos must not rely on a global of another
// source file that needs initializing at run time. The list, create and update calls share this
// path.
const QString kDebtAccounts = PosApiPath::pos(QStringLiteral("/debt-accounts"));

// Starts from an explicit array so that an empty list is sent as [] and not as null.
Json listOf(const QList<Json> &values)
{
    Json list = Json::array();
    for (const Json &v : values)
        list.push_back(v);
    return list;
}

// The account of a create or update answer: its "account" when that is an object, else the whole.
PosDebtAccount accountOf(const Json &answer)
{
    if (const Json *account = PosJsonReader::tolerant(answer).object("account"))
        return PosDebtAccount::fromJson(*account);
    return PosDebtAccount::fromJson(answer);
}

} // namespace

SettingsApi::SettingsApi(std::shared_ptr<PosApiClient> client)
    : m_client(std::move(client))
{
}

// Tests whether a value is present, not what it is: a rate of 0, a flag of false and an empty
// label are all sent. An update with nothing set gives an empty object.
Json SettingsApi::settingsBody(const PosSettingsUpdate &u)
{
    Json body = Json::object();
    const auto text = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body[key] = value->toStdString();
    };
    const auto real = [&body](const char *key, std::optional<double> value) {
        if (value)
            body[key] = *value;
    };
    const auto flag = [&body](const char *key, std::optional<bool> value) {
        if (value)
            body[key] = *value;
    };
    text("pos_shift_start", u.shiftStart);
    text("pos_shift_end", u.shiftEnd);
    real("pos_usd_rate", u.usdRate);
    real("pos_eur_rate", u.eurRate);
    // An empty map is treated like none, so this body cannot ask for all rates to be removed. A
    // map of USD to 1.5 becomes {"USD": 1.5} under one key.
    if (u.exchangeRates && !u.exchangeRates->isEmpty()) {
        Json rates = Json::object();
        for (auto it = u.exchangeRates->cbegin(); it != u.exchangeRates->cend(); ++it)
            rates[it.key().toStdString()] = it.value();
        body["exchange_rates"] = std::move(rates);
    }
    flag("pos_tax_state_enabled", u.taxStateEnabled);
    real("pos_tax_state_rate", u.taxStateRate);
    text("pos_tax_state_label", u.taxStateLabel);
    flag("pos_tax_service_enabled", u.taxServiceEnabled);
    real("pos_tax_service_rate", u.taxServiceRate);
    text("pos_tax_service_label", u.taxServiceLabel);
    // Unlike the rates, a list that is present but empty is sent, as an empty array.
    if (u.itemNotePresets) {
        Json presets = Json::array();
        for (const QString &p : *u.itemNotePresets)
            presets.push_back(p.toStdString());
        body["pos_item_note_presets"] = std::move(presets);
    }
    if (u.receiptLayout)
        body["pos_receipt_layout"] = *u.receiptLayout;
    return body;
}

QCoro::Task<PosSettingsResponse> SettingsApi::fetchPosSettings()
{
    auto client = m_client;
    co_return PosSettingsResponse::fromJson(co_await client->get(PosApiPath::pos(QStringLiteral("/settings"))));
}

QCoro::Task<PosSettingsResponse> SettingsApi::updatePosSettings(PosSettingsUpdate update)
{
    auto client = m_client;
    co_return PosSettingsResponse::fromJson(co_await client->patch(PosApiPath::pos(QStringLiteral("/settings")), settingsBody(update)));
}

QCoro::Task<PosPrintConfigResponse> SettingsApi::fetchPrintConfig()
{
    auto client = m_client;
    co_return PosPrintConfigResponse::fromJson(co_await client->get(PosApiPath::pos(QStringLiteral("/print-config"))));
}

// Three of the arguments have the same type, so the compiler does not notice when they are
// swapped; their order here differs from the order in which the body is filled.
QCoro::Task<PosPrintConfigResponse> SettingsApi::updatePrintConfig(QList<Json> categories,
                                                                   std::optional<Json> generalReportLayout,
                                                                   QList<Json> items, QList<Json> stations)
{
    auto client = m_client;
    Json body = Json::object();
    body["stations"] = listOf(stations);
    body["categories"] = listOf(categories);
    body["items"] = listOf(items);
    // The key is present even without a layout; leaving it out would be a different request from
    // sending null.
    body["general_report_layout"] = generalReportLayout.value_or(Json(nullptr));
    co_return PosPrintConfigResponse::fromJson(co_await client->patch(PosApiPath::pos(QStringLiteral("/print-config")), body));
}

QCoro::Task<PosReceiptSampleResponse> SettingsApi::fetchReceiptSample(QString language)
{
    auto client = m_client;
    const QString lang = language.trimmed();
    PosApiPath::Query query;
    PosGetOptions options;
    // A blank language sends neither the query parameter nor the request option. Otherwise both
    // get the trimmed text, so " de " becomes "de" in each and the two cannot disagree.
    if (!lang.isEmpty()) {
        query.append({QStringLiteral("lang"), lang});
        options.lang = lang;
    }
    co_return PosReceiptSampleResponse::fromJson(
        co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/receipt/sample")), query), options));
}

QCoro::Task<QList<Json>> SettingsApi::fetchRegisters()
{
    auto client = m_client;
    const Json answer = co_await client->get(PosApiPath::pos(QStringLiteral("/registers")));
    // Tolerant: an element that is not a register object is skipped, not a decoding failure.
    co_return PosJsonReader::tolerant(answer).objectList("registers");
}

// The filter is sent in both cases, as 1 or 0, so the result does not hang on the server's
// default.
QCoro::Task<PosDebtAccountsResponse> SettingsApi::fetchDebtAccountsMeta(bool activeOnly)
{
    auto client = m_client;
    const PosApiPath::Query query{{QStringLiteral("active_only"), activeOnly ? QStringLiteral("1") : QStringLiteral("0")}};
    co_return PosDebtAccountsResponse::fromJson(co_await client->get(PosApiPath::withQuery(kDebtAccounts, query)));
}

QCoro::Task<QList<PosDebtAccount>> SettingsApi::fetchDebtAccounts()
{
    const PosDebtAccountsResponse meta = co_await fetchDebtAccountsMeta(true);
    co_return meta.accounts();
}

// The name is trimmed but not checked, so a blank one goes out as an empty string. Notes that are
// blank after trimming are left out, and the type is sent exactly as given.
QCoro::Task<PosDebtAccount> SettingsApi::createDebtAccount(QString name, std::optional<QString> notes, QString type)
{
    auto client = m_client;
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    body["type"] = type.toStdString();
    if (notes && !notes->trimmed().isEmpty())
        body["notes"] = notes->trimmed().toStdString();
    co_return accountOf(co_await client->post(kDebtAccounts, body));
}

QCoro::Task<PosDebtAccount> SettingsApi::updateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                           std::optional<QString> name, std::optional<QString> notes,
                                                           std::optional<QString> type)
{
    auto client = m_client;
    Json body = Json::object();
    if (name)
        body["name"] = name->trimmed().toStdString();
    if (type)
        body["type"] = type->toStdString();
    // Unlike on creation, blank notes are sent, as an empty string: "  " becomes "", while none
    // leaves the key out. This keeps "erase the notes" distinct from "do not touch them".
    if (notes)
        body["notes"] = notes->trimmed().toStdString();
    if (isActive)
        body["is_active"] = *isActive;
    // The id goes into the path and not the body: account 12 is patched at the shared path
    // followed by /12.
    co_return accountOf(co_await client->patch(kDebtAccounts + QLatin1Char('/') + PosApiPath::encode(id), body));
}
