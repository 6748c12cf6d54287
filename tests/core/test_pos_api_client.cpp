#include "core/pos_api_client.h"
#include "core/pos_api_exception.h"
#include "core/pos_format_exception.h"
#include "core/pos_network_exception.h"
#include "core/pos_table_unread_exception.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>

using standin::Response;

namespace {

// The form of a version 4 UUID in lower case: the third group starts with 4 and the fourth with 8,
// 9, a or b.
const QRegularExpression kUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// The names of the headers we set, in the order they arrived.
QList<QByteArray> ourHeaderNames(const standin::Request &r)
{
    // Qt adds headers of its own, such as Host, so only these are kept and the order comparisons
    // cover nothing else. Names are compared in lower case because HTTP header names ignore case.
    static const QList<QByteArray> ours = {"accept", "content-type", "user-agent", "x-correlation-id", "authorization",
                                           "x-pos-table-session"};
    QList<QByteArray> names;
    for (const auto &[k, v] : r.headers)
        if (ours.contains(k.toLower()))
            names.append(k.toLower());
    return names;
}

// Our attempts, told apart by their correlation ids. Qt's HTTP layer itself re-sends a request
// whose connection dropped before any answer byte arrived, with the very same headers; that
// transport-level resend is not one of our attempts.
QList<QByteArray> attemptIds(const QList<standin::Request> &requests)
{
    // Each id is kept once, in the order of first arrival: requests with the ids A, A, B give A,
    // B, which is two attempts in three requests.
    QList<QByteArray> ids;
    for (const auto &r : requests)
        if (!ids.contains(r.header("X-Correlation-Id")))
            ids.append(r.header("X-Correlation-Id"));
    return ids;
}

// Runs the task and returns a copy of the exception it ended with. An exception of another type is
// not caught here and leaves with its own type, so the test fails on it. Nothing needs to follow
// the catch, as rethrow_exception does not return.
template<typename E, typename T>
E expectThrow(QCoro::Task<T> &&task)
{
    const std::exception_ptr error = taskError(std::move(task));
    // Stands outside the try: for E = std::runtime_error this complaint would otherwise be caught
    // below and returned as the expected exception.
    if (!error)
        throw std::runtime_error("expected an exception, got none");
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    }
}

// Accepts TCP connections, counts them and answers each with bytes that are not TLS.
class NotTlsServer : public QTcpServer
{
public:
    // Each new try of the client opens a connection, so this count shows whether a failed
    // handshake was repeated.
    int connections = 0;

protected:
    void incomingConnection(qintptr fd) override
    {
        // Overriding this function bypasses the queue of pending connections, so the socket has to
        // take the descriptor here. As a child of the server it is destroyed with it.
        ++connections;
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        // The client's first handshake bytes are answered with plain HTTP, which is no TLS record,
        // so the handshake cannot succeed.
        connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
        });
    }
};

// Answers each request with its status line and headers at once, and the body `bodyAfterMs` later
// (never when negative): an answer that has begun but is not complete when the limit comes.
class SlowBodyServer : public QTcpServer
{
public:
    int requests = 0;
    // Set before the request comes: 0 or more is the delay of the body in milliseconds, and a
    // negative value holds it back for good.
    int bodyAfterMs = -1;

protected:
    void incomingConnection(qintptr fd) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // The head and the body may arrive in separate reads. Only the read that holds the
            // request line counts and is answered, so a body on its own makes no second request.
            const QByteArray request = s->readAll();
            if (!request.contains("HTTP/1.1"))
                return;
            ++requests;
            const QByteArray body = R"({"ok":true})";
            // The header promises the 11 bytes of the body, which are not sent yet; that is how
            // the client knows that the answer is still incomplete.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n");
            // The socket is the context of the timer, so the late write is dropped if the
            // connection's object is gone by then.
            if (bodyAfterMs >= 0)
                QTimer::singleShot(bodyAfterMs, s, [s, body] { s->write(body); });
        });
    }
};

// Answers every request at once and keeps its connection open for the next, as a server that keeps
// connections alive; counts requests and connections, and can close the idle ones.
class KeepAliveServer : public QTcpServer
{
public:
    int requests = 0;
    int connections = 0;
    // The sockets delete themselves after disconnecting, and a QPointer then turns null;
    // allClosed() relies on that.
    QList<QPointer<QTcpSocket>> sockets;

    // Ends the sending side of every connection (the client reads its end); allClosed() turns true
    // once the client has closed its side of each in turn.
    void closeIdle()
    {
        // Shutting down only the sending side leaves the socket there to read from, so it
        // disconnects when the client closes its own side, which is the moment the test waits for.
        for (const QPointer<QTcpSocket> &s : std::as_const(sockets))
            if (s)
                ::shutdown(int(s->socketDescriptor()), SHUT_WR);
    }
    // Also true when there was never a connection, so the test checks the number of connections
    // before it relies on this.
    bool allClosed() const
    {
        for (const QPointer<QTcpSocket> &s : sockets)
            if (s)
                return false;
        return true;
    }

protected:
    void incomingConnection(qintptr fd) override
    {
        ++connections;
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        sockets.append(s);
        // One buffer per connection, kept alive by the handler that captures it. A request may
        // come in pieces, and what is left of one read waits here for the next.
        auto pending = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s, pending] {
            pending->append(s->readAll());
            // Each turn takes one complete request off the buffer; the loop ends when the rest
            // holds no full head or lacks part of its body.
            for (;;) {
                const qsizetype headEnd = pending->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                // A request without the header, such as a GET, has no body and keeps 0. The 15
                // below is the length of "content-length:".
                qsizetype length = 0;
                for (const QByteArray &line : pending->left(headEnd).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // The 4 is the blank line that ends the head. With a head of 100 bytes and the
                // body {"n":1} of 7, the request is complete at 111 bytes.
                if (pending->size() < headEnd + 4 + length)
                    return;
                // Removes this request only, so bytes of a following one that came in the same
                // read are kept.
                pending->remove(0, headEnd + 4 + length);
                ++requests;
                const QByteArray body = R"({"ok":true})";
                // Head and body go out in one write and the connection stays open, so the client
                // can use it again.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
        });
    }
};

// A change posted to the path, and the read of the same path that stands in for its answer.
PosApiRequest changeTo(const QString &path)
{
    // Nothing is said about repeating it, so it counts as a change that may add something and must
    // not be sent twice blindly.
    PosApiRequest change;
    change.method = PosHttpMethod::Post;
    change.path = path;
    change.body = Json{{"n", 1}};
    return change;
}

PosApiRequest readBackOf(const QString &path)
{
    // The method is left at its default, and the tests route this request as GET. With
    // retryTransient off, a read that fails is a single request, which the counts below depend on.
    PosApiRequest read;
    read.path = path;
    read.retryTransient = false;
    return read;
}

