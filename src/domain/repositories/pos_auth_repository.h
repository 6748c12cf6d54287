/*
 * Declares the asynchronous session calls as an abstract interface; text is passed by value, so a
 * suspended coroutine keeps its own copy.
 */
#pragma once

#include "domain/entities/pos_session_entity.h"
#include "domain/entities/pos_snapshot_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Sign-in, sign-out and the start-up data of the signed-in terminal.
class PosAuthRepository
{
public:
    virtual ~PosAuthRepository() = default;

    // Restaurant id and slug are separately optional, so an implementation must cope with either,
    // both or neither.
    virtual QCoro::Task<PosSessionEntity> login(QString deviceName, QString email, QString password,
                                                std::optional<qint64> restaurantId,
                                                std::optional<QString> restaurantSlug) = 0;
    virtual QCoro::Task<void> logout() = 0;
    virtual QCoro::Task<PosBootstrapEntity> bootstrap() = 0;
};
