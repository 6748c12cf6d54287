#pragma once

#include "offline/pos_unanswered_change.h"
#include "services_fixture.h"
#include "support/async_test.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtTest>

#include <functional>

// One expected request: method, path, query in order ("lang" included) and body (null: none).
struct ExpectedRequest
{
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;
    Json body;
};

// One row of a request-shape table: the call, the requests it must send, and for a write-ahead
// call the payload and id of the queued mutation.
struct RequestCase
{
    const char *name;
    std::function<QCoro::Task<void>(ServicesFixture &)> call;
    QList<ExpectedRequest> expected;
    Json payload = nullptr;
    QString mutationId;
};

using Q = QList<QPair<QString, QString>>;

inline Q withLang(Q q, const QString &lang = QStringLiteral("ar"))
{
    q.append({QStringLiteral("lang"), lang});
    return q;
}

// Compares what reached the stand-in's API with the expected requests, in order.
inline void checkSentRequests(const ServicesFixture &f, const QList<ExpectedRequest> &expected)
{
    const QList<standin::Request> sent = f.apiRequests();
    QCOMPARE(sent.size(), expected.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const standin::Request &r = sent.at(i);
        const ExpectedRequest &e = expected.at(i);
        QCOMPARE(r.method, e.method);
        QCOMPARE(r.path, e.path);
        QCOMPARE(r.query, e.query);
        if (e.body.is_null()) {
            QVERIFY2(r.body.isEmpty(), r.body.constData());
        } else {
            QCOMPARE(QString::fromStdString(r.json().dump()), QString::fromStdString(e.body.dump()));
        }
    }
}

// Runs the case (its failure, if the server refuses, does not matter) and compares what arrived.
inline void checkRequestCase(ServicesFixture &f, const RequestCase &c)
{
    (void)taskError(c.call(f));
    checkSentRequests(f, c.expected);
    if (QTest::currentTestFailed())
        return;
    if (!c.payload.is_null()) {
        const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
        QCOMPARE(rows.size(), 1);
        // The queue's own mark of a send (what it is judged against) is no part of the change.
        QCOMPARE(QString::fromStdString(PosUnansweredChange::unmarked(rows.first().payload()).dump()), QString::fromStdString(c.payload.dump()));
        if (!c.mutationId.isEmpty())
            QCOMPARE(rows.first().id(), c.mutationId);
    }
}
