#include "../../data/cache_fixture.h"
#include "app/pos_screen_wiring.h"
#include "data/pos_repositories.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/print_agent/pos_print_agent_screen.h"
#include "screens/print_agent/pos_print_agent_status_card.h"
#include "screens/sign_in/login_screen.h"
#include "services/pos_api.h"
#include "support/async_test.h"
#include "support/test_gate.h"
#include "support/test_registry.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/widget_test_env.h"

#include <QCoroSignal>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kAgentBootstrapPath = QStringLiteral("/api/v1/pos/bootstrap");
const QString kAgentQueuePath = QStringLiteral("/api/v1/pos/print-queue/poll");
const QString kAgentLogoutPath = QStringLiteral("/api/v1/pos/auth/logout");

// The agent's screen, the only page of a shown window's page stack, over a bundle signed in as a
// member of staff with the given rights; its end is counted instead of ending the process, and its
// waits before a retry are recorded (and held while the test says so) instead of taken.
struct AgentScreenRig
{
    WidgetTestEnv env;
    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    int ends = 0;
    QList<std::chrono::milliseconds> waits;
    bool holdWaits = false;
    TestGate waitGate;
    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
    QPointer<PosPrintAgentScreen> screen;

    explicit AgentScreenRig(const QStringList &rights)
    {
        posInstallScreenOpeners();
        f.restaurant.addStaff(QStringLiteral("printer"), QStringLiteral("printer-pass"), QStringLiteral("Print Desk"),
                              QStringLiteral("employee"), rights);
        const Json answer = f.restaurant.login(QStringLiteral("printer"), QStringLiteral("printer-pass"),
                                               QStringLiteral("POS"), std::nullopt, QString());
        runTask(f.api->saveToken(QString::fromStdString(answer["token"].get<std::string>())));
        bundle = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        f.forgetRequests();
    }
    ~AgentScreenRig()
    {
        window.reset();
        PosPrintQueuePoller::instance().stop();
        QTest::qWait(0);
    }
    PosPrintAgentScreen *open(QSize size = QSize(480, 320))
    {
        window = posTestWindow(size.width(), size.height());
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        stack = new PosPageStack(window.get());
        column->addWidget(stack);
        PosPrintAgentScreen::Options options;
        options.delay = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            waits << wait;
            if (holdWaits)
                co_await qCoro(&waitGate, &TestGate::opened);
        };
        screen = new PosPrintAgentScreen(bundle, [this] { ++ends; }, nullptr, options);
        stack->replace(screen);
        window->show();
        return screen;
    }
    int boots() const { return int(f.server.requestsTo(QStringLiteral("GET"), kAgentBootstrapPath).size()); }
    int polls() const { return int(f.server.requestsTo(QStringLiteral("GET"), kAgentQueuePath).size()); }
};

} // namespace

