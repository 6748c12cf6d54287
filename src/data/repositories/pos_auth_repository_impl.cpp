/*
 * Passes sign-in, sign-out and bootstrap calls to the server facade and maps the login and
 * bootstrap answers to entities; an exception from a call leaves through the returned task, before
 * any mapping.
 */
#include "data/repositories/pos_auth_repository_impl.h"

#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

PosAuthRepositoryImpl::PosAuthRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

// The strings are taken by value so that they live in the coroutine frame across the suspension.
QCoro::Task<PosSessionEntity> PosAuthRepositoryImpl::login(QString deviceName, QString email, QString password,
                                                           std::optional<qint64> restaurantId,
                                                           std::optional<QString> restaurantSlug)
{
    const auto api = m_api;
    co_return PosLoginResponseDomain::toEntity(co_await api->login(deviceName, email, password, restaurantId, restaurantSlug));
}

// Clears no cached data; that takes separate calls on the cache.
QCoro::Task<void> PosAuthRepositoryImpl::logout()
{
    const auto api = m_api;
    co_await api->logout();
}

QCoro::Task<PosBootstrapEntity> PosAuthRepositoryImpl::bootstrap()
{
    const auto api = m_api;
    co_return PosBootstrapResponseDomain::toEntity(co_await api->bootstrap());
}
