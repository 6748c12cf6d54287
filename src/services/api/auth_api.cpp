#include "services/api/auth_api.h"

#include "core/pos_api_exception.h"
#include "core/pos_json_reader.h"
#include "services/permissions/pos_permissions.h"

namespace {

// The answer's "actor" when it is an object; anything else counts as no actor.
std::optional<Json> actorOf(const Json &answer)
{
    if (const Json *actor = PosJsonReader::tolerant(answer).object("actor"))
        return *actor;
    return std::nullopt;
}

} // namespace

AuthApi::AuthApi(std::shared_ptr<PosApiClient> client, PosSecureStore *permissionsStore)
    : m_client(std::move(client))
    , m_permissionsStore(permissionsStore)
{
}

QCoro::Task<Json> AuthApi::activateDevice(QString activationPassword, QString restaurantSlug)
{
    auto client = m_client;
    Json body = Json::object();
    body["restaurant_slug"] = restaurantSlug.trimmed().toStdString();
    body["activation_password"] = activationPassword.toStdString();
    body["app"] = "pos";
    body["device_name"] = "POS Device";
    // Binding the terminal again to the same restaurant sets what the first did.
    co_return co_await client->post(QStringLiteral("/api/v1/device/activate"), body, PosPostOptions{false, false, true});
}

QCoro::Task<PosLoginResponse> AuthApi::login(std::optional<QString> deviceName, QString login, QString password,
                                             std::optional<qint64> restaurantId, std::optional<QString> restaurantSlug)
{
    auto client = m_client;
    PosSecureStore *store = m_permissionsStore;
    const std::string id = login.trimmed().toStdString();
    Json body = Json::object();
    body["login"] = id;
    body["email"] = id;
    body["password"] = password.toStdString();
    if (deviceName)
        body["device_name"] = deviceName->toStdString();
    if (restaurantSlug && !restaurantSlug->trimmed().isEmpty())
        body["restaurant_slug"] = restaurantSlug->trimmed().toStdString();
    if (restaurantId && *restaurantId > 0)
        body["restaurant_id"] = *restaurantId;

    PosApiRequest request;
    request.method = PosHttpMethod::Post;
    request.path = QStringLiteral("/api/v1/pos/auth/login");
    request.body = std::move(body);
    request.authenticate = false;
    // A second sign-in only gives another token: a repeat after a send without an answer is harmless.
    request.repeatSafe = true;
    PosApiAnswer reply = co_await client->send(std::move(request));
    // A 2xx answer that is not the server's JSON (a portal's page, a notice) is no sign-in: it
    // fails with the message for an answer that cannot be read, and nothing stored changes.
    if (reply.notJson)
        throw PosApiException(reply.status, std::move(reply.body), true);
    const Json answer = std::move(reply.body);
    // Decoded before anything is kept, so an answer that cannot be read changes nothing.
    PosLoginResponse response = PosLoginResponse::fromJson(answer);
    // Without an answered token no earlier one stays behind for the new user.
    co_await client->saveToken(response.token());
    co_await PosPermissions::saveFromActor(actorOf(response.json()), store);
    co_return response;
}

QCoro::Task<void> AuthApi::logout()
{
    auto client = m_client;
    PosSecureStore *store = m_permissionsStore;
    try {
        co_await client->post(QStringLiteral("/api/v1/pos/auth/logout"), Json::object(), PosPostOptions{true, true, true});
    } catch (...) {
        // Signing out never fails; the server lets the token lapse.
    }
    try {
        co_await client->clearSession();
    } catch (...) {
    }
    try {
        co_await PosPermissions::clear(store);
    } catch (...) {
    }
}

QCoro::Task<void> AuthApi::verifyOwnerPassword(QString password)
{
    auto client = m_client;
    Json body = Json::object();
    body["password"] = password.toStdString();
    // A check that changes nothing.
    co_await client->post(QStringLiteral("/api/v1/pos/auth/verify-owner-password"), body, PosPostOptions{true, false, true});
}

QCoro::Task<PosBootstrapResponse> AuthApi::bootstrap()
{
    auto client = m_client;
    PosSecureStore *store = m_permissionsStore;
    PosBootstrapResponse response = PosBootstrapResponse::fromJson(co_await client->get(QStringLiteral("/api/v1/pos/bootstrap")));
    co_await PosPermissions::saveFromActor(actorOf(response.json()), store);
    co_return response;
}