class TestPrintAgentScreen : public QObject
{
    Q_OBJECT

private slots:
    // Only a kitchen or all-printing right keeps the agent: it polls the queue in agent mode and
    // shows the running card; without one it stops and ends instead of living on unseen.
    void rights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("runs");
        QTest::newRow("all printing") << QStringList{"pos.print.all"} << true;
        QTest::newRow("kitchen printing") << QStringList{"pos.print.kitchen"} << true;
        QTest::newRow("no printing right") << QStringList{"pos.tables", "pos.orders"} << false;
    }
    void rights()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, runs);
        AgentScreenRig rig(rights);
        PosPrintAgentScreen *screen = rig.open();
        if (runs) {
            QTRY_VERIFY(screen->isRunning());
            QTRY_VERIFY(PosPrintQueuePoller::instance().isRunning());
            // The start-up's first poll went out before it armed the timer: no main window's
            // heartbeat is fresh in this process's data folder.
            QVERIFY(rig.polls() > 0);
            QCOMPARE(rig.ends, 0);
            QCOMPARE(screen->title(), QStringLiteral("محطة الطباعة — ") + rig.f.restaurant.name());
            QVERIFY(screen->statusCard()->isVisibleTo(screen));
            QCOMPARE(screen->statusCard()->title(), QStringLiteral("محطة الطباعة تعمل"));
            QCOMPARE(screen->statusCard()->iconColor(), QColor(0x10, 0xB9, 0x81));
            QVERIFY(!screen->progressRing()->isVisibleTo(screen));
        } else {
            QTRY_COMPARE(rig.ends, 1);
            QVERIFY(!screen->isRunning());
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
            QCOMPARE(rig.polls(), 0);
            QCOMPARE(screen->errorText(), std::optional<QString>(QStringLiteral("هذا الحساب لا يملك صلاحية طباعة المطبخ.")));
        }
    }

    // Another test process (the shell's tests, run by CTest beside these) keeps the main window's
    // heartbeat fresh in its own data folder: this process's agent does not see it, and its
    // start-up polls at once.
    void aHeartbeatKeptByAnotherTestProcessIsNotSeen()
    {
        QProcess keeper;
        QByteArray said;
        connect(&keeper, &QProcess::readyReadStandardOutput, &keeper, [&] { said += keeper.readAllStandardOutput(); });
        QSignalSpy ended(&keeper, &QProcess::finished);
        keeper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pos_heartbeat_keeper"));
        QTRY_VERIFY2_WITH_TIMEOUT(said.contains("fresh\n") || keeper.state() == QProcess::NotRunning, said.constData(),
                                  60'000);
        QVERIFY2(keeper.state() == QProcess::Running, said.constData());

        AgentScreenRig rig({"pos.print.kitchen"});
        PosPrintAgentScreen *screen = rig.open();
        QTRY_VERIFY(screen->isRunning());
        QTRY_VERIFY(PosPrintQueuePoller::instance().isRunning());
        QVERIFY(rig.polls() > 0);

        keeper.write("\n");
        keeper.closeWriteChannel();
        QVERIFY(ended.count() > 0 || ended.wait(30'000));
        QVERIFY2(keeper.exitStatus() == QProcess::NormalExit && keeper.exitCode() == 0, said.constData());
    }

    // A bootstrap answer without "restaurant" keeps the name "Velmora".
    void noRestaurant()
    {
        AgentScreenRig rig({"pos.print.all"});
        rig.f.server.decorate(QStringLiteral("GET"), kAgentBootstrapPath, [](standin::Response answer) {
            Json body = Json::parse(answer.body.toStdString(), nullptr, false);
            body.erase("restaurant");
            answer.body = QByteArray::fromStdString(body.dump());
            return answer;
        });
        PosPrintAgentScreen *screen = rig.open();
        QTRY_VERIFY(screen->isRunning());
        QCOMPARE(screen->restaurantName(), QStringLiteral("Velmora"));
        QCOMPARE(screen->title(), QStringLiteral("محطة الطباعة — Velmora"));
    }

    // An agent that boots while the server cannot be reached stays alive, shows why, and tries
    // again after 5 s, then after waits that double up to 60 s; once the server answers it prints.
    void anUnreachableServerIsTriedAgainWithGrowingWaits()
    {
        AgentScreenRig rig({"pos.print.kitchen"});
        rig.f.server.setFault(QStringLiteral("GET"), kAgentBootstrapPath, standin::Response::reset());
        rig.holdWaits = true;
        PosPrintAgentScreen *screen = rig.open();
        QTRY_COMPARE(rig.waits.size(), 1);
        QCOMPARE(rig.waits, QList<std::chrono::milliseconds>{5s});
        QVERIFY(screen->errorText().has_value());
        QCOMPARE(screen->statusCard()->title(), QStringLiteral("تعذّر تشغيل محطة الطباعة"));
        QCOMPARE(screen->statusCard()->body(), *screen->errorText());
        QVERIFY(screen->statusCard()->isVisibleTo(screen));
        QVERIFY(!screen->hasFailed());
        QCOMPARE(rig.ends, 0);

        for (int failure = 2; failure <= 6; ++failure) {
            rig.waitGate.open();
            QTRY_COMPARE(rig.waits.size(), failure);
        }
        QCOMPARE(rig.waits, (QList<std::chrono::milliseconds>{5s, 10s, 20s, 40s, 60s, 60s}));
        QVERIFY(!screen->isRunning());
        QVERIFY(!PosPrintQueuePoller::instance().isRunning());

        // The network is back.
        rig.f.server.clearFaults();
        rig.waitGate.open();
        QTRY_VERIFY(screen->isRunning());
        QVERIFY(!screen->errorText().has_value());
        // The poller's start-up polls first (its retries of old jobs come after the timer is armed).
        QTRY_VERIFY(rig.polls() > 0);
        QCOMPARE(rig.ends, 0);
        QCOMPARE(rig.waits.size(), 6);
    }

    // A boot that times out is tried again like one that finds no server: the boot is a read.
    void aTimedOutBootIsTriedAgain()
    {
        AgentScreenRig rig({"pos.print.kitchen"});
        rig.f.api->client->setAttemptTimeout(std::chrono::milliseconds(300));
        rig.f.server.setFault(QStringLiteral("GET"), kAgentBootstrapPath, standin::Response::hang());
        rig.holdWaits = true;
        PosPrintAgentScreen *screen = rig.open();
        QTRY_COMPARE(rig.waits.size(), 1);
        QCOMPARE(rig.waits, QList<std::chrono::milliseconds>{5s});
        QVERIFY(screen->errorText().has_value());
        QVERIFY(!screen->hasFailed());
        rig.f.server.clearFaults();
        rig.waitGate.open();
        QTRY_VERIFY(screen->isRunning());
        QVERIFY(!screen->errorText().has_value());
        QCOMPARE(rig.ends, 0);
    }

    // Any other failure of the boot shows its text and keeps the agent alive without retrying;
    // a rejected token (401) ends it, at the boot or once it runs.
    void otherBootFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("rejected token") << 401 << true;
    }
    void otherBootFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, ends);
        AgentScreenRig rig({"pos.print.all"});
        rig.f.server.setFault(QStringLiteral("GET"), kAgentBootstrapPath,
                              standin::Response::json({{"message", "Server said no"}}, status));
        PosPrintAgentScreen *screen = rig.open();
        if (ends) {
            QTRY_COMPARE(rig.ends, 1);
        } else {
            QTRY_VERIFY(screen->hasFailed());
            QCOMPARE(screen->errorText(), std::optional<QString>(QStringLiteral("Server said no")));
            QCOMPARE(screen->statusCard()->body(), QStringLiteral("Server said no"));
            QCOMPARE(rig.ends, 0);
            QVERIFY(rig.waits.isEmpty());
            QCOMPARE(rig.boots(), 1);
        }
        QVERIFY(!PosPrintQueuePoller::instance().isRunning());
        QCOMPARE(rig.polls(), 0);
    }
    void aRejectedTokenEndsARunningAgent()
    {
        AgentScreenRig rig({"pos.print.all"});
        PosPrintAgentScreen *screen = rig.open();
        QTRY_VERIFY(screen->isRunning());
        rig.f.server.setFault(QStringLiteral("GET"), kAgentQueuePath,
                              standin::Response::json({{"message", "Unauthenticated."}}, 401));
        QTRY_COMPARE_WITH_TIMEOUT(rig.ends, 1, 60'000);
        QVERIFY(!PosPrintQueuePoller::instance().isRunning());
    }

    // The title bar's actions: "stop the agent" ends it; sign-out tells the server and shows the
    // login page with the process kept; the window's close button only hides the window.
    void titleBarAndWindow()
    {
        {
            AgentScreenRig rig({"pos.print.all"});
            PosPrintAgentScreen *screen = rig.open();
            QTRY_VERIFY(screen->isRunning());
            QCOMPARE(screen->stopButton()->text(), QStringLiteral("إيقاف الوكيل"));
            QCOMPARE(screen->signOutButton()->text(), QStringLiteral("Sign out"));
            // The poller counts as running once its start-up's first poll armed the timer.
            QTRY_VERIFY(PosPrintQueuePoller::instance().isRunning());
            rig.window->show();
            QVERIFY(!rig.window->close());
            QVERIFY(!rig.window->isVisible());
            QCOMPARE(rig.ends, 0);
            QVERIFY(PosPrintQueuePoller::instance().isRunning());

            rig.window->show();
            QTest::mouseClick(screen->stopButton(), Qt::LeftButton);
            QTRY_COMPARE(rig.ends, 1);
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
        }
        {
            AgentScreenRig rig({"pos.print.all"});
            PosPrintAgentScreen *screen = rig.open();
            QTRY_VERIFY(screen->isRunning());
            rig.window->show();
            QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
            QTRY_VERIFY(qobject_cast<LoginScreen *>(rig.stack->current()));
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
            QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), kAgentLogoutPath).size(), 1);
            QCOMPARE(runTask(rig.f.api->getToken()), std::nullopt);
            QCOMPARE(rig.ends, 0);
        }
    }
};

POS_TEST(TestPrintAgentScreen)
#include "test_print_agent_screen.moc"
