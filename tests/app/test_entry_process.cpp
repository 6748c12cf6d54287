#include "core/pos_api_settings.h"
#include "core/pos_device_binding.h"
#include "core/pos_token_storage.h"
#include "l10n/pos_locale_controller.h"
#include "offline/connectivity_probe.h"
#include "platform/pos_protected_file.h"
#include "pos_process.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

const QString kPrintQueuePoll = QStringLiteral("/api/v1/pos/print-queue/poll");
const QString kBootstrap = QStringLiteral("/api/v1/pos/bootstrap");

// Leaves the bearer token for the agent where, and as, the main window's launcher does.
bool entryWriteHandoff(PosProcess &agent, const QString &token, QString *why)
{
    QDir().mkpath(agent.dataDir());
    return PosProtectedFile::write(QDir(agent.dataDir()).filePath(PosPrintAgentLauncher::handoffFileName),
                                   token.toUtf8(), why);
}

} // namespace

// The real executable, started as the program is: offscreen, with a private profile, against the
// stand-in that this test runs on loopback.
class TestEntryProcess : public QObject
{
    Q_OBJECT

    // A restaurant and a server of their own for every test: a test may change its answers.
    std::unique_ptr<standin::Restaurant> m_restaurantHolder;
    std::unique_ptr<standin::Server> m_serverHolder;

    void pointAtStandin(PosProcess &pos)
    {
        pos.setPreference(PosApiSettings::baseUrlKey, m_serverHolder->origin());
        pos.setPreference(ConnectivityProbe::endpointsKey, m_serverHolder->origin() + QStringLiteral("/generate_204"));
    }

    // A token of a user of the stand-in's restaurant, as a sign-in of the main window made it.
    QString signInToken(const QString &login, const QString &password)
    {
        const standin::Json answer = m_restaurantHolder->login(login, password, QStringLiteral("POS"), std::nullopt, QString());
        return QString::fromStdString(answer["token"].get<std::string>());
    }

    int requestsWithToken(const QString &path, const QString &token) const
    {
        int count = 0;
        for (const standin::Request &request : m_serverHolder->requestsTo(QStringLiteral("GET"), path))
            count += request.header("Authorization") == "Bearer " + token.toUtf8() ? 1 : 0;
        return count;
    }

    // An agent with a Secret Service of its own, the token handed over; skips when it cannot run.
    bool startAgent(PosProcess &agent, PrivateSecretService &secrets, const QString &token)
    {
        if (const QString missing = PrivateSecretService::missingTools(); !missing.isEmpty()) {
            qWarning("Skipped: %s", qPrintable(missing));
            return false;
        }
        if (!secrets.start())
            return false;
        agent.useSecretService(secrets.busAddress());
        pointAtStandin(agent);
        QString why;
        if (!entryWriteHandoff(agent, token, &why)) {
            qWarning("Skipped: %s", qPrintable(why));
            return false;
        }
        agent.start({QStringLiteral("--print-agent")});
        return true;
    }

