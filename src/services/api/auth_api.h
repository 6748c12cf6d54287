#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "models/pos_bootstrap_response.h"
#include "models/pos_login_response.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class PosSecureStore;

// Device activation, sign-in and sign-out, the owner-password check and the bootstrap block. The
// only group that keeps anything besides the client's token: the signed-in actor goes to
// PosPermissions.
class AuthApi
{
public:
    // Without a store given, the actor goes to the process-wide secure store.
    explicit AuthApi(std::shared_ptr<PosApiClient> client, PosSecureStore *permissionsStore = nullptr);

    // The answer as it came; the activation screen reads the restaurant from it.
    QCoro::Task<Json> activateDevice(QString activationPassword, QString restaurantSlug);
    // Keeps the answered token in the client and the answered actor in the secure store; a refused
    // sign-in changes neither.
    QCoro::Task<PosLoginResponse> login(std::optional<QString> deviceName, QString login, QString password,
                                        std::optional<qint64> restaurantId, std::optional<QString> restaurantSlug);
    // Never fails: the server is told if it can be reached, then the session and the stored rights
    // are gone whatever happened.
    QCoro::Task<void> logout();
    // Fails with the server's PosApiException when the password is refused.
    QCoro::Task<void> verifyOwnerPassword(QString password);
    // Stores the answered actor, as a sign-in does.
    QCoro::Task<PosBootstrapResponse> bootstrap();

private:
    std::shared_ptr<PosApiClient> m_client;
    PosSecureStore *m_permissionsStore;
};
