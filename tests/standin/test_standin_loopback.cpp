#include "standin/misbehave_route.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

using standin::Json;

// The restaurant over real loopback HTTP, as the terminal's HTTP client will meet it: custom
// verbs with bodies, the bearer header and JSON answers with their statuses.
class TestStandinLoopback : public QObject
{
    Q_OBJECT

    struct Answer
    {
        // Stays 0 when no HTTP answer arrived, a value that none of the expected statuses equals.
        int status = 0;
        // A discarded value when the answer was empty or not JSON, because send parses with
        // exceptions turned off.
        Json body;
        QByteArray contentType;
    };

    // Sends one request and runs the event loop until the reply finishes or 20 seconds pass; in
    // the latter case a default Answer comes back. A null body goes without a Content-Type, while
    // an empty object is sent as {}. Network errors are not reported separately, so callers judge
    // by the status.
    Answer send(QNetworkAccessManager &nam, const QString &origin, const QByteArray &verb, const QString &path,
                const Json &body = nullptr, const QString &token = QString())
    {
        QNetworkRequest request(QUrl(origin + path));
        request.setRawHeader("Accept", "application/json");
        if (!body.is_null())
            request.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = nam.sendCustomRequest(request, verb, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A spy counts just the signals emitted after it was made, so a reply that is already
        // finished has to be noticed first; waiting for it would run into the timeout.
        if (!reply->isFinished() && !finished.wait(20000))
            return {};
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->deleteLater();
        return a;
    }

    // The restaurant with the demo's switch over loopback, and the owner's token.
    struct SwitchedStandin
    {
        // Declared before the server, so it outlives the server whose routes use it.
        standin::Restaurant restaurant;
        standin::Server server;
        QNetworkAccessManager nam;
        QString token;

        // Does not fail by itself: when listening or the sign-in goes wrong the token stays empty,
        // and the tests check that before anything else.
        explicit SwitchedStandin(TestStandinLoopback &test)
        {
            standin::installRestaurantRoutes(server, restaurant);
            standin::installMisbehaveRoute(server);
            if (!server.listen())
                return;
            const Answer login = test.send(nam, server.origin(), "POST", QStringLiteral("/api/v1/pos/auth/login"),
                                           Json{{"login", "owner"}, {"password", "owner-demo-pass"}});
            if (login.body.is_object() && login.body.contains("token") && login.body["token"].is_string())
                token = QString::fromStdString(login.body["token"].get<std::string>());
        }
    };

private slots:
    void servesTheRestaurantOverLoopback()
    {
        standin::Restaurant restaurant;
        standin::Server server;
        standin::installRestaurantRoutes(server, restaurant);
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        const QString origin = server.origin();

        // The route trims the blanks around the login, and the query does not keep the path from
        // matching.
        const Answer login = send(nam, origin, "POST", QStringLiteral("/api/v1/pos/auth/login?lang=ar"),
                                  Json{{"login", " owner "}, {"email", " owner "}, {"password", "owner-demo-pass"}});
        QCOMPARE(login.status, 200);
        QCOMPARE(login.contentType, QByteArray("application/json"));
        const QString token = QString::fromStdString(login.body["token"].get<std::string>());

        QCOMPARE(send(nam, origin, "GET", QStringLiteral("/api/v1/pos/tables/3?lang=ar")).status, 401);
        // lang=en decides the item name in the answer, checked below in English.
        const Answer added = send(nam, origin, "POST", QStringLiteral("/api/v1/pos/tables/3/items?lang=en"),
                                  Json{{"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}}, token);
        QCOMPARE(added.status, 200);
        QCOMPARE(added.body["order"]["items"][0]["name"], Json("Lamb kebab"));
        const Answer edited = send(nam, origin, "PATCH", QStringLiteral("/api/v1/pos/tables/3/order?lang=ar"),
                                   Json{{"guest_count", 3}}, token);
        QCOMPARE(edited.status, 200);
        QCOMPARE(edited.body["order"]["guest_count"], Json(3));
        QCOMPARE(send(nam, origin, "DELETE", QStringLiteral("/api/v1/pos/registers/1/tables/12?lang=ar"), nullptr, token).status,
                 200);
        const Answer refused = send(nam, origin, "POST", QStringLiteral("/api/v1/pos/tables/3/items?lang=ar"),
                                    Json{{"items", Json::array()}}, token);
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.body["errors"]["items"].is_array());

        // The path is given without the query that the request carried; requestsTo still finds it.
        QCOMPARE(server.requestsTo(QStringLiteral("PATCH"), QStringLiteral("/api/v1/pos/tables/3/order")).size(), 1);
        // Two entries for table 3: the addition and the guest count. The 401 and the 422 left no
        // trace, and the removal of table 12 is not counted here.
        QCOMPARE(restaurant.changesFor(QStringLiteral("3")).size(), 2);
    }

    // The demo's switch: a refusal of the additions set by a request, in place of what was set
    // before, and taken back by an empty one; what it cannot take is refused and changes nothing.
    void misbehavesOnDemandOverLoopback()
    {
        SwitchedStandin standin(*this);
        QVERIFY(!standin.token.isEmpty());
        standin::Restaurant &restaurant = standin.restaurant;
        QNetworkAccessManager &nam = standin.nam;
        const QString origin = standin.server.origin();
        const QString token = standin.token;
        const Json items{{"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}};
        const QString itemsPattern = QStringLiteral("/api/v1/pos/tables/{table}/items");

        // Accepted with the method in small letters. The next request replaces this rule, which
        // shows in the 422 further down: a reset would have brought no status at all.
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, Json{{"method", "post"}, {"path", itemsPattern.toStdString()}, {"answer", "reset"}})
                     .status,
                 204);
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath,
                      Json{{"method", "POST"}, {"path", itemsPattern.toStdString()}, {"answer", "refuse"},
                           {"message", "The order is no longer open on this table."}})
                     .status,
                 204);
        const Answer refused = send(nam, origin, "POST", QStringLiteral("/api/v1/pos/tables/3/items"), items, token);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.body["message"], Json("The order is no longer open on this table."));
        // A path without a leading slash, and below it an unknown answer word, are refused. The
        // rule set earlier has to survive both, which the addition after them shows.
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, Json{{"method", "POST"}, {"path", "tables"}, {"answer", "refuse"}}).status,
                 422);
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, Json{{"method", "POST"}, {"path", "/x"}, {"answer", "later"}}).status,
                 422);
        QCOMPARE(send(nam, origin, "POST", QStringLiteral("/api/v1/pos/tables/3/items"), items, token).status, 422);

        // An empty object clears the rule, and the same addition that was refused twice now goes
        // through.
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, Json::object()).status, 204);
        QCOMPARE(send(nam, origin, "POST", QStringLiteral("/api/v1/pos/tables/3/items"), items, token).status, 200);
        // One change, from the last addition: the two refused ones did not reach the restaurant.
        QCOMPARE(restaurant.changesFor(QStringLiteral("3")).size(), 1);
    }

    // The demo's switch for a connection that drops after the server took the request: the route
    // runs once, then the connection is closed or reset, after the asked bytes of the answer.
    void dropsTheConnectionAfterTakingTheRequest_data()
    {
        QTest::addColumn<QString>("answer");
        // How many bytes of the answer may get through before the connection drops.
        QTest::addColumn<int>("bytes");
        QTest::newRow("closed before the answer") << "close-after" << 0;
        QTest::newRow("reset before the answer") << "reset-after" << 0;
        QTest::newRow("closed after its first byte") << "close-after" << 1;
        QTest::newRow("reset after five bytes") << "reset-after" << 5;
    }

    void dropsTheConnectionAfterTakingTheRequest()
    {
        QFETCH(QString, answer);
        QFETCH(int, bytes);
        SwitchedStandin standin(*this);
        QVERIFY(!standin.token.isEmpty());
        QNetworkAccessManager &nam = standin.nam;
        const QString origin = standin.server.origin();
        Json fault{{"method", "POST"}, {"path", "/api/v1/pos/tables/{table}/items"}, {"answer", answer.toStdString()}};
        // Zero is not sent: those rows rely on the route's default, which drops the connection
        // before the answer.
        if (bytes > 0)
            fault["bytes"] = bytes;
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, fault).status, 204);
        // A negative count is refused and must not disturb the rule set just above.
        QCOMPARE(send(nam, origin, "POST", standin::misbehavePath, Json{{"method", "POST"}, {"path", "/x"}, {"answer", "close-after"}, {"bytes", -1}})
                     .status,
                 422);

        // A raw exchange: the HTTP stack's own resend would hide what the stand-in does.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, standin.server.port());
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray body = R"({"items":[{"item_id":101,"qty":1.0}]})";
        socket.write("POST /api/v1/pos/tables/3/items HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + standin.token.toLatin1()
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                     + body);
        QByteArray received;
        // The spy and the handler below are attached before the event loop runs again, so neither
        // the data nor the disconnect can slip by.
        QSignalSpy gone(&socket, &QTcpSocket::disconnected);
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
        // The wait returns false when the socket was already gone, hence the look at its state.
        QVERIFY(gone.wait(5000) || socket.state() == QAbstractSocket::UnconnectedState);
        received += socket.readAll();
        // What arrived has to be a beginning of "HTTP/1.1 200", which is 12 characters long.
        // Nothing at all passes, and so does "HTTP/" for five bytes.
        QVERIFY(QByteArray("HTTP/1.1 200").startsWith(received.left(12)));
        QVERIFY(received.size() <= bytes);
        // A reset may throw away bytes that were already on their way, so the exact count is asked
        // of an orderly close alone.
        if (answer == QLatin1String("close-after"))
            QCOMPARE(received, QByteArray("HTTP/1.1 200").left(bytes));
        // The route ran although the client got no usable answer: the addition is in the
        // restaurant once.
        QCOMPARE(standin.restaurant.changesFor(QStringLiteral("3")).size(), 1);
    }
};

POS_TEST(TestStandinLoopback)
#include "test_standin_loopback.moc"
