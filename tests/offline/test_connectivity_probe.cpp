/*
 * Checks how the probe decides whether the network is reachable by letting it ask real loopback
 * servers that answer, stall, reset or talk the wrong protocol. The endpoints are asked in order:
 * an answer below 500 settles the matter, while a 5xx, a refused connection, a reset or a stall
 * moves on to the next one, and a broken exchange ends the probe. Other tests cover the stored
 * answer and its time window, calls that overlap the first probe, a probe destroyed while it runs,
 * and the endpoints read from the preferences. Deadlines are kept short because each stall costs
 * one in full.
 */
#include "offline/connectivity_probe.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using standin::Response;

namespace {

// One loopback endpoint that answers GET /probe as told.
struct Endpoint
{
    standin::Server server;
    Response answer = Response::empty(204);

    Endpoint()
    {
        // The handler reads the answer at each request, so a test can change it between two
        // probes. It holds a pointer to this object, which must therefore stay where it was built.
        server.route(QStringLiteral("GET"), QStringLiteral("/probe"), [this](const standin::Request &) { return answer; });
        // Exists so that a redirect, if it were followed, would be answered and counted here
        // instead of going unnoticed.
        server.route(QStringLiteral("GET"), QStringLiteral("/elsewhere"), [](const standin::Request &) { return Response::empty(204); });
        if (!server.listen())
            qFatal("cannot listen on loopback");
    }
    QUrl url() const { return QUrl(server.origin() + QStringLiteral("/probe")); }
    int hits() const { return server.requestsTo(QStringLiteral("GET"), QStringLiteral("/probe")).size(); }
};

// Sets only endpoints and deadline; the clock stays the default unless a test replaces it before
// building the probe.
ConnectivityProbe::Options options(QList<QUrl> endpoints, std::chrono::milliseconds deadline = std::chrono::milliseconds(4000))
{
    ConnectivityProbe::Options o;
    o.endpoints = std::move(endpoints);
    o.deadline = deadline;
    return o;
}

} // namespace