    int tokenRequests() const
    {
        int count = 0;
        for (const standin::Request &request : m_serverHolder->requests())
            count += request.hasHeader("Authorization") ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(PosProcess::executable()), qPrintable(PosProcess::executable()));
    }
    void init()
    {
        m_restaurantHolder = std::make_unique<standin::Restaurant>();
        m_serverHolder = std::make_unique<standin::Server>();
        standin::installRestaurantRoutes(*m_serverHolder, *m_restaurantHolder);
        QVERIFY(m_serverHolder->listen());
    }
    void cleanup()
    {
        m_serverHolder.reset();
        m_restaurantHolder.reset();
    }

    // Without a hand-off file the print agent ends at once with code 0, before any page.
    void printAgentWithoutHandoffExits()
    {
        PosProcess agent;
        pointAtStandin(agent);
        agent.start({QStringLiteral("--print-agent")});
        QVERIFY2(agent.waitForExit(), qPrintable(agent.log()));
        QCOMPARE(agent.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(agent.process().exitCode(), 0);
        QVERIFY(!agent.log().contains(QStringLiteral("first page shown")));
        QCOMPARE(tokenRequests(), 0);
    }

    // A terminal that was signed in before starts signed out: the login page, the binding kept,
    // the token an older version left in the preferences gone, and nothing sent with a token.
    void normalStartAfterASignedInRunShowsLogin()
    {
        PosProcess pos;
        pointAtStandin(pos);
        pos.setPreference(PosDeviceBinding::restaurantIdKey, m_restaurantHolder->id());
        pos.setPreference(PosDeviceBinding::restaurantSlugKey, m_restaurantHolder->slug());
        pos.setPreference(PosDeviceBinding::restaurantNameKey, m_restaurantHolder->name());
        pos.setPreference(PosTokenStorage::legacyTokenKey, QStringLiteral("left-by-an-older-version"));
        pos.setPreference(PosLocaleController::preferenceKey, QStringLiteral("ar"));
        pos.start();
        QVERIFY2(pos.waitForLog(QStringLiteral("first page shown: login")), qPrintable(pos.log()));
        QCOMPARE(pos.process().state(), QProcess::Running);
        QTRY_VERIFY(!pos.preference(PosTokenStorage::legacyTokenKey).isValid());
        QCOMPARE(pos.preference(PosDeviceBinding::restaurantSlugKey).toString(), m_restaurantHolder->slug());
        QCOMPARE(tokenRequests(), 0);
        pos.stopById();
    }

    // An account without the kitchen-printing right cannot keep an agent: it ends after the
    // bootstrap, with code 0, and never polls the print queue.
    void printAgentWithoutKitchenRightExits()
    {
        m_serverHolder->decorate(QStringLiteral("GET"), kBootstrap, [](standin::Response r) {
            standin::Json body = standin::Json::parse(r.body.toStdString());
            body["actor"]["role"] = "waiter";
            body["actor"]["permissions"] = standin::Json::array({"pos.tables"});
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        PrivateSecretService secrets;
        PosProcess agent;
        const QString token = signInToken(QStringLiteral("cashier"), QStringLiteral("cashier-demo-pass"));
        if (!startAgent(agent, secrets, token))
            QSKIP("the print agent cannot be started here (see the warning above)");
        QVERIFY2(agent.waitForExit(), qPrintable(agent.log()));
        QCOMPARE(agent.process().exitCode(), 0);
        QCOMPARE(requestsWithToken(kBootstrap, token), 1);
        QCOMPARE(m_serverHolder->requestsTo(QStringLiteral("GET"), kPrintQueuePoll).size(), 0);
        QVERIFY(!agent.log().contains(token));
    }

    // With the right the agent polls the print queue with the handed-over token until it is
    // stopped; a token the server revokes ends it at the 401.
    void printAgentPollsUntilItsTokenIsRevoked()
    {
        PrivateSecretService secrets;
        PosProcess agent;
        const QString token = signInToken(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        if (!startAgent(agent, secrets, token))
            QSKIP("the print agent cannot be started here (see the warning above)");
        QTRY_VERIFY_WITH_TIMEOUT(requestsWithToken(kPrintQueuePoll, token) >= 2, 20000);
        QCOMPARE(agent.process().state(), QProcess::Running);

        m_restaurantHolder->logout(token);
        QVERIFY2(agent.waitForExit(), qPrintable(agent.log()));
        QCOMPARE(agent.process().exitCode(), 0);
        QVERIFY(!agent.log().contains(token));
    }

    // An agent started while the server cannot be reached (the main window closed as the network
    // dropped) stays alive and tries again after its first wait; once the server answers it polls.
    void printAgentStartedOfflinePrintsOnceTheServerAnswers()
    {
        PrivateSecretService secrets;
        PosProcess agent;
        const QString token = signInToken(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        m_serverHolder->setFault(QStringLiteral("GET"), kBootstrap, standin::Response::reset());
        if (!startAgent(agent, secrets, token))
            QSKIP("the print agent cannot be started here (see the warning above)");
        QVERIFY2(agent.waitForLog(QStringLiteral("trying again in 5 s")), qPrintable(agent.log()));
        QCOMPARE(agent.process().state(), QProcess::Running);
        QCOMPARE(requestsWithToken(kPrintQueuePoll, token), 0);

        m_serverHolder->clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(requestsWithToken(kPrintQueuePoll, token) >= 1, 20000);
        QCOMPARE(agent.process().state(), QProcess::Running);
        agent.stopById();
    }

    // An agent whose boot the server refused stays with its error until the main window signs in
    // again and hands it a new token: then it boots with that token and polls.
    void aFailedAgentBootsAgainWithANewToken()
    {
        PrivateSecretService secrets;
        PosProcess agent;
        const QString first = signInToken(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        m_serverHolder->setFault(QStringLiteral("GET"), kBootstrap,
                                 standin::Response::json(standin::Json{{"message", "Server error"}}, 500), 1);
        if (!startAgent(agent, secrets, first))
            QSKIP("the print agent cannot be started here (see the warning above)");
        QVERIFY2(agent.waitForLog(QStringLiteral("the boot failed")), qPrintable(agent.log()));
        QCOMPARE(agent.process().state(), QProcess::Running);

        // The main window's launcher finds the agent's place taken: it leaves the token and nudges.
        const QString second = signInToken(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        QString why;
        QVERIFY2(entryWriteHandoff(agent, second, &why), qPrintable(why));
        QVERIFY(!PosPrintAgentInstance::claim(agent.dataDir()));
        QTRY_VERIFY_WITH_TIMEOUT(requestsWithToken(kPrintQueuePoll, second) >= 1, 20000);
        QCOMPARE(requestsWithToken(kPrintQueuePoll, first), 0);
        QCOMPARE(agent.process().state(), QProcess::Running);
        agent.stopById();
    }

    // Running with the right, the agent keeps polling until the test ends it by its id.
    void printAgentPollsUntilStopped()
    {
        PrivateSecretService secrets;
        PosProcess agent;
        const QString token = signInToken(QStringLiteral("cashier"), QStringLiteral("cashier-demo-pass"));
        if (!startAgent(agent, secrets, token))
            QSKIP("the print agent cannot be started here (see the warning above)");
        QTRY_VERIFY_WITH_TIMEOUT(requestsWithToken(kPrintQueuePoll, token) >= 3, 20000);
        QCOMPARE(agent.process().state(), QProcess::Running);
        agent.stopById();
        QCOMPARE(agent.process().state(), QProcess::NotRunning);
    }

    // A terminal never activated opens on activation.
    void freshStartShowsActivation()
    {
        PosProcess pos;
        pointAtStandin(pos);
        pos.start();
        QVERIFY2(pos.waitForLog(QStringLiteral("first page shown: activation")), qPrintable(pos.log()));
        pos.stopById();
        QCOMPARE(m_serverHolder->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/device/activate")).size(), 0);
    }
};

POS_TEST(TestEntryProcess)
#include "test_entry_process.moc"
