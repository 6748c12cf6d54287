#include "../../data/cache_fixture.h"
#include "data/pos_repositories.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/print_agent/pos_print_agent_screen.h"
#include "services/pos_api.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kAgentBootstrapPath = QStringLiteral("/api/v1/pos/bootstrap");
const QString kAgentQueuePath = QStringLiteral("/api/v1/pos/print-queue/poll");

// The agent's screen over a bundle signed in as a member of staff with the given rights; its end
// is counted instead of ending the process.
struct AgentScreenRig
{
    WidgetTestEnv env;
    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    int ends = 0;
    std::unique_ptr<QWidget> window;
    QPointer<PosPrintAgentScreen> screen;

    explicit AgentScreenRig(const QStringList &rights)
    {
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
        delete screen.data();
        PosPrintQueuePoller::instance().stop();
        QTest::qWait(0);
    }
    PosPrintAgentScreen *open()
    {
        window = posTestWindow(480, 320);
        screen = new PosPrintAgentScreen(bundle, [this] { ++ends; }, window.get());
        screen->show();
        return screen;
    }
    QString title() const
    {
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("محطة الطباعة — ")))
                return label->text();
        return QString();
    }
};

} // namespace

class TestPrintAgentScreen : public QObject
{
    Q_OBJECT

private slots:
    // Only a kitchen or all-printing right keeps the agent: it polls the queue in agent mode;
    // without one it stops and ends instead of living on unseen.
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
            // The poller's start-up (its recovery pass, the printer list) may take a while first.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.f.server.requestsTo(QStringLiteral("GET"), kAgentQueuePath).isEmpty(), 60'000);
            QCOMPARE(rig.ends, 0);
            QCOMPARE(rig.title(), QStringLiteral("محطة الطباعة — ") + rig.f.restaurant.name());
        } else {
            QTRY_COMPARE(rig.ends, 1);
            QVERIFY(!screen->isRunning());
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
            QVERIFY(rig.f.server.requestsTo(QStringLiteral("GET"), kAgentQueuePath).isEmpty());
        }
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
        QCOMPARE(rig.title(), QStringLiteral("محطة الطباعة — Velmora"));
    }

    // A failed bootstrap ends the agent; so does a 401 once it runs.
    void failures()
    {
        {
            AgentScreenRig rig({"pos.print.all"});
            rig.f.server.setFault(QStringLiteral("GET"), kAgentBootstrapPath,
                                  standin::Response::json({{"message", "Server error"}}, 500));
            rig.open();
            QTRY_COMPARE(rig.ends, 1);
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
        }
        {
            AgentScreenRig rig({"pos.print.all"});
            PosPrintAgentScreen *screen = rig.open();
            QTRY_VERIFY(screen->isRunning());
            rig.f.server.setFault(QStringLiteral("GET"), kAgentQueuePath,
                                  standin::Response::json({{"message", "Unauthenticated."}}, 401));
            QTRY_COMPARE_WITH_TIMEOUT(rig.ends, 1, 60'000);
            QVERIFY(!PosPrintQueuePoller::instance().isRunning());
        }
    }
};

POS_TEST(TestPrintAgentScreen)
#include "test_print_agent_screen.moc"
