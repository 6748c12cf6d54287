#include "group_cases.h"
#include "services/updates/app_update_check.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QtTest>

using namespace group_cases;

namespace {

const QString kCheck = QStringLiteral("/api/v1/app-updates/check");

// The version is handed over as a function, the way the check takes its source, and is copied into
// the lambda so that it doesn't depend on the caller's argument.
AppUpdateCheck checkOf(ServicesFixture &f, const QString &version)
{
    return AppUpdateCheck(f.client, [version] { return version; });
}

} // namespace

class TestAppUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    // Sent once, without the bearer token held, with the trimmed version as one query value.
    void requestShape()
    {
        // The fixture holds the owner's token from here on, so a request without an Authorization
        // header is the check's own doing and not the lack of a token.
        ServicesFixture f;
        // The plus, ampersand and equals sign mean something in a query. Sent unescaped,
        // "1.2.3+b&x=1" would arrive as a version with a space in it and a second parameter x; it
        // has to come back whole, less the outer spaces.
        const AppUpdateStatus status = runTask(checkOf(f, QStringLiteral(" 1.2.3+b&x=1 ")).check());
        QVERIFY(!status.updateAvailable());
        QCOMPARE(status.phase(), QStringLiteral("ok"));
        const QList<standin::Request> sent = f.apiRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QStringLiteral("GET"));
        QCOMPARE(sent.first().path, kCheck);
        QCOMPARE(sent.first().query,
                 withLang({{"product", "pos"}, {"platform", "windows"}, {"current_version", "1.2.3+b&x=1"}}));
        QVERIFY(!sent.first().hasHeader("Authorization"));
    }

    void installedVersion_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("sent");
        QTest::newRow("trimmed") << " 2.4.0 " << "2.4.0";
        // A version with nothing left after trimming is replaced by the fallback, never sent
        // empty. The fallback stands here as text, so changing the constant means changing these
        // two rows as well.
        QTest::newRow("blank") << "   " << "0.2.18";
        QTest::newRow("empty") << "" << "0.2.18";
    }

    void installedVersion()
    {
        QFETCH(QString, given);
        QFETCH(QString, sent);
        ServicesFixture f;
        runTask(checkOf(f, given).check());
        QCOMPARE(f.apiRequests().first().queryValue(QStringLiteral("current_version")), sent);
    }

    void applicationVersionByDefault()
    {
        // The application version belongs to the whole process, so it is kept here and put back
        // after the two cases that change it.
        const QString before = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral(" 3.1.0 "));
        // Asking for the installed version sends nothing, which is why a null client will do in
        // this test.
        QCOMPARE(AppUpdateCheck(nullptr).installedVersion(), QStringLiteral("3.1.0"));
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(AppUpdateCheck(nullptr).installedVersion(), AppUpdateCheck::fallbackVersion);
        QCoreApplication::setApplicationVersion(before);
        // A source that throws counts as no version.
        QCOMPARE(AppUpdateCheck(nullptr, []() -> QString { throw std::runtime_error("no version"); }).installedVersion(),
                 AppUpdateCheck::fallbackVersion);
    }

    void newerVersionFromTheServer()
    {
        ServicesFixture f;
        standin::Restaurant::AppUpdate update;
        update.latestVersion = QStringLiteral("2.0.0");
        update.phase = QStringLiteral("forced");
        update.secondsRemaining = 90;
        update.message = QStringLiteral("حدّث الآن");
        f.restaurant.setAppUpdate(update);

        const AppUpdateStatus status = runTask(checkOf(f, QStringLiteral("1.9.9")).check());
        QVERIFY(status.updateAvailable());
        QVERIFY(status.isForced());
        QVERIFY(!status.isGrace());
        QCOMPARE(status.latestVersion(), std::optional<QString>(QStringLiteral("2.0.0")));
        QCOMPARE(status.message(), std::optional<QString>(QStringLiteral("حدّث الآن")));
        QCOMPARE(status.secondsRemaining(), std::optional<qint64>(90));
        // The test sets no address itself, so the expected value is read from the update's own
        // default.
        QCOMPARE(status.downloadUrl(), std::optional<QString>(update.downloadUrl));
        QVERIFY(status.forceAfterAt().has_value());

        // Up to date.
        const AppUpdateStatus current = runTask(checkOf(f, QStringLiteral("2.0.0")).check());
        // The restaurant still holds the forced update at this point. Asking with 2.0.0, the
        // latest version itself, gives no update and the phase "ok", so "forced" doesn't leak to a
        // terminal that is up to date.
        QVERIFY(!current.updateAvailable());
        QCOMPARE(current.phase(), QStringLiteral("ok"));
    }

    // Whatever goes wrong, the terminal is not blocked; a 401 signs nobody out.
    void failuresGiveNoUpdate_data()
    {
        // The number picks an entry of the faults list in the test body, so rows and list must
        // keep the same order: row 3, "html page", takes the fourth entry.
        QTest::addColumn<int>("fault");
        QTest::newRow("connection reset") << 0;
        QTest::newRow("server error with update fields") << 1;
        QTest::newRow("unauthorized") << 2;
        QTest::newRow("html page") << 3;
        QTest::newRow("not an object") << 4;
        QTest::newRow("hangs") << 5;
    }

    void failuresGiveNoUpdate()
    {
        QFETCH(int, fault);
        ServicesFixture f;
        // A well-formed forced update, sent with status 500. The status has to win over the body,
        // or a failing server could force an update.
        const Json forced{{"update_available", true}, {"phase", "forced"}, {"message", "x"}};
        const QList<standin::Response> faults{
            standin::Response::reset(),
            standin::Response::json(forced, 500),
            standin::Response::json(Json{{"message", "Unauthenticated."}}, 401),
            standin::Response::html(200),
            standin::Response::raw(200, "[1,2]", "application/json"),
            standin::Response::hang(),
        };
        f.server.setFault(QStringLiteral("GET"), kCheck, faults.at(fault));
        // Keeps the hanging answer short: the attempt ends after 300 ms instead of the fixture's
        // 2000.
        f.client->setAttemptTimeout(std::chrono::milliseconds(300));
        bool signedOut = false;
        // Stands in for the app's forced sign-out and only records that it ran. The "unauthorized"
        // row is the one that would set it off.
        f.client->setUnauthorizedCallback([&signedOut]() -> QCoro::Task<void> {
            signedOut = true;
            co_return;
        });
        // Read before the check, so that the last comparison shows the same token is still held
        // afterwards.
        const QString token = runTask(f.client->getToken()).value_or(QString());

        // Compared as a whole value, so no field of the faulty answer may survive, neither the
        // phase nor the message "x" of the 500.
        QCOMPARE(runTask(checkOf(f, QStringLiteral("1.0.0")).check()), AppUpdateStatus::noUpdate());
        // Never repeated by us. A connection closed before any answer is resent once by Qt's HTTP
        // layer itself, which the check cannot turn off.
        if (fault == 0)
            QVERIFY(f.apiRequests().size() <= 2);
        else
            QCOMPARE(f.apiRequests().size(), 1);
        QVERIFY(!signedOut);
        QCOMPARE(runTask(f.client->getToken()).value_or(QString()), token);
    }

    // Each row pairs an answer with the status it decodes to, written out again as JSON. The
    // comparison is between texts, so the order of the fields and the nulls for absent values
    // count too.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("status");
        // What an answer without usable fields comes to: no update, phase "ok" and null for the
        // rest. Three rows expect exactly this.
        const QByteArray none = "{\"update_available\":false,\"phase\":\"ok\",\"latest_version\":null,\"download_url\":null,\"message\":null,\"seconds_remaining\":null,\"force_after_at\":null}";
        QTest::newRow("empty") << QByteArray("{}") << none;
        // The text "true" does not count as available, yet the phase beside it is kept as sent;
        // the fields are decoded independently of each other.
        QTest::newRow("available only as the boolean true")
            << QByteArray("{\"update_available\":\"true\",\"phase\":\"forced\"}")
            << QByteArray("{\"update_available\":false,\"phase\":\"forced\",\"latest_version\":null,\"download_url\":null,\"message\":null,\"seconds_remaining\":null,\"force_after_at\":null}");
        // Whole seconds are accepted as text, so "90" becomes the number 90.
        QTest::newRow("seconds as text") << QByteArray("{\"update_available\":true,\"phase\":\"grace\",\"seconds_remaining\":\"90\"}")
                                         << QByteArray("{\"update_available\":true,\"phase\":\"grace\",\"latest_version\":null,\"download_url\":null,\"message\":null,\"seconds_remaining\":90,\"force_after_at\":null}");
        // A fraction is dropped, not rounded: 90.5 gives null, the same as a word does.
        QTest::newRow("seconds as a fraction") << QByteArray("{\"seconds_remaining\":90.5}") << none;
        QTest::newRow("seconds as words") << QByteArray("{\"seconds_remaining\":\"soon\"}") << none;
        // Texts are taken as they come. " Grace " keeps its spaces and capital, an empty message
        // stays empty instead of turning null, and the number 2 becomes the text "2".
        QTest::newRow("texts of other kinds")
            << QByteArray("{\"update_available\":true,\"phase\":\" Grace \",\"latest_version\":2,\"download_url\":\"https://x.example/a\",\"message\":\"\",\"force_after_at\":\"2026-01-01T10:00:00Z\"}")
            << QByteArray("{\"update_available\":true,\"phase\":\" Grace \",\"latest_version\":\"2\",\"download_url\":\"https://x.example/a\",\"message\":\"\",\"seconds_remaining\":null,\"force_after_at\":\"2026-01-01T10:00:00Z\"}");
    }

    void decoding()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, status);
        const AppUpdateStatus s = AppUpdateStatus::fromJson(Json::parse(answer.toStdString()));
        QCOMPARE(QString::fromStdString(s.toJson().dump()), QString::fromUtf8(status));
    }

    void phases()
    {
        // Both questions need update_available to be true and the phase to match exactly. "grace"
        // without an update is no grace, "Forced" with a capital is not forced, and an unknown
        // phase such as "later" is not taken for grace.
        const auto of = [](const char *json) { return AppUpdateStatus::fromJson(Json::parse(json)); };
        QVERIFY(of("{\"update_available\":true,\"phase\":\"grace\"}").isGrace());
        QVERIFY(!of("{\"update_available\":false,\"phase\":\"grace\"}").isGrace());
        QVERIFY(!of("{\"update_available\":true,\"phase\":\"Forced\"}").isForced());
        QVERIFY(!of("{\"update_available\":true,\"phase\":\"later\"}").isGrace());
    }

    // The check opens nothing; what the screens may open is an http(s) address and nothing else.
    void openableDownloadUrl_data()
    {
        QTest::addColumn<QString>("address");
        // The address expected back, where an empty text means it is refused.
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://downloads.example/velmora-setup.exe" << "https://downloads.example/velmora-setup.exe";
        QTest::newRow("http, trimmed") << "  http://10.0.0.5/setup.exe " << "http://10.0.0.5/setup.exe";
        // QUrl writes schemes in lower case, so the spelling of the scheme neither blocks the
        // address nor survives in the result.
        QTest::newRow("upper-case scheme") << "HTTPS://downloads.example/a" << "https://downloads.example/a";
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << "";
        QTest::newRow("network share") << "\\\\server\\share\\setup.exe" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("program scheme") << "ms-settings:windowsupdate" << "";
        QTest::newRow("ftp") << "ftp://downloads.example/setup.exe" << "";
        // Without a scheme there is nothing to tell http from anything else, so the address is
        // refused even though it names a host.
        QTest::newRow("relative") << "//downloads.example/setup.exe" << "";
        QTest::newRow("path only") << "/downloads/setup.exe" << "";
        // The right scheme alone is not enough; a host is needed as well.
        QTest::newRow("no host") << "https:///setup.exe" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("empty") << "" << "";
    }

    void openableDownloadUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = AppUpdateCheck::openableDownloadUrl(address);
        // A refusal comes back as no value and is turned into an empty text here, to match the
        // second column.
        QCOMPARE(url ? url->toString() : QString(), opened);
    }

    void noAddressOpensNothing()
    {
        QVERIFY(!AppUpdateCheck::openableDownloadUrl(std::nullopt));
    }
};

POS_TEST(TestAppUpdateCheck)
#include "test_app_update_check.moc"