// A client of a port that was just free: nothing listens there. None when no port was free.
std::shared_ptr<PosApiClient> clientOfAClosedPort()
{
    // Listening without a port number lets the system choose a free one; closing the probe then
    // leaves that port without a listener.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return nullptr;
    const quint16 port = probe.serverPort();
    probe.close();
    return PosApiClient::create(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Sends, then notes "answer" once the request has ended either way.
QCoro::Task<void> sendNoting(std::shared_ptr<PosApiClient> client, PosApiRequest request, QStringList *order,
                             std::optional<PosApiAnswer> *answer, std::exception_ptr *error)
{
    // The client and the request are taken by value, so the coroutine's frame keeps them while it
    // is suspended. The three results go through pointers, whose targets must live until the task
    // has ended.
    try {
        *answer = co_await client->send(std::move(request));
    } catch (...) {
        *error = std::current_exception();
    }
    // Stands after the try block, so success and failure both add exactly one note. The order of
    // the notes is what the test of large answers compares.
    order->append(QStringLiteral("answer"));
}

} // namespace

class TestPosApiClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempPreferences> m_prefs;
    // Shared with PosSecureStore, which gets the same object as its instance in init().
    std::shared_ptr<MemorySecureStore> m_secure;
    std::unique_ptr<standin::Server> m_server;
    std::shared_ptr<PosApiClient> m_client;

    // Gives the plain success answer {"ok":true}, which tests compare with to tell a route's own
    // answer from a state read back.
    void routeOk(const QString &method, const QString &path)
    {
        m_server->route(method, path, [](const standin::Request &) { return Response::json({{"ok", true}}); });
    }

private slots:
    // Runs before every test function and every data row. The store is put in place before the
    // client is made, and cleanup() takes things down the other way round.
    void init()
    {
        m_prefs = std::make_unique<TempPreferences>();
        m_secure = std::make_shared<MemorySecureStore>();
        PosSecureStore::setInstance(m_secure);
        m_server = std::make_unique<standin::Server>();
        QVERIFY(m_server->listen());
        m_client = PosApiClient::create(m_server->origin());
        // A short limit keeps the tests with hanging answers quick. Delays in this class are
        // chosen around it: 600 ms lies beyond it and 150 ms within it.
        m_client->setAttemptTimeout(std::chrono::milliseconds(400));
        // The language is static and would carry over from the test before, so it is set again
        // each time.
        PosApiClient::setUiLang(QStringLiteral("ar"));
    }

    void cleanup()
    {
        // The client goes first, while the server and the store it works with still exist. The
        // store's instance is global, so it is taken back as well.
        m_client.reset();
        m_server.reset();
        PosSecureStore::setInstance(nullptr);
        m_prefs.reset();
    }

    void getCarriesHeadersInOrderAndLang()
    {
        routeOk(QStringLiteral("GET"), QStringLiteral("/api/v1/menu"));
        runTask(m_client->saveToken(QStringLiteral("tok-1")));
        // The blanks around the token must not reach the header, which is expected as "sess-9"
        // below.
        m_client->setTableSessionToken(QStringLiteral("  sess-9 "));
        PosApiClient::setUiLang(QStringLiteral("ku"));

        const Json answer = runTask(m_client->get(QStringLiteral("/api/v1/menu?section=3")));
        QCOMPARE(answer, (Json{{"ok", true}}));

        QCOMPARE(m_server->requestCount(), 1);
        const standin::Request r = m_server->requests().first();
        QCOMPARE(r.method, QStringLiteral("GET"));
        // The query already in the path keeps its place and lang is added behind it.
        QCOMPARE(r.query, (QList<QPair<QString, QString>>{{"section", "3"}, {"lang", "ku"}}));
        // A GET has no body, so content-type is missing here; the other names must come in just
        // this order on the wire.
        QCOMPARE(ourHeaderNames(r), (QList<QByteArray>{"accept", "user-agent", "x-correlation-id", "authorization",
                                                        "x-pos-table-session"}));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("User-Agent"), PosApiClient::userAgent);
        QVERIFY(r.header("User-Agent").endsWith("VelmoraPOS/1.0"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(r.header("X-Pos-Table-Session"), QByteArray("sess-9"));
        QVERIFY(kUuid.match(QString::fromLatin1(r.header("X-Correlation-Id"))).hasMatch());
    }

    void postSendsJsonBodyWithContentType()
    {
        routeOk(QStringLiteral("POST"), QStringLiteral("/api/v1/tables/12/items"));
        const Json body = {{"items", Json::array({{{"id", 5}, {"qty", 2}}})}, {"price", 1500.0}};
        runTask(m_client->post(QStringLiteral("/api/v1/tables/12/items"), body));

        const standin::Request r = m_server->requests().first();
        // Without a saved token or a table session their two headers are left out, and
        // content-type takes its place right after accept.
        QCOMPARE(ourHeaderNames(r), (QList<QByteArray>{"accept", "content-type", "user-agent", "x-correlation-id"}));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.json(), body);
        // Compared as bytes: the price has to go out as 1500.0, not as 1500, and the keys in the
        // order in which they were put in.
        QCOMPARE(r.body, QByteArray(R"({"items":[{"id":5,"qty":2}],"price":1500.0})"));
    }

    void methodsReachTheirRoutes()
    {
        routeOk(QStringLiteral("PATCH"), QStringLiteral("/api/v1/settings"));
        routeOk(QStringLiteral("PUT"), QStringLiteral("/api/v1/floor-plan"));
        // Also covers an answer without any body: 204 has to end the call normally.
        m_server->route(QStringLiteral("DELETE"), QStringLiteral("/api/v1/registers/4/park-table"),
                        [](const standin::Request &) { return Response::empty(204); });
        runTask(m_client->patch(QStringLiteral("/api/v1/settings"), Json{{"tax", 5}}));
        runTask(m_client->put(QStringLiteral("/api/v1/floor-plan"), Json{{"floors", Json::array()}}));
        runTask(m_client->del(QStringLiteral("/api/v1/registers/4/park-table")));
        const auto reqs = m_server->requests();
        QCOMPARE(reqs.size(), 3);
        QCOMPARE(reqs[0].method, QStringLiteral("PATCH"));
        QCOMPARE(reqs[0].json(), (Json{{"tax", 5}}));
        QCOMPARE(reqs[1].method, QStringLiteral("PUT"));
        QCOMPARE(reqs[2].method, QStringLiteral("DELETE"));
        // The DELETE carries no body and so must not announce a type for one.
        QVERIFY(!reqs[2].hasHeader("Content-Type"));
    }

    void langOfTheAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("explicitLang");
        QTest::addColumn<QString>("expectedQuery");
        // The test sets the app's language to tr. It is used only when neither the path nor the
        // caller names a language.
        QTest::newRow("request language appended") << "/api/v1/menu" << "" << "lang=tr";
        QTest::newRow("own lang kept in place") << "/api/v1/menu?lang=fa&x=1" << "" << "lang=fa&x=1";
        // The caller's language beats the one in the path but takes over its position: lang=fa&x=1
        // with en becomes lang=en&x=1.
        QTest::newRow("explicit replaces in place") << "/api/v1/menu?lang=fa&x=1" << "en" << "lang=en&x=1";
        QTest::newRow("explicit appended") << "/api/v1/receipt?id=7" << "ar" << "id=7&lang=ar";
        // The escapes have to survive the rebuilding of the query: a%20b%2Bc with a bare + could
        // be read as another blank.
        QTest::newRow("values encoded") << "/api/v1/orders?q=a%20b%2Bc" << "" << "q=a%20b%2Bc&lang=tr";
    }

    void langOfTheAddress()
    {
        QFETCH(QString, path);
        QFETCH(QString, explicitLang);
        QFETCH(QString, expectedQuery);
        PosApiClient::setUiLang(QStringLiteral("tr"));
        // An empty column stands for a caller that names no language and is passed as nullopt, not
        // as an empty text.
        const auto lang = explicitLang.isEmpty() ? std::nullopt : std::optional<QString>(explicitLang);
        const QUrl url = m_client->uri(path, lang);
        QCOMPARE(url.query(QUrl::FullyEncoded), expectedQuery);
        // Apart from the query, the address is the origin followed by the path up to its question
        // mark.
        QCOMPARE(url.toString(QUrl::RemoveQuery), m_server->origin() + path.section(QLatin1Char('?'), 0, 0));
    }

    void setUiLangAcceptsOnlyTheFiveLanguages()
    {
        // Blanks and capitals are put right, so this sets en. The unknown code and the empty text
        // after it are ignored and leave en in place.
        PosApiClient::setUiLang(QStringLiteral("  EN "));
        QCOMPARE(PosApiClient::uiLang(), QStringLiteral("en"));
        PosApiClient::setUiLang(QStringLiteral("de"));
        QCOMPARE(PosApiClient::uiLang(), QStringLiteral("en"));
        PosApiClient::setUiLang(QString());
        QCOMPARE(PosApiClient::uiLang(), QStringLiteral("en"));
    }

    void tableSessionIsTrimmedAndCleared()
    {
        routeOk(QStringLiteral("GET"), QStringLiteral("/api/v1/x"));
        // A token of blanks only counts as none, so the first request has no header at all instead
        // of an empty one.
        m_client->setTableSessionToken(QStringLiteral("   "));
        runTask(m_client->get(QStringLiteral("/api/v1/x")));
        m_client->setTableSessionToken(QStringLiteral("s1"));
        runTask(m_client->get(QStringLiteral("/api/v1/x")));
        // Ending the session drops the table token too, which the third request shows.
        runTask(m_client->clearSession());
        runTask(m_client->get(QStringLiteral("/api/v1/x")));
        const auto reqs = m_server->requests();
        QVERIFY(!reqs[0].hasHeader("X-Pos-Table-Session"));
        QCOMPARE(reqs[1].header("X-Pos-Table-Session"), QByteArray("s1"));
        QVERIFY(!reqs[2].hasHeader("X-Pos-Table-Session"));
    }

    void refusalIsNeverRepeated_data()
    {
        // A refusal is a complete answer, so repeating it is not a matter of transport. The GET
        // rows use a call that is repeated after a time-out, and still each row expects a single
        // request.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("method");
        QTest::newRow("400 get") << 400 << "GET";
        QTest::newRow("404 get") << 404 << "GET";
        QTest::newRow("409 post") << 409 << "POST";
        QTest::newRow("422 post") << 422 << "POST";
        QTest::newRow("500 get") << 500 << "GET";
        QTest::newRow("503 post") << 503 << "POST";
    }

    void refusalIsNeverRepeated()
    {
        QFETCH(int, status);
        QFETCH(QString, method);
        m_server->route(method, QStringLiteral("/api/v1/r"),
                        [status](const standin::Request &) { return Response::json({{"message", "no"}}, status); });
        // The call starts here; expectThrow then waits for its end. The server's own message must
        // reach the exception unchanged.
        auto task = method == QLatin1String("GET") ? m_client->get(QStringLiteral("/api/v1/r"))
                                                   : m_client->post(QStringLiteral("/api/v1/r"), Json::object());
        const auto e = expectThrow<PosApiException>(std::move(task));
        QCOMPARE(e.statusCode(), status);
        QCOMPARE(e.message(), QStringLiteral("no"));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // A reset once is often absorbed by Qt's own resend, so the time-out shows our repetition;
    // resets are covered below, where every try fails. A change that went out whole and got
    // nothing back may be on the server: only one whose repeat is harmless (it sets a value) is
    // sent again; one that adds is not, and its failure says so.
    void timedOutAttemptIsRepeatedOnceWithNewCorrelationId_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("setsValue");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("get") << "GET" << false << true;
        QTest::newRow("post that sets a value") << "POST" << true << true;
        QTest::newRow("post that adds") << "POST" << false << false;
    }

    void timedOutAttemptIsRepeatedOnceWithNewCorrelationId()
    {
        QFETCH(QString, method);
        QFETCH(bool, setsValue);
        QFETCH(bool, repeated);
        routeOk(method, QStringLiteral("/api/v1/w"));
        // The fault is used up by one request, so a second attempt reaches the normal route and
        // gets its answer.
        m_server->setFault(method, QStringLiteral("/api/v1/w"), Response::hang(), 1);
        PosPostOptions options;
        options.setsValue = setsValue;
        QCoro::Task<Json> call = method == QLatin1String("GET") ? m_client->get(QStringLiteral("/api/v1/w"))
                                                                : m_client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}}, options);
        // The change that adds is left as it is after the time-out. The flag tells the caller that
        // the server may hold it, and the single request proves that no repeat followed.
        if (!repeated) {
            const auto e = expectThrow<PosNetworkException>(std::move(call));
            QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
            QVERIFY(e.sentWithoutAnswer());
            QCOMPARE(m_server->requestCount(), 1);
            return;
        }
        QCOMPARE(runTask(std::move(call)), (Json{{"ok", true}}));
        const auto reqs = m_server->requests();
        QCOMPARE(reqs.size(), 2);
        // Two different ids show that the client itself made the second attempt; a resend below it
        // would have carried the first id again.
        QCOMPARE(attemptIds(reqs).size(), 2);
        // The repeat has to carry the same bytes as the first attempt.
        QCOMPARE(reqs.first().body, reqs.last().body);
    }

    void secondFailureReachesTheCaller_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<int>("kind");
        QTest::newRow("reset twice") << false << int(PosNetworkException::Kind::ConnectionFailure);
        QTest::newRow("time-out twice") << true << int(PosNetworkException::Kind::Timeout);
    }

    void secondFailureReachesTheCaller()
    {
        QFETCH(bool, hang);
        QFETCH(int, kind);
        // Set without a count, the fault meets the second attempt as well as the first.
        m_server->setFaultForAll(hang ? Response::hang() : Response::reset());
        const auto e = expectThrow<PosNetworkException>(m_client->get(QStringLiteral("/api/v1/w")));
        QCOMPARE(int(e.kind()), kind);
        // There are two attempts and no third: the failure of the second goes to the caller with
        // its own kind.
        QCOMPARE(attemptIds(m_server->requests()).size(), 2);
    }

    // A time-out is decided on what has arrived: an answer that has begun is read to its end, and a
    // request the server has begun to answer is never sent again.
    void anAnswerThatHasBegunIsReadAndNeverSentAgain_data()
    {
        QTest::addColumn<int>("bodyAfterMs");
        // 600 ms is past the limit of 400 ms, so this row succeeds only if an answer that has
        // begun is waited for. The -1 of the next row holds the body back for good.
        QTest::newRow("the body comes after the limit") << 600;
        QTest::newRow("the body never comes") << -1;
    }

    void anAnswerThatHasBegunIsReadAndNeverSentAgain()
    {
        QFETCH(int, bodyAfterMs);
        SlowBodyServer slow;
        slow.bodyAfterMs = bodyAfterMs;
        QVERIFY(slow.listen(QHostAddress::LocalHost, 0));
        // This server has its own port, so it needs its own client, with the same short limit.
        auto client = PosApiClient::create(QStringLiteral("http://127.0.0.1:%1").arg(slow.serverPort()));
        client->setAttemptTimeout(std::chrono::milliseconds(400));
        if (bodyAfterMs >= 0) {
            // The change is one that adds, and its answer comes complete, only later than the
            // limit allows for a first sign of life.
            QCOMPARE(runTask(client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}})), (Json{{"ok", true}}));
        } else {
            const auto e = expectThrow<PosNetworkException>(client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}}));
            QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
            // The status 200 arrived, so the server took the change and only the body is missing.
            // That is why the failure is both not repeatable and marked as applied.
            QVERIFY(e.answerBegun());
            QVERIFY(!e.isRepeatable());
            QCOMPARE(e.answerStatus(), 200);
            QVERIFY(e.appliedWithoutBody());
        }
        // Holds for both rows: neither the late body nor the missing one leads to a second
        // request.
        QCOMPARE(slow.requests, 1);
    }

    // The server's status and headers came and the body stalled: the request reached it and is
    // not sent again. A refusal is that refusal (a page in front of the server stays a page).
    // (Qt holds back a 401 until its body is in, so a stalled 401 reaches us as no answer.)
    void aRefusalWhoseBodyStallsIsThatRefusal_data()
    {
        // The page column marks an answer in HTML, as something in front of the server would give,
        // instead of the server's JSON.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("page");
        QTest::newRow("422 of the server") << 422 << false;
        QTest::newRow("500 of the server") << 500 << false;
        QTest::newRow("502 page of a proxy") << 502 << true;
    }

    void aRefusalWhoseBodyStallsIsThatRefusal()
    {
        QFETCH(int, status);
        QFETCH(bool, page);
        m_server->route(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), [status, page](const standin::Request &) {
            return page ? Response::html(status) : Response::json({{"message", "No."}}, status);
        });
        // The route above supplies the status and the headers, and the fault keeps its body from
        // coming, so each row stalls with its own status.
        m_server->setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), Response::headersThenStall(), 1);
        const auto e = expectThrow<PosApiException>(m_client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}}));
        QCOMPARE(e.statusCode(), status);
        // With the body stalled, the difference between a page and the server's JSON has to come
        // from the headers.
        QCOMPARE(e.bodyWasNotJson(), page);
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Only the status line came before the stall: Qt reports nothing of it (no status, no
    // headers, no bytes), so the attempt is a request that went out without an answer. A change
    // that sets a value is sent once more; one that adds is not (the server may hold it).
    void aStatusLineAloneIsNoAnswerAndTheRequestIsSentOnceMore_data()
    {
        QTest::addColumn<bool>("setsValue");
        QTest::newRow("a change that sets a value") << true;
        QTest::newRow("a change that adds") << false;
    }

    void aStatusLineAloneIsNoAnswerAndTheRequestIsSentOnceMore()
    {
        QFETCH(bool, setsValue);
        routeOk(QStringLiteral("POST"), QStringLiteral("/api/v1/w"));
        // The fault covers one request, so the second attempt of the change that sets a value is
        // answered by the route.
        m_server->setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), Response::statusLineThenStall(), 1);
        PosPostOptions options;
        options.setsValue = setsValue;
        if (setsValue) {
            QCOMPARE(runTask(m_client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}}, options)), (Json{{"ok", true}}));
            QCOMPARE(attemptIds(m_server->requests()).size(), 2);
        } else {
            const auto e = expectThrow<PosNetworkException>(m_client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}}, options));
            // Although a status line was sent, the failure is the one for no answer at all, and
            // not the one for an answer that has begun.
            QVERIFY(e.sentWithoutAnswer());
            QCOMPARE(attemptIds(m_server->requests()).size(), 1);
        }
    }

    // A change that went out and got no answer is judged on the state read back, never sent again
    // blind: applied, the state (as the check makes it) is its answer; plainly not applied, it is
    // sent once more, and a second time not taken fails as such; undecided, or not readable, it
    // fails carrying what it was judged against and the state read. An earlier send of it that
    // went unanswered makes the read come first.
    void anUnansweredChangeIsJudgedOnTheStateReadBack_data()
    {
        QTest::addColumn<QStringList>("verdicts"); // one per read, in turn: applied, not, undecided
        QTest::addColumn<bool>("judgeFirst");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("ending"); // answer, notTaken, unknown, unknownUnread
        // The columns after the name are the verdicts, judgeFirst, readFails, the number of posts
        // and the ending. Here one post goes unanswered, the read says applied, and the state read
        // is the answer.
        QTest::newRow("applied") << QStringList{"applied"} << false << false << 1 << "answer";
        QTest::newRow("not applied, sent once more and answered") << QStringList{"not"} << false << false << 2 << "answer";
        // Post, read, post, read: both verdicts say it was not applied, so after two posts the
        // change ends as not taken and is not sent a third time.
        QTest::newRow("not applied twice") << QStringList{"not", "not"} << false << false << 2 << "notTaken";
        QTest::newRow("undecided") << QStringList{"undecided"} << false << false << 1 << "unknown";
        QTest::newRow("the read fails") << QStringList{} << false << true << 1 << "unknownUnread";
        // The read comes before any post, and its verdict already settles the change, so nothing
        // is sent.
        QTest::newRow("judged first, applied") << QStringList{"applied"} << true << false << 0 << "answer";
        // One read says it was not applied, then the only post goes out and is answered.
        QTest::newRow("judged first, not applied") << QStringList{"not"} << true << false << 1 << "answer";
    }

    void anUnansweredChangeIsJudgedOnTheStateReadBack()
    {
        QFETCH(QStringList, verdicts);
        QFETCH(bool, judgeFirst);
        QFETCH(bool, readFails);
        QFETCH(int, posts);
        QFETCH(QString, ending);
        routeOk(QStringLiteral("POST"), QStringLiteral("/api/v1/w"));
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), [](const standin::Request &) { return Response::json({{"state", 1}}); });
        // Every send stalls, but the last when it is the one that answers.
        const bool sendAnswers = ending == QLatin1String("answer") && verdicts.last() != QLatin1String("applied");
        // With two posts, "sent once more and answered" stalls 1 and "not applied twice" stalls 2.
        // With one post, "judged first, not applied" stalls 0, and then no fault is set.
        const int stalled = sendAnswers ? posts - 1 : posts;
        if (stalled > 0)
            m_server->setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), Response::statusLineThenStall(), stalled);
        if (readFails)
            m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), Response::hang(), 1);
        const PosApiRequest change = changeTo(QStringLiteral("/api/v1/w"));
        const PosApiRequest read = readBackOf(QStringLiteral("/api/v1/w"));
        PosChangeCheck check;
        // The judge checks that it gets this very value, and the failure of an unknown outcome has
        // to hand it back.
        check.basis = Json{{"before", true}};
        check.judgeFirst = judgeFirst;
        int reads = 0;
        // Captures by reference, so the verdicts and the counter have to live as long as the check
        // is used; all are locals of this test.
        check.judge = [&verdicts, &reads](const Json &basis, const Json &state) {
            // Throws instead of giving a verdict, so a wrong basis cannot pass unnoticed. It also
            // requires the state as it was read, before answerOf has added its mark.
            if (basis != Json{{"before", true}} || state != Json{{"state", 1}})
                throw std::logic_error("judged against something else");
            // Past the end of the list value() gives an empty text, which means undecided; the
            // read is still counted, so the last comparison notices one too many.
            const QString verdict = verdicts.value(reads++);
            return verdict == QLatin1String("applied") ? PosChangeOutcome::applied
                : verdict == QLatin1String("not")      ? PosChangeOutcome::notApplied
                                                       : PosChangeOutcome::undecided;
        };
        // The mark tells an answer made from the state read apart from the post's own {"ok":true}
        // and from the raw state.
        check.answerOf = [](Json state) {
            state["read"] = true;
            return state;
        };
        if (ending == QLatin1String("answer")) {
            // A last verdict of applied means that the answer comes from the read; otherwise the
            // post itself was answered in the end.
            const Json expected = verdicts.last() == QLatin1String("applied") ? Json{{"state", 1}, {"read", true}} : Json{{"ok", true}};
            QCOMPARE(runTask(m_client->sendChange(change, read, check)).body, expected);
        } else {
            const auto e = expectThrow<PosNetworkException>(m_client->sendChange(change, read, check));
            QCOMPARE(e.notTakenByServer(), ending == QLatin1String("notTaken"));
            // The two endings exclude each other: a change is either known not to be taken or its
            // outcome is unknown.
            QCOMPARE(e.outcomeUnknown(), ending != QLatin1String("notTaken"));
            if (e.outcomeUnknown()) {
                QCOMPARE(e.basis(), (Json{{"before", true}}));
                // A state is carried only if one was read, so the row with the failing read must
                // have none. When present, it has already passed through answerOf.
                QCOMPARE(e.serverState().has_value(), !readFails);
                if (e.serverState())
                    QCOMPARE(*e.serverState(), (Json{{"state", 1}, {"read", true}}));
            }
        }
        QCOMPARE(m_server->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/w")).size(), posts);
        // Each listed verdict was asked for once and no further state was judged; the failed read
        // reaches no judge, so its row expects 0.
        QCOMPARE(reads, int(verdicts.size()));
    }

    // Nothing is known of what the change's table holds, and the read of it is anything but the
    // table: the change does not go out (its answer, lost on the way, could never be judged). It
    // fails as a table that could not be read, told whether the server answered at all.
    void aChangeWhoseTableCannotBeReadFirstIsNotSent_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no answer") << QStringLiteral("hang") << false;
        QTest::newRow("dropped") << QStringLiteral("reset") << false;
        QTest::newRow("503 with JSON") << QStringLiteral("503 JSON") << true;
        QTest::newRow("503 with a page") << QStringLiteral("503 page") << true;
        QTest::newRow("200 not JSON") << QStringLiteral("200 text") << true;
        // The read itself succeeds here, and only basisFromRead finds that it is not the table.
        QTest::newRow("JSON that is not the table") << QStringLiteral("not the table") << true;
    }

    void aChangeWhoseTableCannotBeReadFirstIsNotSent()
    {
        QFETCH(QString, read);
        QFETCH(bool, answered);
        routeOk(QStringLiteral("POST"), QStringLiteral("/api/v1/w"));
        // Under the fault lies a route that does give the table, so it is the fault alone that
        // keeps the change from going out.
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), [](const standin::Request &) {
            return Response::json({{"table", true}});
        });
        const QHash<QString, Response> faults{{QStringLiteral("hang"), Response::hang()},
                                              {QStringLiteral("reset"), Response::reset()},
                                              {QStringLiteral("503 JSON"), Response::json({{"message", "later"}}, 503)},
                                              {QStringLiteral("503 page"), Response::html(503)},
                                              {QStringLiteral("200 text"), Response::raw(200, "ok", "text/plain")},
                                              {QStringLiteral("not the table"), Response::json({{"table", false}})}};
        m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), faults.value(read));
        PosChangeCheck check;
        // Would call any state applied, so the judge cannot be what holds the change back; only
        // the missing basis can.
        check.judge = [](const Json &, const Json &) { return PosChangeOutcome::applied; };
        // No value means that the state read is not the table. A state without the member counts
        // as such too, because value() then falls back to false.
        check.basisFromRead = [](const Json &state) -> std::optional<Json> {
            if (!state.value("table", false))
                return std::nullopt;
            return Json{{"read", true}};
        };
        const std::exception_ptr error = taskError(m_client->sendChange(changeTo(QStringLiteral("/api/v1/w")),
                                                                        readBackOf(QStringLiteral("/api/v1/w")), check));
        // Checked before the kind of failure: whatever the read ended with, no post may have gone
        // out.
        QCOMPARE(m_server->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/w")).size(), 0);
        // Stays empty unless the expected exception arrives. No exception and one of another type
        // therefore both fail the comparison at the end, where an escaping exception would hide
        // the value.
        std::optional<bool> told;
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const PosTableUnreadException &e) {
            told = e.answered();
        } catch (...) {
        }
        QCOMPARE(told, std::optional<bool>(answered));
    }

    // No connection to the server can be made for the read: it is the server that is out of
    // reach, not the table. The change fails as one that was not sent.
    void aChangeWhoseServerCannotBeReachedForItsReadIsNotSent()
    {
        auto client = clientOfAClosedPort();
        QVERIFY(client);
        PosChangeCheck check;
        check.judge = [](const Json &, const Json &) { return PosChangeOutcome::applied; };
        // Would accept any state as the table, so the failure can come only from the connection.
        check.basisFromRead = [](const Json &) -> std::optional<Json> { return Json{{"read", true}}; };
        const auto e = expectThrow<PosNetworkException>(
            client->sendChange(changeTo(QStringLiteral("/api/v1/w")), readBackOf(QStringLiteral("/api/v1/w")), check));
        QVERIFY(e.connectionNotMade());
        // Each of these flags says that the server may hold the change, which cannot be so when no
        // connection was made.
        QVERIFY(!e.sentWithoutAnswer() && !e.outcomeUnknown() && !e.appliedWithoutBody());
    }

    // A change the server took whose answer stalled: the read that follows stands in for the
    // answer; when that read fails too, the change's own failure says it was applied.
    void aChangeWhoseAnswerStallsIsReadBack_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("the read answers") << false;
        QTest::newRow("the read fails") << true;
    }

    void aChangeWhoseAnswerStallsIsReadBack()
    {
        QFETCH(bool, readFails);
        // Counts the runs of the post's route. The read reports the same number, so {"state":1}
        // shows that it came after the change was taken, and taken once.
        int applied = 0;
        m_server->route(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), [&applied](const standin::Request &) {
            ++applied;
            return Response::json({{"applied", applied}});
        });
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), [&applied](const standin::Request &) {
            return Response::json({{"state", applied}});
        });
        // The route still runs under this fault, so applied becomes 1 while the body of its answer
        // is held back.
        m_server->setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/w"), Response::headersThenStall(), 1);
        if (readFails)
            m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/w"), Response::hang(), 1);
        const PosApiRequest change = changeTo(QStringLiteral("/api/v1/w"));
        const PosApiRequest read = readBackOf(QStringLiteral("/api/v1/w"));
        // No check is passed here: the server's status has settled that the change was taken, so
        // nothing needs judging.
        if (readFails) {
            const auto e = expectThrow<PosNetworkException>(m_client->sendChange(change, read));
            // The failure of the read must not replace what is known of the change.
            QVERIFY(e.appliedWithoutBody());
        } else {
            QCOMPARE(runTask(m_client->sendChange(change, read)).body, (Json{{"state", 1}}));
        }
        QCOMPARE(applied, 1);
        QCOMPARE(m_server->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/w")).size(), 1);
        // One read in both rows, as the request made by readBackOf is not repeated after a
        // failure.
        QCOMPARE(m_server->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/w")).size(), 1);
    }

    // The server takes the request, then the connection drops (closed, or reset) before the first
    // byte of the answer, or after it. Qt's HTTP layer would send the very request again by
    // itself; it does not: a change whose repeat would add goes out once and its failure says it
    // went out without an answer; any other gets the client's own one repetition, under a new
    // correlation id, and nothing more.
    void aDroppedConnectionIsNeverResentByTheHttpStack_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("setsValue");
        QTest::addColumn<bool>("reset");
        // 0 drops the connection before the answer begins, 1 after its first byte, which is still
        // too little to count as an answer.
        QTest::addColumn<int>("answerBytes");
        QTest::newRow("post that adds, closed") << "POST" << false << false << 0;
        QTest::newRow("post that adds, reset") << "POST" << false << true << 0;
        QTest::newRow("post that adds, closed after the first byte") << "POST" << false << false << 1;
        QTest::newRow("post that adds, reset after the first byte") << "POST" << false << true << 1;
        QTest::newRow("post that sets a value, closed") << "POST" << true << false << 0;
        QTest::newRow("post that sets a value, reset after the first byte") << "POST" << true << true << 1;
        QTest::newRow("get, closed") << "GET" << false << false << 0;
        QTest::newRow("get, reset after the first byte") << "GET" << false << true << 1;
        // The setsValue column marks posts only. Whether these methods may be repeated is asked of
        // posRequestRepeatSafe in the test.
        QTest::newRow("put, closed") << "PUT" << false << false << 0;
        QTest::newRow("patch, reset") << "PATCH" << false << true << 0;
        QTest::newRow("delete, closed after the first byte") << "DELETE" << false << false << 1;
    }

    void aDroppedConnectionIsNeverResentByTheHttpStack()
    {
        QFETCH(QString, method);
        QFETCH(bool, setsValue);
        QFETCH(bool, reset);
        QFETCH(int, answerBytes);
        const QString path = QStringLiteral("/api/v1/w");
        routeOk(method, path);
        // The server runs the route before it drops the connection, so the change is really there.
        // The fault is good for one request, and a second attempt is answered.
        m_server->setFault(method, path, reset ? Response::resetAfterRoute(answerBytes) : Response::closeAfterRoute(answerBytes), 1);
        PosApiRequest request;
        request.method = method == QLatin1String("GET")    ? PosHttpMethod::Get
                       : method == QLatin1String("POST")   ? PosHttpMethod::Post
                       : method == QLatin1String("PUT")    ? PosHttpMethod::Put
                       : method == QLatin1String("PATCH")  ? PosHttpMethod::Patch
                                                           : PosHttpMethod::Delete;
        request.path = path;
        if (method != QLatin1String("GET") && method != QLatin1String("DELETE"))
            request.body = Json{{"n", 1}};
        // Set only when the row asks for it, so the other requests keep their default and are
        // judged as a caller would send them.
        if (setsValue)
            request.repeatSafe = true;
        // The expected course follows the client's own rule: a request whose repeat could add must
        // fail after one request, any other succeeds with the second.
        if (!posRequestRepeatSafe(request)) {
            const std::exception_ptr error = taskError(m_client->send(request));
            // Read after the task has ended, so a resend below the client would already be in the
            // count.
            QCOMPARE(m_server->requestCount(), 1);
            // Turns true only for the right exception with the right flags; no exception or
            // another type leaves it false.
            bool unanswered = false;
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const PosNetworkException &e) {
                unanswered = e.sentWithoutAnswer() && !e.appliedWithoutBody();
            } catch (...) {
            }
            QVERIFY(unanswered);
            return;
        }
        QCOMPARE(runTask(m_client->send(request)).body, (Json{{"ok", true}}));
        const auto reqs = m_server->requests();
        QCOMPARE(reqs.size(), 2);
        // Together with the two requests, two ids rule out a silent resend, which would have
        // brought an id twice.
        QCOMPARE(attemptIds(reqs).size(), 2);
    }

    // Connections are kept for the next request, and one the server closed while idle is replaced:
    // every request goes once and is answered.
    void keptAliveConnectionsCarryEachRequestOnce()
    {
        KeepAliveServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        auto client = PosApiClient::create(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
        QCOMPARE(runTask(client->post(QStringLiteral("/api/v1/w"), Json{{"n", 1}})), (Json{{"ok", true}}));
        QCOMPARE(runTask(client->get(QStringLiteral("/api/v1/w"))), (Json{{"ok", true}}));
        QCOMPARE(runTask(client->post(QStringLiteral("/api/v1/w"), Json{{"n", 2}})), (Json{{"ok", true}}));
        QCOMPARE(server.requests, 3);
        // Three requests on one connection show that it was kept, also between a post and a get.
        QCOMPARE(server.connections, 1);
        server.closeIdle();
        // The client has to notice the end of the connection first; only then is it certain that
        // the next request meets a connection already closed.
        QTRY_VERIFY(server.allClosed());
        QCOMPARE(runTask(client->post(QStringLiteral("/api/v1/w"), Json{{"n", 3}})), (Json{{"ok", true}}));
        // The new connection carries the change once: four requests in all, not five.
        QCOMPARE(server.requests, 4);
        QCOMPARE(server.connections, 2);
    }

    // Whether a read reached the server changes nothing there: its failure never says the server
    // may hold something, whether nothing came back or its answer stalled after the headers.
    void aReadWithoutAnAnswerIsNeverAChangeThatMayHaveBeenTaken_data()
    {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("nothing came back") << false;
        QTest::newRow("the answer stalled after its headers") << true;
    }

    void aReadWithoutAnAnswerIsNeverAChangeThatMayHaveBeenTaken()
    {
        QFETCH(bool, stalls);
        routeOk(QStringLiteral("GET"), QStringLiteral("/api/v1/w"));
        // The fault stays for each attempt, so the repeat of the read ends in the same way and its
        // failure reaches the caller.
        m_server->setFaultForAll(stalls ? Response::headersThenStall() : Response::hang());
        const auto e = expectThrow<PosNetworkException>(m_client->get(QStringLiteral("/api/v1/w")));
        QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
        // An answer that began is still reported as such; only the three flags about a change that
        // may be held stay false.
        QCOMPARE(e.answerBegun(), stalls);
        QVERIFY(!e.sentWithoutAnswer());
        QVERIFY(!e.appliedWithoutBody());
        QVERIFY(!e.outcomeUnknown());
    }

    void noRepetitionWithoutRetryTransient()
    {
        m_server->setFaultForAll(Response::hang());
        PosGetOptions once;
        // A read is repeated by default, so the single request below comes from this option.
        once.retryTransient = false;
        const auto e = expectThrow<PosNetworkException>(m_client->get(QStringLiteral("/api/v1/update"), once));
        QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void refusedConnectionIsAConnectionFailure()
    {
        auto client = clientOfAClosedPort();
        QVERIFY(client);
        // Nothing listens on the port, so the system refuses the connection and no time-out is
        // involved.
        const auto e = expectThrow<PosNetworkException>(client->get(QStringLiteral("/api/v1/x")));
        QCOMPARE(e.kind(), PosNetworkException::Kind::ConnectionFailure);
        // A change that never went out cannot be on the server: it is no unknown outcome.
        const auto change = expectThrow<PosNetworkException>(client->post(QStringLiteral("/api/v1/x"), Json{{"n", 1}}));
        QCOMPARE(change.kind(), PosNetworkException::Kind::ConnectionFailure);
        // The same failure as for the read, but for a change the flag matters: the caller may
        // treat it as not sent.
        QVERIFY(!change.sentWithoutAnswer());
    }

    void tlsHandshakeFailureIsNotRepeated()
    {
        // Without TLS support the request would fail for another reason, so the test has nothing
        // to show then.
        if (!QSslSocket::supportsSsl())
            QSKIP("This Qt build has no TLS backend");
        NotTlsServer notTls;
        QVERIFY(notTls.listen(QHostAddress::LocalHost));
        auto client = PosApiClient::create(QStringLiteral("https://127.0.0.1:%1").arg(notTls.serverPort()));
        const auto e = expectThrow<PosNetworkException>(client->get(QStringLiteral("/api/v1/x")));
        QCOMPARE(e.kind(), PosNetworkException::Kind::TlsHandshake);
        // A read is tried again after a connection failure, so a single connection shows that a
        // failed handshake is treated differently.
        QCOMPARE(notTls.connections, 1);
    }

    void concurrentUnauthorizedRunsTheCallbackOnce()
    {
        // The placeholder lets one route serve the paths ending in a, b and c.
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/{any}"),
                        [](const standin::Request &) { return Response::json({{"message", "Unauthenticated."}}, 401); });
        // Needed for the callback to run at all: a 401 to a request without a token does not start
        // the handling.
        runTask(m_client->saveToken(QStringLiteral("tok")));
        int calls = 0;
        // The timer lives in the coroutine's frame and keeps the callback unfinished for 150 ms,
        // so the second 401 falls into the handling of the first.
        m_client->setUnauthorizedCallback([&calls]() -> QCoro::Task<void> {
            ++calls;
            QTimer t;
            t.start(150);
            co_await t; // still running when the second 401 arrives
        });

        // Both requests are under way before either is awaited. Awaiting the first before making
        // the second would never bring the two answers together.
        auto a = m_client->get(QStringLiteral("/api/v1/a"));
        auto b = m_client->get(QStringLiteral("/api/v1/b"));
        const auto ea = expectThrow<PosApiException>(std::move(a));
        const auto eb = expectThrow<PosApiException>(std::move(b));
        // Sharing one callback does not swallow the second refusal: each caller gets its own 401.
        QCOMPARE(ea.statusCode(), 401);
        QCOMPARE(eb.statusCode(), 401);
        QCOMPARE(calls, 1);
        QCOMPARE(m_server->requestCount(), 2);
        // The handling has removed the token, which is why the next request goes out without one.
        QVERIFY(!runTask(m_client->getToken()).has_value());

        // A request after the sign-out carries no token and does not start the handling again.
        expectThrow<PosApiException>(m_client->get(QStringLiteral("/api/v1/c")));
        QVERIFY(!m_server->requests().last().hasHeader("Authorization"));
        QCOMPARE(calls, 1);
    }

    void unauthorizedWithoutTokenOrWhenIgnoredSkipsTheCallback()
    {
        m_server->route(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/{op}"),
                        [](const standin::Request &) { return Response::json({{"message", "Invalid credentials"}}, 401); });
        int calls = 0;
        m_client->setUnauthorizedCallback([&calls]() -> QCoro::Task<void> {
            ++calls;
            co_return;
        });
        runTask(m_client->saveToken(QStringLiteral("tok")));

        PosPostOptions login;
        // The request goes out without the saved token, so its 401 says nothing about that token.
        login.authenticate = false;
        const auto e = expectThrow<PosApiException>(m_client->post(QStringLiteral("/api/v1/auth/login"), Json::object(), login));
        QCOMPARE(e.message(), QStringLiteral("Invalid credentials"));
        QVERIFY(!m_server->requests().last().hasHeader("Authorization"));

        PosPostOptions logout;
        // Here the token is sent, but the caller asks that a refusal not be taken as the end of
        // the session.
        logout.ignoreUnauthorized = true;
        expectThrow<PosApiException>(m_client->post(QStringLiteral("/api/v1/auth/logout"), Json::object(), logout));
        QCOMPARE(m_server->requests().last().header("Authorization"), QByteArray("Bearer tok"));

        QCOMPARE(calls, 0);
        // Neither refusal may remove the token or run the callback.
        QCOMPARE(runTask(m_client->getToken()), QStringLiteral("tok"));
    }

    void callbackFailureReachesTheRequestAndResetsTheFlag()
    {
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/x"),
                        [](const standin::Request &) { return Response::json(Json::object(), 401); });
        int calls = 0;
        m_client->setUnauthorizedCallback([&calls]() -> QCoro::Task<void> {
            ++calls;
            // The co_return behind it is never reached but makes the lambda a coroutine, so the
            // exception travels in the task and not out of the call.
            throw std::runtime_error("shell gone");
            co_return;
        });
        runTask(m_client->saveToken(QStringLiteral("tok")));
        // The caller gets the callback's error in place of the 401 that started it.
        const auto e = expectThrow<std::runtime_error>(m_client->get(QStringLiteral("/api/v1/x")));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("shell gone"));
        // The second round needs a token again, as a 401 without one skips the callback.
        runTask(m_client->saveToken(QStringLiteral("tok2")));
        expectThrow<std::runtime_error>(m_client->get(QStringLiteral("/api/v1/x")));
        // A second call shows that the mark for a running handling was cleared although the
        // callback threw; left set, it would have kept later refusals from being handled.
        QCOMPARE(calls, 2);
    }

    void answersThatAreNotJsonObjects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: no "message" expected
        QTest::addColumn<bool>("notJson");
        // An empty body counts as an empty object, so the call succeeds and notJson stays false.
        QTest::newRow("200 empty") << 200 << QByteArray("application/json") << QByteArray() << QString() << false;
        // An array is valid JSON, yet notJson is expected to be true: the flag means that the
        // answer is no JSON object.
        QTest::newRow("200 array") << 200 << QByteArray("application/json") << QByteArray("[]")
                                   << QStringLiteral("استجابة غير متوقعة.") << true;
        // The status is 200 all the same; the HTML behind the blanks is what gives the page away.
        QTest::newRow("200 portal page") << 200 << QByteArray("text/html") << QByteArray("  <html>login</html>")
                                         << QStringLiteral("الشبكة الحالية لا تصل لخادم فيلمورا. جرّب شبكة أخرى أو بيانات الجوال.")
                                         << true;
        QTest::newRow("200 broken json") << 200 << QByteArray("application/json") << QByteArray("{\"a\":")
                                         << QStringLiteral("استجابة غير صالحة من الخادم.") << true;
    }

    void answersThatAreNotJsonObjects()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, notJson);
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/x"),
                        [=](const standin::Request &) { return Response::raw(status, body, contentType); });
        // Goes through send() because its answer carries notJson; get() returns the body alone.
        PosApiRequest req;
        req.path = QStringLiteral("/api/v1/x");
        const PosApiAnswer answer = runTask(m_client->send(req));
        QCOMPARE(answer.notJson, notJson);
        if (message.isEmpty())
            QCOMPARE(answer.body, Json::object());
        else
            QCOMPARE(answer.body, (Json{{"message", message.toStdString()}}));
    }

    void largeAnswerIsDecodedWhileTheUiThreadTurns_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("broken");
        QTest::newRow("object") << 200 << false;
        QTest::newRow("broken json") << 200 << true;
        QTest::newRow("refusal") << 422 << false;
    }

    void largeAnswerIsDecodedWhileTheUiThreadTurns()
    {
        QFETCH(int, status);
        QFETCH(bool, broken);
        Json items = Json::array();
        // An item takes about 46 bytes, so 12000 of them make some 550,000, above the 524288
        // checked below.
        for (int i = 0; i < 12000; ++i)
            items.push_back(Json{{"id", i}, {"name", "item " + std::to_string(i)}, {"price", i * 0.25}});
        const Json expected{{"items", items}};
        QByteArray body = QByteArray::fromStdString(expected.dump());
        // Only the closing brace is cut off, so a decoder has to go through the whole text before
        // it finds it broken.
        if (broken)
            body.chop(1);
        QVERIFY(body.size() > 512 * 1024);
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/report"),
                        [=](const standin::Request &) { return Response::raw(status, body, "application/json"); });

        // A manager of the test's own shows the moment the answer has arrived whole. From there two
        // turns of the event loop, each posted by the one before: the client's resumption is queued
        // between them, so the second comes before the answer only if the decode left the UI thread.
        QNetworkAccessManager network;
        // The copy works with the manager given here, whose finished signal the test can then
        // watch; with the client's own manager that moment could not be seen.
        const std::shared_ptr<PosApiClient> client = PosApiClient::fromThreadCopy(runTask(m_client->threadCopy()), network);
        QStringList order;
        connect(&network, &QNetworkAccessManager::finished, this, [this, &order] {
            QMetaObject::invokeMethod(
                this,
                [this, &order] {
                    order.append(QStringLiteral("turned"));
                    QMetaObject::invokeMethod(
                        this, [&order] { order.append(QStringLiteral("turned")); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
        PosApiRequest req;
        req.path = QStringLiteral("/api/v1/report");
        std::optional<PosApiAnswer> answer;
        std::exception_ptr error;
        // Returns once the answer is noted. The references handed over are locals, and they stay
        // valid because the task has ended by then.
        runTask(sendNoting(client, req, &order, &answer, &error));
        // If the answer came too early, the turns would still be in the queue. Waiting for all
        // three notes makes the next comparison show the real order instead of a short list.
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QStringList{QStringLiteral("turned"), QStringLiteral("turned"), QStringLiteral("answer")}));

        // Decoding elsewhere must not change the outcome: a large refusal is still an exception
        // with its status and its whole body.
        if (status != 200) {
            QVERIFY(error);
            try {
                std::rethrow_exception(error);
            } catch (const PosApiException &e) {
                QCOMPARE(e.statusCode(), status);
                QVERIFY(!e.bodyWasNotJson());
                QCOMPARE(e.body(), expected);
            }
            return;
        }
        QVERIFY(!error);
        QVERIFY(answer);
        // The broken text ends as a normal answer that holds the message, just as a small one
        // does.
        QCOMPARE(answer->notJson, broken);
        if (broken)
            QCOMPARE(answer->body, (Json{{"message", "استجابة غير صالحة من الخادم."}}));
        else
            QCOMPARE(answer->body, expected);
    }

    void htmlRefusalCarriesTheFirewallText()
    {
        m_server->setFaultForAll(Response::html(403));
        const auto e = expectThrow<PosApiException>(m_client->get(QStringLiteral("/api/v1/x")));
        QCOMPARE(e.statusCode(), 403);
        QVERIFY(e.bodyWasNotJson());
        QCOMPARE(e.message(), QStringLiteral("الخادم رفض طلب التطبيق (403). راجع جدار حماية الاستضافة (Parvello) واسمح بـ /api."));
        // The page is a refusal like any other and is not asked for again.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void redirectsStayOnTheSameOrigin()
    {
        // Another port makes another origin, even on the same host.
        standin::Server other;
        QVERIFY(other.listen());
        routeOk(QStringLiteral("GET"), QStringLiteral("/api/v1/moved"));
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/same"), [this](const standin::Request &) {
            return Response::redirect(m_server->origin() + QStringLiteral("/api/v1/moved"));
        });
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/away"), [&other](const standin::Request &) {
            return Response::redirect(other.origin() + QStringLiteral("/api/v1/moved"));
        });
        runTask(m_client->saveToken(QStringLiteral("tok")));

        QCOMPARE(runTask(m_client->get(QStringLiteral("/api/v1/same"))), (Json{{"ok", true}}));
        QCOMPARE(m_server->requests().last().path, QStringLiteral("/api/v1/moved"));
        // The redirected request is a new one on the same origin, so it must bring the token
        // along.
        QCOMPARE(m_server->requests().last().header("Authorization"), QByteArray("Bearer tok"));

        // The type of the failure is left open; what counts is that the other server got no
        // request, and with it no token.
        QVERIFY(taskError(m_client->get(QStringLiteral("/api/v1/away"))) != nullptr);
        QCOMPARE(other.requestCount(), 0);
    }

    // A 307 or 308 keeps the method and needs the body again: the change goes once to the new
    // address with all of it, and is answered there.
    void aRedirectedChangeGoesOnceWithItsWholeBody_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("post 307") << QStringLiteral("POST") << 307;
        QTest::newRow("post 308") << QStringLiteral("POST") << 308;
        QTest::newRow("patch 307") << QStringLiteral("PATCH") << 307;
        QTest::newRow("patch 308") << QStringLiteral("PATCH") << 308;
    }

    void aRedirectedChangeGoesOnceWithItsWholeBody()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        // Collects the body of every request that reaches the new address, so its size shows how
        // often the change arrived and its content whether it came whole.
        QList<Json> taken;
        m_server->route(method, QStringLiteral("/api/v1/moved"), [&taken](const standin::Request &r) {
            taken.append(r.json());
            return Response::json({{"ok", true}, {"line", 7}});
        });
        m_server->route(method, QStringLiteral("/api/v1/old"), [this, status](const standin::Request &) {
            // The target names its language itself, as a server would that passes the query on.
            return Response::redirect(m_server->origin() + QStringLiteral("/api/v1/moved?lang=ar"), status);
        });
        runTask(m_client->saveToken(QStringLiteral("tok")));
        // The note is not ASCII, so its length in bytes differs from its length in characters; a
        // body cut by the wrong count would not compare equal.
        const Json body{{"items", Json::array({{{"item_id", 5}, {"qty", 2}, {"notes", "بدون بصل"}}})}};

        const Json answer = method == QLatin1String("POST") ? runTask(m_client->post(QStringLiteral("/api/v1/old"), body))
                                                            : runTask(m_client->patch(QStringLiteral("/api/v1/old"), body));

        QCOMPARE(answer, (Json{{"ok", true}, {"line", 7}}));
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first(), body);
        const QList<standin::Request> requests = m_server->requests();
        // One request to the old address and one to the new; the second has to bring the method,
        // the token and the content type again.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].method, method);
        QCOMPARE(requests[1].path, QStringLiteral("/api/v1/moved"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/json"));
    }

    // Any other redirect of a change is the server's refusal, told as one: a change is never sent
    // empty, as a read, to another origin or round a second redirect.
    void aChangeRedirectedOtherwiseIsRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        // The elsewhere column points the redirect to another origin; twice makes the new address
        // send the client back to the old one.
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("twice");
        QTest::newRow("post 307 to another origin") << QStringLiteral("POST") << 307 << true << false;
        QTest::newRow("patch 308 to another origin") << QStringLiteral("PATCH") << 308 << true << false;
        QTest::newRow("post 308 twice") << QStringLiteral("POST") << 308 << false << true;
        QTest::newRow("patch 307 twice") << QStringLiteral("PATCH") << 307 << false << true;
        // 302 and 303 are the ones that HTTP clients commonly follow with a GET, which would lose
        // the change.
        QTest::newRow("post 302") << QStringLiteral("POST") << 302 << false << false;
        QTest::newRow("patch 303") << QStringLiteral("PATCH") << 303 << false << false;
    }

    void aChangeRedirectedOtherwiseIsRefused()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(bool, twice);
        standin::Server other;
        QVERIFY(other.listen());
        int taken = 0;
        const auto take = [&taken](const standin::Request &) {
            ++taken;
            return Response::json({{"ok", true}});
        };
        // The target also answers GET, so a change followed as a read would show in the counter
        // instead of ending unseen in a 404.
        for (const QString &m : {method, QStringLiteral("GET")}) {
            m_server->route(m, QStringLiteral("/api/v1/moved"), take);
            other.route(m, QStringLiteral("/api/v1/moved"), take);
        }
        const QString target = (elsewhere ? other.origin() : m_server->origin()) + QStringLiteral("/api/v1/moved");
        m_server->route(method, QStringLiteral("/api/v1/old"), [target, status](const standin::Request &) {
            return Response::redirect(target, status);
        });
        // The fault covers the route at the new address and points back to the old one, so
        // following every redirect would go round in a circle.
        if (twice)
            m_server->setFault(method, QStringLiteral("/api/v1/moved"),
                               Response::redirect(m_server->origin() + QStringLiteral("/api/v1/old"), status));
        const Json body{{"qty", 2}};

        const auto e = expectThrow<PosApiException>(method == QLatin1String("POST")
                                                        ? m_client->post(QStringLiteral("/api/v1/old"), body)
                                                        : m_client->patch(QStringLiteral("/api/v1/old"), body));

        QCOMPARE(e.statusCode(), status);
        // The redirect brings no message, so the text is the general one with the status, such as
        // 307, in it.
        QCOMPARE(e.message(), QStringLiteral("خطأ (%1)").arg(status));
        QCOMPARE(taken, 0);
        QCOMPARE(other.requestCount(), 0);
        // With twice the first redirect is followed and the second refused, which makes two
        // requests; otherwise the first is refused already.
        QCOMPARE(m_server->requestCount(), twice ? 2 : 1);
    }

    void externalDownloadCarriesNothingOfOurs()
    {
        m_server->route(QStringLiteral("GET"), QStringLiteral("/logo.png"),
                        [](const standin::Request &) { return Response::raw(200, "PNGDATA", "image/png"); });
        // The token and the table session are there to be sent, so their absence below means that
        // this call leaves them out.
        runTask(m_client->saveToken(QStringLiteral("tok")));
        m_client->setTableSessionToken(QStringLiteral("s"));
        const PosRawResponse r = runTask(m_client->getExternal(QUrl(m_server->origin() + QStringLiteral("/logo.png"))));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("PNGDATA"));
        const standin::Request req = m_server->requests().first();
        // Also no lang: an outside address is requested exactly as given.
        QVERIFY(req.query.isEmpty());
        QVERIFY(!req.hasHeader("Authorization"));
        QVERIFY(!req.hasHeader("X-Correlation-Id"));
        QVERIFY(!req.hasHeader("X-Pos-Table-Session"));
        // Even the app's own name for itself is withheld from an outside server.
        QVERIFY(req.header("User-Agent") != PosApiClient::userAgent);
    }

    void externalDownloadReturnsAnyStatus()
    {
        // No route is set, so the server answers 404. That comes back as a status and not as an
        // exception, unlike with the API calls.
        const PosRawResponse r = runTask(m_client->getExternal(QUrl(m_server->origin() + QStringLiteral("/missing.png"))));
        QCOMPARE(r.status, 404);
    }

    void externalDownloadRefusesOtherSchemes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/logo.png";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        // An address without a scheme is refused too; it is not completed with the client's
        // origin.
        QTest::newRow("relative") << "/logo.png";
    }

    void externalDownloadRefusesOtherSchemes()
    {
        QFETCH(QString, address);
        // The refusal has to come through the task: an exception thrown by the call itself would
        // pass by expectThrow, whose argument is made first.
        expectThrow<std::invalid_argument>(m_client->getExternal(QUrl(address)));
    }

    void externalDownloadIsSizeCapped()
    {
        // Megabytes over loopback: give the attempt its real limit, this is about size.
        m_client->setAttemptTimeout(PosApiClient::defaultAttemptTimeout);
        m_server->route(QStringLiteral("GET"), QStringLiteral("/huge.png"), [](const standin::Request &) {
            // Goes 1024 bytes over the limit, so the failure is about the size alone.
            return Response::raw(200, QByteArray(int(PosApiClient::externalAnswerLimit) + 1024, 'x'), "image/png");
        });
        expectThrow<std::length_error>(m_client->getExternal(QUrl(m_server->origin() + QStringLiteral("/huge.png"))));
    }

    void anAnswerAboveTheLimitFailsTheRequestOnce()
    {
        // A well-formed answer that is simply too large: refused, and not asked for a second time.
        m_client->setAttemptTimeout(PosApiClient::defaultAttemptTimeout);
        m_server->route(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/menu"), [](const standin::Request &) {
            QByteArray body = QByteArrayLiteral("{\"items\":\"");
            // The filling alone reaches the limit, and the JSON around it adds 12 bytes, which
            // puts the answer just above.
            body.append(QByteArray(qsizetype(PosApiClient::answerLimit), 'x')).append("\"}");
            return Response::raw(200, body, "application/json");
        });
        expectThrow<PosAnswerTooLargeException>(m_client->get(QStringLiteral("/api/v1/pos/menu")));
        // The result would be the same on a second try, so the failure does not count as
        // transient.
        QCOMPARE(attemptIds(m_server->requests()).size(), 1);
    }

    void externalDownloadTakesLimitsPerCall()
    {
        m_server->route(QStringLiteral("GET"), QStringLiteral("/logo.png"),
                        [](const standin::Request &) { return Response::raw(200, QByteArray(3000, 'x'), "image/png"); });
        PosExternalOptions small;
        // The body has 3000 bytes: 2000 refuses it, and 3000 lets it through, so an answer of
        // exactly the limit is allowed.
        small.sizeLimit = 2000;
        const QUrl logo(m_server->origin() + QStringLiteral("/logo.png"));
        expectThrow<std::length_error>(m_client->getExternal(logo, small));
        small.sizeLimit = 3000;
        QCOMPARE(runTask(m_client->getExternal(logo, small)).body.size(), 3000);

        // Its own time limit, and no second attempt when the caller wants none.
        m_server->clearRequests();
        m_server->setFault(QStringLiteral("GET"), QStringLiteral("/logo.png"), Response::hang());
        PosExternalOptions once;
        // The client itself is set to 400 ms here; this limit belongs to the single call.
        once.timeout = std::chrono::milliseconds(150);
        once.retryTransient = false;
        const auto e = expectThrow<PosNetworkException>(m_client->getExternal(logo, once));
        QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
        QCOMPARE(attemptIds(m_server->requests()).size(), 1);
    }

    void externalDownloadCanKeepRedirectsOnItsOrigin()
    {
        standin::Server other;
        QVERIFY(other.listen());
        other.route(QStringLiteral("GET"), QStringLiteral("/font.ttf"),
                    [](const standin::Request &) { return Response::raw(200, "true", "font/ttf"); });
        m_server->route(QStringLiteral("GET"), QStringLiteral("/font.ttf"), [&other](const standin::Request &) {
            return Response::redirect(other.origin() + QStringLiteral("/font.ttf"));
        });
        const QUrl font(m_server->origin() + QStringLiteral("/font.ttf"));
        // By default a download may follow a redirect to another origin, unlike the API calls. It
        // carries no token that could go astray.
        QCOMPARE(runTask(m_client->getExternal(font)).body, QByteArray("true"));
        PosExternalOptions sameOrigin;
        sameOrigin.sameOriginRedirects = true;
        QVERIFY(taskError(m_client->getExternal(font, sameOrigin)) != nullptr);
        // The one request is that of the first download; the second stopped before it reached the
        // other server.
        QCOMPARE(other.requestCount(), 1);
    }
};

