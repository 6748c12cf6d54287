#pragma once

#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"

#include <QDateTime>
#include <QString>

#include <memory>

// A seeded restaurant behind a stand-in server, called through Server::dispatch, with a clock the
// test moves by hand.
class StandinHarness
{
public:
    StandinHarness();

    standin::Restaurant restaurant;
    standin::Server server;
    QDateTime clock;
    // The "X-Correlation-Id" of the last request sent through call().
    QByteArray lastCorrelationId;

    // Signs in and returns the bearer token.
    QString signIn(const QString &login, const QString &password);
    QString ownerToken();
    QString cashierToken();

    struct Reply
    {
        int status = 0;
        standin::Json body;
    };
    // `target` is a path with an optional query; the body is sent as JSON unless it is null.
    Reply call(const QString &method, const QString &target, const standin::Json &body = nullptr,
               const QString &token = QString(), const QString &tableSession = QString());
    // The same request with a raw body.
    Reply callRaw(const QString &method, const QString &target, const QByteArray &body, const QString &token);

private:
    QString m_owner;
    QString m_cashier;
};

// The value at a JSON pointer such as "/order/items/0/qty", or a discarded value when missing.
standin::Json at(const standin::Json &json, const char *pointer);