class TestConnectivityProbe : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("firstKind"); // 0 answer, 1 hang, 2 reset
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<bool>("reachable");
        // Only whether the second endpoint was asked is compared, not how often, since Qt may
        // repeat a request after a reset.
        QTest::addColumn<int>("secondHits");

        QTest::newRow("204 at once") << 0 << 204 << 0 << 204 << true << 0;
        // A 4xx or a redirect still proves that a server was reached, so the second endpoint is
        // left alone. From 500 upwards the probe goes on, as the 503 row shows.
        QTest::newRow("404 counts as reachable") << 0 << 404 << 0 << 204 << true << 0;
        QTest::newRow("a redirect is an answer") << 0 << 302 << 0 << 204 << true << 0;
        QTest::newRow("503 then 200") << 0 << 503 << 0 << 200 << true << 1;
        QTest::newRow("both 5xx") << 0 << 500 << 0 << 502 << false << 1;
        QTest::newRow("reset then 200") << 2 << 0 << 0 << 200 << true << 1;
        QTest::newRow("stall then 204") << 1 << 0 << 0 << 204 << true << 1;
        QTest::newRow("stall then reset") << 1 << 0 << 2 << 0 << false << 1;
    }

    void answers()
    {
        QFETCH(int, firstKind);
        QFETCH(int, firstStatus);
        QFETCH(int, secondKind);
        QFETCH(int, secondStatus);
        QFETCH(bool, reachable);
        QFETCH(int, secondHits);
        // The kind wins over the status: for a hang or a reset the status in the row is ignored
        // and stands as 0. A 204 is built without a body, other plain answers carry a short text.
        const auto make = [](int kind, int status) {
            if (kind == 1)
                return Response::hang();
            if (kind == 2)
                return Response::reset();
            if (status >= 300 && status < 400)
                return Response::redirect(QStringLiteral("/elsewhere"), status);
            return status == 204 ? Response::empty(204) : Response::raw(status, "fl=1\nh=example\n");
        };
        Endpoint first;
        Endpoint second;
        first.answer = make(firstKind, firstStatus);
        second.answer = make(secondKind, secondStatus);

        // A stall costs the deadline; kept short so the test runs in well under a second.
        ConnectivityProbe probe(options({first.url(), second.url()}, std::chrono::milliseconds(300)));
        QCOMPARE(runTask(probe.isOnline()), reachable);
        // Qt itself sends a GET once more when the connection is reset before any answer.
        QVERIFY(first.hits() >= 1);
        QCOMPARE(second.hits() > 0, secondHits > 0);
        // Nothing followed the redirect.
        QCOMPARE(first.server.requestsTo(QStringLiteral("GET"), QStringLiteral("/elsewhere")).size(), 0);
    }

    // A broken exchange says the road itself is blocked (a filtering proxy, a captive portal
    // speaking something else): the next endpoint is not asked.
    void brokenExchangeStopsTheProbe_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("reply");
        // The client opens with a TLS handshake and gets readable HTTP back, so the handshake
        // fails although the connection itself was accepted. That is what separates this case from
        // a refused connection.
        QTest::newRow("TLS answered in plain text") << QStringLiteral("https") << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    }

    void brokenExchangeStopsTheProbe()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, reply);
        QTcpServer liar;
        QVERIFY(liar.listen(QHostAddress::LocalHost));
        // The reply goes out as soon as the first bytes arrive, whatever they are. It is captured
        // by value for each socket, while the server is captured by reference and lives until the
        // test function ends.
        connect(&liar, &QTcpServer::newConnection, this, [&liar, reply] {
            while (QTcpSocket *s = liar.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s, reply] {
                    s->readAll();
                    s->write(reply);
                });
            }
        });
        Endpoint second;
        ConnectivityProbe probe(options({QUrl(QStringLiteral("%1://127.0.0.1:%2/probe").arg(scheme).arg(liar.serverPort())), second.url()},
                                        std::chrono::milliseconds(3000)));
        QCOMPARE(runTask(probe.isOnline()), false);
        QCOMPARE(second.hits(), 0);
    }

    void refusedConnectionGoesOnToTheNextEndpoint()
    {
        // Listening first and closing again yields a port number the system just gave out and on
        // which this test no longer listens, so a connection to it is refused at once and costs no
        // deadline.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there any more
        Endpoint second;
        ConnectivityProbe probe(options({QUrl(QStringLiteral("http://127.0.0.1:%1/probe").arg(port)), second.url()}));
        QCOMPARE(runTask(probe.isOnline()), true);
        QCOMPARE(second.hits(), 1);
    }

    void sendsNoHeadersOfOursAndKeepsNoCookies()
    {
        Endpoint e;
        Response withCookie = Response::empty(204);
        withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
        e.answer = withCookie;
        ConnectivityProbe probe(options({e.url()}));
        // Both calls are forced, because a second call within the window would be answered from
        // memory and send nothing. The first answer sets a cookie; the second request would carry
        // it if the probe kept cookies.
        QVERIFY(runTask(probe.isOnline(true)));
        QVERIFY(runTask(probe.isOnline(true)));
        const auto requests = e.server.requestsTo(QStringLiteral("GET"), QStringLiteral("/probe"));
        QCOMPARE(requests.size(), 2);
        for (const auto &r : requests) {
            for (const QByteArray &h : {QByteArray("Authorization"), QByteArray("X-Correlation-Id"), QByteArray("X-Pos-Table-Session"),
                                       QByteArray("Cookie"), QByteArray("Content-Type")})
                QVERIFY2(!r.hasHeader(h), h.constData());
            QVERIFY(!r.header("User-Agent").contains("VelmoraPOS"));
            QVERIFY(!r.hasQuery(QStringLiteral("lang")));
        }
    }

    void answerIsReusedWithinTheWindow()
    {
        Endpoint e;
        qint64 now = 1000000;
        auto o = options({e.url()});
        // The probe reads this variable through the reference at each call, so adding to it moves
        // time on. It is declared before the probe and outlives it.
        o.clockMs = [&now] { return now; };
        ConnectivityProbe probe(o);

        QVERIFY(runTask(probe.isOnline()));
        QCOMPARE(e.hits(), 1);
        e.answer = Response::raw(503, "down");
        // The window is 8000 ms. The answer from 1000000 still holds at 1007999, although the
        // server now says 503. The forced call at that moment stores "not reachable", which holds
        // until 1015998, and one millisecond later, at 1015999, the endpoint is asked again.
        now += 7999;
        QVERIFY(runTask(probe.isOnline()));
        QCOMPARE(e.hits(), 1);
        QCOMPARE(runTask(probe.isOnline(true)), false); // forced: asks again
        QCOMPARE(e.hits(), 2);
        now += 7999;
        QCOMPARE(runTask(probe.isOnline()), false); // the forced probe restarted the window
        QCOMPARE(e.hits(), 2);
        now += 1;
        e.answer = Response::empty(204);
        QCOMPARE(runTask(probe.isOnline()), true);
        QCOMPARE(e.hits(), 3);
    }

    // While the very first probe runs, a caller without force gets "reachable" at once.
    void callDuringTheFirstProbeAnswersReachable()
    {
        Endpoint e;
        e.answer = Response::hang();
        ConnectivityProbe probe(options({e.url()}, std::chrono::milliseconds(300)));
        // The task runs up to its first wait as soon as it is called, so the first probe is
        // already under way when the second call is made. That call is ready without sending
        // anything, hence the single hit; once the first has timed out, its false is what later
        // calls get.
        auto first = probe.isOnline();
        auto second = probe.isOnline();
        QVERIFY(second.isReady());
        QCOMPARE(runTask(std::move(second)), true);
        QCOMPARE(runTask(std::move(first)), false);
        QCOMPARE(e.hits(), 1);
        QCOMPARE(runTask(probe.isOnline()), false); // the stored answer now
    }

    // A probe still running when its owner goes finishes quietly.
    void probeMayOutliveItsOwner()
    {
        Endpoint e;
        e.answer = Response::hang();
        auto probe = std::make_unique<ConnectivityProbe>(options({e.url()}, std::chrono::milliseconds(200)));
        auto running = probe->isOnline(true);
        // The task is still waiting for the stalled endpoint here. It must hold everything it
        // needs by itself, since it goes on after the probe is gone and ends with false at the
        // deadline.
        probe.reset();
        QCOMPARE(runTask(std::move(running)), false);
    }

    void endpointsAreConfigurable()
    {
        TempPreferences prefs;
        QCOMPARE(ConnectivityProbe::configuredEndpoints(), ConnectivityProbe::defaultEndpoints());
        QCOMPARE(ConnectivityProbe::defaultEndpoints().size(), 2);
        for (const QUrl &u : ConnectivityProbe::defaultEndpoints())
            QCOMPARE(u.scheme(), QStringLiteral("https"));

        // Commas and blanks both separate entries. Only http and https addresses are kept, in the
        // order written, so two of these four remain.
        prefs.prefs().setString(ConnectivityProbe::endpointsKey,
                                QStringLiteral(" http://probe.example/ok , file:///etc/passwd  https://probe.lan/204 ftp://x/"));
        QCOMPARE(ConnectivityProbe::configuredEndpoints(),
                 (QList<QUrl>{QUrl(QStringLiteral("http://probe.example/ok")), QUrl(QStringLiteral("https://probe.lan/204"))}));

        // With no usable entry left, the defaults apply rather than an empty list, which would
        // leave the probe nothing to ask.
        prefs.prefs().setString(ConnectivityProbe::endpointsKey, QStringLiteral("javascript:alert(1)"));
        QCOMPARE(ConnectivityProbe::configuredEndpoints(), ConnectivityProbe::defaultEndpoints());

        // A probe built without endpoints asks the configured ones.
        Endpoint e;
        prefs.prefs().setString(ConnectivityProbe::endpointsKey, e.url().toString());
        ConnectivityProbe probe;
        QVERIFY(runTask(probe.isOnline(true)));
        QCOMPARE(e.hits(), 1);
    }
};

POS_TEST(TestConnectivityProbe)
#include "test_connectivity_probe.moc"