// The real figure: one attempt is abandoned after ten seconds, not earlier.
class TestPosApiClientTenSeconds : public QObject
{
    Q_OBJECT

private slots:
    void attemptIsAbandonedAfterTenSeconds()
    {
        // This class has no init(), so the test sets up its own preferences, store and server, and
        // leaves the client's limit untouched.
        TempPreferences prefs;
        PosSecureStore::setInstance(std::make_shared<MemorySecureStore>());
        standin::Server server;
        QVERIFY(server.listen());
        server.setFaultForAll(Response::hang());
        auto client = PosApiClient::create(server.origin());
        // Checks the default as a figure first; the rest shows that it is kept in real time.
        QCOMPARE(client->attemptTimeout(), std::chrono::milliseconds(10000));

        PosGetOptions once;
        // With a repetition the test would wait for two limits, about twenty seconds, and the time
        // measured would not be that of one attempt.
        once.retryTransient = false;
        QElapsedTimer clock;
        clock.start();
        const auto e = expectThrow<PosNetworkException>(client->get(QStringLiteral("/api/v1/app-updates/check"), once));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(e.kind(), PosNetworkException::Kind::Timeout);
        // Ten milliseconds are allowed for the rounding of timer and clock. There is no upper
        // bound, so a busy machine does not fail the test; on failure the time measured is
        // printed.
        QVERIFY2(elapsed >= 9990, qPrintable(QString::number(elapsed)));
        QCOMPARE(server.requestCount(), 1);
        // There is no cleanup() here, and the instance is global, so it must not stay set for the
        // tests that follow.
        PosSecureStore::setInstance(nullptr);
    }
};

// The slow test is an object of its own, because the main class's init() would set its client to
// 400 ms.
POS_TEST(TestPosApiClient)
POS_TEST(TestPosApiClientTenSeconds)
#include "test_pos_api_client.moc"
