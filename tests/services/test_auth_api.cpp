#include "group_cases.h"
#include "core/api_json.h"
#include "core/pos_api_exception.h"
#include "core/pos_json_type_error.h"
#include "services/permissions/pos_permissions.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace group_cases;

namespace {

Json cashierActor()
{
    // The spaces around the name are there to be trimmed: a test further down expects the display
    // name "Omar".
    return Json{{"id", 2}, {"role", "cashier"}, {"name", "  Omar  "}, {"permissions", Json::array({"pos.tables", "pos.print.kitchen"})}};
}

// Rights of an earlier user, so that a test sees whether they were replaced, cleared or left alone.
void storeEarlierRights(ServicesFixture &f)
{
    runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"name", "Earlier"}, {"permissions", Json::array({"pos.reports"})}}));
    // Three stored values are the starting point for later checks, which expect either the same
    // three or an empty store.
    QCOMPARE(f.secure->values.size(), 3);
}

QString heldToken(ServicesFixture &f)
{
    // A missing token reads as an empty text here, so tests that need to know there is none ask
    // getToken() for has_value() instead.
    return runTask(f.client->getToken()).value_or(QString());
}

} // namespace

class TestAuthApi : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        // Rows carry an index, not the case itself, and take the case's name as their label. The
        // body looks the case up again in the same list.
        for (int i = 0; i < authCases().size(); ++i)
            QTest::newRow(authCases().at(i).name) << i;
    }

    // Shapes, and the bearer token only where the server expects one: activation and sign-in go
    // without it even while a token is held.
    void everyEndpoint()
    {
        QFETCH(int, index);
        ServicesFixture f;
        // Read before the case runs, because a case may itself replace or drop the token, as
        // sign-in and sign-out do.
        const QByteArray bearer = "Bearer " + heldToken(f).toUtf8();
        checkRequestCase(f, authCases().at(index));
        for (const standin::Request &r : f.apiRequests()) {
            if (isOpenPath(r.path))
                QVERIFY2(!r.hasHeader("Authorization"), qPrintable(r.path));
            else
                QCOMPARE(r.header("Authorization"), bearer);
        }
    }

    void loginKeepsTheAnsweredTokenAndActor()
    {
        ServicesFixture f;
        // With the fixture's token gone, the one held after the sign-in can only have come from
        // the answer.
        runTask(f.client->saveToken(std::nullopt));
        const PosLoginResponse answer = runTask(AuthApi(f.client).login(
            QStringLiteral("Till 1"), standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword, std::nullopt, std::nullopt));
        QVERIFY(answer.token().has_value());
        QCOMPARE(heldToken(f), *answer.token());

        // Loaded afresh through PosPermissions and not taken from the answer, so this checks what
        // the sign-in stored.
        const PosPermissions rights = runTask(PosPermissions::load());
        QCOMPARE(rights.role(), QStringLiteral("cashier"));
        QCOMPARE(rights.displayName(), QStringLiteral("Omar Cashier"));
        QVERIFY(rights.canSettle());
        QVERIFY(!rights.canReports());

        // The same client must send the new token at once, without being rebuilt.
        runTask(AuthApi(f.client).bootstrap());
        QCOMPARE(f.apiRequests().last().header("Authorization"), "Bearer " + answer.token()->toUtf8());
    }

    void refusedLoginChangesNothing()
    {
        ServicesFixture f;
        storeEarlierRights(f);
        // A copy, so the comparison at the end covers each stored key and value and not just their
        // number.
        const auto stored = f.secure->values;
        const QString token = heldToken(f);
        bool signedOut = false;
        // Records a forced sign-out. A 401 to a sign-in means a wrong password, not an expired
        // session, so the callback must stay silent and the earlier user stays signed in.
        f.client->setUnauthorizedCallback([&signedOut]() -> QCoro::Task<void> {
            signedOut = true;
            co_return;
        });

        const std::exception_ptr error = taskError(AuthApi(f.client).login(
            std::nullopt, standin::Restaurant::kOwnerLogin, QStringLiteral("wrong"), std::nullopt, std::nullopt));
        QCOMPARE(apiStatus(error), 401);
        QCOMPARE(heldToken(f), token);
        QCOMPARE(f.secure->values, stored);
        QVERIFY(!signedOut);
    }

    void unreadableLoginAnswerChangesNothing()
    {
        ServicesFixture f;
        storeEarlierRights(f);
        const auto stored = f.secure->values;
        const QString token = heldToken(f);
        // The actor is fine and only the token is of the wrong kind, a number. That neither is
        // stored shows the answer is read as a whole before anything is written.
        f.server.setFault(QStringLiteral("POST"), kLogin, standin::Response::json(Json{{"token", 5}, {"actor", cashierActor()}}));

        QVERIFY(taskError(AuthApi(f.client).login(std::nullopt, QStringLiteral("x"), QStringLiteral("y"), std::nullopt, std::nullopt)));
        QCOMPARE(heldToken(f), token);
        QCOMPARE(f.secure->values, stored);
    }

    // A 2xx answer that is not the server's JSON is a failed sign-in with the message for an
    // answer that cannot be read; the earlier token and rights stay as they were.
    void loginAnsweredWithSomethingOtherThanJsonFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The message follows from how far reading gets: a page points to the network in between,
        // text in front of the JSON cannot be parsed, and a list parses but is not the object
        // expected.
        QTest::newRow("a page") << QByteArray("<html><body>Welcome to the hotel network</body></html>") << PosApiTexts::unreachableNetwork;
        QTest::newRow("a notice before the JSON") << QByteArray("Notice: session started\n{\"token\":\"t\"}") << PosApiTexts::invalidAnswer;
        QTest::newRow("a list") << QByteArray("[]") << PosApiTexts::unexpectedAnswer;
    }

    void loginAnsweredWithSomethingOtherThanJsonFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ServicesFixture f;
        storeEarlierRights(f);
        const auto stored = f.secure->values;
        const QString token = heldToken(f);
        // All three bodies go out with status 200 and the same content type, so the body alone
        // decides which message is given.
        f.server.setFault(QStringLiteral("POST"), kLogin, standin::Response::raw(200, body, "text/html"));

        const std::exception_ptr error =
            taskError(AuthApi(f.client).login(std::nullopt, QStringLiteral("x"), QStringLiteral("y"), std::nullopt, std::nullopt));
        QVERIFY(error);
        // An exception_ptr can't be inspected directly; throwing it again gives access to its type
        // and message. Any other type fails the test.
        try {
            std::rethrow_exception(error);
        } catch (const PosApiException &e) {
            QCOMPARE(e.message(), message);
        } catch (...) {
            QFAIL("not the unreadable-answer failure");
        }
        QCOMPARE(heldToken(f), token);
        QCOMPARE(f.secure->values, stored);
    }

    void loginAnswerWithoutActorKeepsTokenButClearsRights_data()
    {
        QTest::addColumn<QByteArray>("actor");
        // An empty array means the field is left out of the answer altogether, while the text
        // "null" sends it with a null value. Both must end the same way.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a list") << QByteArray(R"(["owner"])");
        QTest::newRow("a text") << QByteArray(R"("owner")");
    }

    void loginAnswerWithoutActorKeepsTokenButClearsRights()
    {
        QFETCH(QByteArray, actor);
        ServicesFixture f;
        storeEarlierRights(f);
        // Padded on purpose: the token is trimmed before it is kept, so "fresh-token" is held
        // afterwards.
        Json answer{{"token", " fresh-token "}};
        if (!actor.isEmpty())
            answer["actor"] = Json::parse(actor.toStdString());
        f.server.setFault(QStringLiteral("POST"), kLogin, standin::Response::json(answer));

        const PosLoginResponse r = runTask(AuthApi(f.client).login(std::nullopt, QStringLiteral("x"), QStringLiteral("y"), std::nullopt, std::nullopt));
        // An actor of the wrong kind reads as no actor and the sign-in goes on. A token of the
        // wrong kind, by contrast, makes the whole sign-in fail.
        QVERIFY(!r.actor().has_value());
        QCOMPARE(heldToken(f), QStringLiteral("fresh-token"));
        // The rights stored so far belong to the earlier user. Left in place, they would apply to
        // whoever holds the new token.
        QVERIFY(f.secure->values.isEmpty());
        const PosPermissions rights = runTask(PosPermissions::load());
        // With nothing stored, loading gives the same rights as a default-made object and does not
        // fail.
        QCOMPARE(rights, PosPermissions());
    }

    // The earlier user's token must not stay behind for the new one.
    void loginAnswerWithoutTokenLeavesNoToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("null") << QByteArray("null");
        // The inner quotes make this a JSON text of three spaces, which counts as no token once
        // trimmed.
        QTest::newRow("blank") << QByteArray(R"("   ")");
    }

    void loginAnswerWithoutTokenLeavesNoToken()
    {
        QFETCH(QByteArray, token);
        ServicesFixture f;
        // Makes sure there is a token to lose, since the test would prove nothing otherwise.
        QVERIFY(!heldToken(f).isEmpty());
        Json answer{{"actor", cashierActor()}};
        if (!token.isEmpty())
            answer["token"] = Json::parse(token.toStdString());
        f.server.setFault(QStringLiteral("POST"), kLogin, standin::Response::json(answer));

        runTask(AuthApi(f.client).login(std::nullopt, QStringLiteral("x"), QStringLiteral("y"), std::nullopt, std::nullopt));
        // The old token is gone though the answer brought no new one, while the actor from the
        // same answer is stored as usual.
        QVERIFY(!runTask(f.client->getToken()).has_value());
        const PosPermissions rights = runTask(PosPermissions::load());
        QCOMPARE(rights.role(), QStringLiteral("cashier"));
        QCOMPARE(rights.displayName(), QStringLiteral("Omar"));

        // Leaves only the bootstrap call in the log, so its missing header can be checked on the
        // first entry.
        f.server.clearRequests();
        QVERIFY(taskError(AuthApi(f.client).bootstrap()));
        QCOMPARE(f.apiRequests().size(), 1);
        QVERIFY(!f.apiRequests().first().hasHeader("Authorization"));
    }

    void logoutWithTheServerUnreachableReturnsAndLeavesNothing()
    {
        ServicesFixture f;
        storeEarlierRights(f);
        // The table session is a second token on the client, and sign-out has to drop it together
        // with the bearer token.
        f.client->setTableSessionToken(QStringLiteral("table-session"));
        f.server.setFaultForAll(standin::Response::reset());
        f.client->setAttemptTimeout(std::chrono::milliseconds(300));

        // Must finish without throwing: runTask waits for the end, and the local state is cleared
        // although no answer ever came.
        runTask(AuthApi(f.client).logout());
        QVERIFY(!runTask(f.client->getToken()).has_value());
        QVERIFY(!f.client->tableSessionToken().has_value());
        QVERIFY(f.secure->values.isEmpty());
        QVERIFY(!f.apiRequests().isEmpty()); // it did try
    }

    void logoutRefusedStartsNoForcedSignOut()
    {
        ServicesFixture f;
        storeEarlierRights(f);
        runTask(f.client->saveToken(QStringLiteral("expired-token")));
        bool signedOut = false;
        f.client->setUnauthorizedCallback([&signedOut]() -> QCoro::Task<void> {
            signedOut = true;
            co_return;
        });

        runTask(AuthApi(f.client).logout());
        // The refusal is final; the request is not sent again.
        QCOMPARE(f.apiRequests().size(), 1);
        QCOMPARE(f.apiRequests().first().header("Authorization"), QByteArray("Bearer expired-token"));
        QVERIFY(!signedOut);
        QVERIFY(!runTask(f.client->getToken()).has_value());
        QVERIFY(f.secure->values.isEmpty());
    }

    void logoutSurvivesABrokenSecureStore()
    {
        ServicesFixture f;
        // Makes the secure store fail while the sign-out tries to clear it. The failure must not
        // stop the rest: the token still goes and the server is still told.
        f.secure->failAll = true;
        runTask(AuthApi(f.client).logout());
        QVERIFY(!runTask(f.client->getToken()).has_value());
        // The server forgot the token as well.
        f.secure->failAll = false;
        QCOMPARE(f.apiRequests().size(), 1);
    }

    void bootstrapStoresTheActor()
    {
        // The fixture signs in through the client's plain post, not through AuthApi, so the rights
        // loaded below come from this bootstrap and no earlier step.
        ServicesFixture f;
        const PosBootstrapResponse answer = runTask(AuthApi(f.client).bootstrap());
        QVERIFY(answer.actor().has_value());
        const PosPermissions rights = runTask(PosPermissions::load());
        QVERIFY(rights.isOwner());
        QCOMPARE(rights.displayName(), QStringLiteral("Layla Owner"));
    }

    void bootstrapWithoutActorClearsRights()
    {
        ServicesFixture f;
        storeEarlierRights(f);
        // A bootstrap answer with a null actor is treated like such a sign-in answer: stored
        // rights are removed, not kept from before.
        f.server.setFault(QStringLiteral("GET"), kPos + QStringLiteral("/bootstrap"),
                          standin::Response::json(Json{{"actor", nullptr}, {"realtime", Json{{"enabled", false}}}}));
        runTask(AuthApi(f.client).bootstrap());
        QVERIFY(f.secure->values.isEmpty());
    }

    void refusedOwnerPasswordFailsWithTheServersMessage()
    {
        ServicesFixture f;
        const std::exception_ptr error = taskError(AuthApi(f.client).verifyOwnerPassword(QStringLiteral("guess")));
        // The wrong password comes back as 422 and not 401, and the server's own wording reaches
        // the caller unchanged.
        QCOMPARE(apiStatus(error), 422);
        QCOMPARE(apiMessage(error), QStringLiteral("The owner password is incorrect."));
    }
};

POS_TEST(TestAuthApi)
#include "test_auth_api.moc"
