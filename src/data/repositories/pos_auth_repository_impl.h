/*
 * Declares the authentication repository as a thin coroutine layer that keeps no state besides the
 * shared server facade.
 */
#pragma once

#include "domain/repositories/pos_auth_repository.h"

#include <memory>

// A forward declaration is enough for the shared_ptr member, so includers do not pull in the
// service header.
class PosApi;

// Sign-in, sign-out and the bootstrap block through the server facade.
class PosAuthRepositoryImpl final : public PosAuthRepository
{
public:
    explicit PosAuthRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<PosSessionEntity> login(QString deviceName, QString email, QString password,
                                        std::optional<qint64> restaurantId,
                                        std::optional<QString> restaurantSlug) override;
    QCoro::Task<void> logout() override;
    QCoro::Task<PosBootstrapEntity> bootstrap() override;

private:
    std::shared_ptr<PosApi> m_api;
};
