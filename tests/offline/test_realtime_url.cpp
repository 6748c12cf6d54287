/*
 * Checks how the real-time code builds its addresses: the socket address from settings, the same
 * address with its connection query, and the address for replaying events. Each "_data" slot fills
 * a table, and Qt Test runs the slot of the same name once per row. The rows share no state and
 * are compared as text, so port, path, escaping and query order all count. No socket is opened and
 * no event loop is needed.
 */
#include "offline/pos_realtime_client.h"
#include "offline/pos_realtime_url.h"
#include "support/test_registry.h"

#include <QtTest>

class TestPosRealtimeUrl : public QObject
{
    Q_OBJECT

private slots:
    // A "ws_url" first, else the reverb object (JSON text, "-" for none); "-" for no address.
    void resolve_data()
    {
        QTest::addColumn<QString>("wsUrl");
        QTest::addColumn<QString>("reverb");
        QTest::addColumn<QString>("address");

        // A port that is the default of the resulting scheme is dropped: https turns into wss,
        // whose default is 443, so ":443" goes. In the next row 8080 is not the default of ws and
        // stays, and the missing path becomes "/".
        QTest::newRow("https 443 keeps the path") << "https://rt.example.com:443/socket" << "-" << "wss://rt.example.com/socket";
        QTest::newRow("http 8080 without a path") << "http://rt.example.com:8080" << "-" << "ws://rt.example.com:8080/";
        // Outer blanks go and scheme and host are lower-cased, while path and query are kept.
        QTest::newRow("ws with its default port") << "  WS://Rt.Example.com:80/a?x=1 " << "-" << "ws://rt.example.com/a?x=1";
        QTest::newRow("wss on another port") << "wss://h:6001/app/k" << "-" << "wss://h:6001/app/k";
        // An address that cannot be used does not end the search: the reverb object is still
        // tried, here giving wss and no port because it names neither.
        QTest::newRow("other scheme: the reverb object")
            << "ftp://h/x" << R"({"key":"k1","host":"rt.example.com"})" << "wss://rt.example.com/app/k1";
        QTest::newRow("no host: the reverb object") << "wss:///x" << R"({"key":"k1","host":"h","scheme":"http","port":6001})"
                                                    << "ws://h:6001/app/k1";
        QTest::newRow("empty text") << "   " << "-" << "-";
        // Port 0 counts as no port given.
        QTest::newRow("reverb: no scheme, port 0") << "-" << R"({"key":"abc","host":"h","port":0})" << "wss://h/app/abc";
        QTest::newRow("reverb: http and 6001") << "-" << R"({"key":"abc","host":"h","scheme":"http","port":6001})"
                                               << "ws://h:6001/app/abc";
        QTest::newRow("reverb: an odd scheme counts as wss") << "-" << R"({"key":"abc","host":"h","scheme":"gopher","port":443})"
                                                             << "wss://h/app/abc";
        // The default is judged by the final scheme: 80 belongs to ws, not to wss, so it must stay
        // visible.
        QTest::newRow("reverb: https on 80 keeps the port") << "-" << R"({"key":"abc","host":"h","scheme":"https","port":80})"
                                                            << "wss://h:80/app/abc";
        QTest::newRow("reverb: no key") << "-" << R"({"key":"  ","host":"h"})" << "-";
        QTest::newRow("reverb: no host") << "-" << R"({"key":"k"})" << "-";
        // Slashes and the question mark are percent-encoded, so a key can neither add path
        // segments nor begin a query.
        QTest::newRow("reverb: the key stays one segment") << "-" << R"({"key":"a/../b?c","host":"h"})" << "wss://h/app/a%2F..%2Fb%3Fc";
        // A host that carries a path gives no address at all; it is not cut at the slash.
        QTest::newRow("reverb: no host smuggled in") << "-" << R"({"key":"k","host":"evil.com/path"})" << "-";
    }

    void resolve()
    {
        QFETCH(QString, wsUrl);
        QFETCH(QString, reverb);
        QFETCH(QString, address);
        const Json object = reverb == QLatin1String("-") ? Json() : Json::parse(reverb.toStdString());
        // The row of blanks passes a present but blank text, a different input from nullopt.
        const std::optional<QString> text = wsUrl == QLatin1String("-") ? std::nullopt : std::optional<QString>(wsUrl);
        const std::optional<QString> got = PosRealtimeUrl::resolve(object.is_object() ? &object : nullptr, text);
        QCOMPARE(got.value_or(QStringLiteral("-")), address);
    }

    void connectUri_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("uri");
        const QString q = QStringLiteral("?protocol=7&client=velmora-pos&version=8.4.0&flash=false");
        QTest::newRow("no query") << "wss://h/app/k" << QStringLiteral("wss://h/app/k") + q;
        QTest::newRow("a query is replaced") << "ws://h:6001/app/k?protocol=5&x=1" << QStringLiteral("ws://h:6001/app/k") + q;
        QTest::newRow("normalised first") << " HTTPS://h:443/app/k " << QStringLiteral("wss://h/app/k") + q;
    }

    void connectUri()
    {
        QFETCH(QString, address);
        QTEST(PosRealtimeUrl::connectUri(address).toString(), "uri");
    }

    // The replay address keeps the token on the server's origin: the configured path only when
    // origin + path stays there.
    void replayUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        const QString origin = QStringLiteral("https://pos.example.com:8443");
        QTest::newRow("default") << "/api/v1/pos/events/replay" << origin + "/api/v1/pos/events/replay";
        QTest::newRow("another path") << "/rt/replay" << origin + "/rt/replay";
        QTest::newRow("two slashes name another host") << "//evil.example/replay" << origin + "/api/v1/pos/events/replay";
        QTest::newRow("no leading slash") << "evil.example/replay" << origin + "/api/v1/pos/events/replay";
        // Appended to the origin, this would make "pos.example.com:8443" the user info and the
        // text after "@" the host, so the default path is used.
        QTest::newRow("user info") << "@evil.example/replay" << origin + "/api/v1/pos/events/replay";
        QTest::newRow("a port of its own") << ":9000/replay" << origin + "/api/v1/pos/events/replay";
        QTest::newRow("empty") << "" << origin + "/api/v1/pos/events/replay";
    }

    void replayUrl()
    {
        QFETCH(QString, path);
        // The client is built but never started; only the origin and the path matter to the
        // result.
        PosRealtimeClient client(QStringLiteral("https://pos.example.com:8443"), QStringLiteral("c"), path, QStringLiteral("t"),
                                 QStringLiteral("bridge"), QStringLiteral("ws://h/"), PosRealtimeHooks{}, PosRealtimeClient::Options{});
        QTEST(client.replayUrl().toString(), "url");
    }
};

POS_TEST(TestPosRealtimeUrl)

#include "test_realtime_url.moc"
