#include "core/json.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The flow helper is built beside this suite; the replaying terminal is the offline crash test's.
QString tableFlowCrashHelper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pos_table_flow_crash_helper");
}

void tableFlowCrashStart(QProcess &process, const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("POS_CRASH_PASSWORD"), standin::Restaurant::kOwnerPassword);
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
}

} // namespace

// A terminal opens a table, loses the network, adds, sends to the kitchen and settles through
// PosCoordinator, and is killed once its settlement is queued; a new signed-in terminal replays the
// file. The stand-in then holds each addition once and the settlement once.
class TestTableFlowCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAfterTheSettlementIsQueued()
    {
        standin::Restaurant restaurant;
        standin::Server server;
        standin::installRestaurantRoutes(server, restaurant);
        server.route(QStringLiteral("GET"), QStringLiteral("/generate_204"), [](const standin::Request &) { return standin::Response::empty(204); });
        QVERIFY(server.listen());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString database = dir.filePath(QStringLiteral("velmora_pos_local.db"));

        standin::Caller owner;
        owner.userId = 1;
        restaurant.addItems(3, {{102, 1, std::nullopt}}, std::nullopt, owner);
        // The probe finds no network; the table's claim and the menu still come through.
        server.setFault(QStringLiteral("GET"), QStringLiteral("/generate_204"), standin::Response::reset());

        QProcess terminal;
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        QString said;
        connect(&terminal, &QProcess::readyRead, &terminal, [&] { said += QString::fromUtf8(terminal.readAll()); });
        tableFlowCrashStart(terminal, tableFlowCrashHelper(),
                            {database, server.origin(), standin::Restaurant::kOwnerLogin, QStringLiteral("3")});
        QTRY_VERIFY2_WITH_TIMEOUT(said.contains(QLatin1String("settled ")) || terminal.state() == QProcess::NotRunning,
                                  qPrintable(said), 60000);
        QVERIFY2(said.contains(QLatin1String("settled ")) && !said.contains(QLatin1String("error")), qPrintable(said));
        const QString settlementId = said.section(QLatin1String("settled "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        terminal.kill();
        QVERIFY(terminal.waitForFinished(10000));
        QCOMPARE(terminal.exitStatus(), QProcess::CrashExit);
        // Nothing reached the server while it was offline.
        QVERIFY(restaurant.changesFor(QStringLiteral("3")).isEmpty());

        server.clearFaults();
        QProcess replayer;
        replayer.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy replayed(&replayer, &QProcess::finished);
        tableFlowCrashStart(replayer, QStringLiteral(POS_OFFLINE_CRASH_HELPER),
                            {QStringLiteral("replay"), database, server.origin(), standin::Restaurant::kOwnerLogin});
        QVERIFY(replayed.wait(60000));
        const QString output = QString::fromUtf8(replayer.readAll());
        QVERIFY2(replayer.exitStatus() == QProcess::NormalExit && replayer.exitCode() == 0, qPrintable(output));

        QStringList kinds;
        double kebabs = 0;
        double colas = 0;
        for (const standin::AppliedChange &c : restaurant.changesFor(QStringLiteral("3"))) {
            kinds << c.kind;
            if (c.kind != QLatin1String("add_items"))
                continue;
            for (const Json &item : c.body["items"]) {
                const double qty = item.value("qty", 1.0);
                (item["item_id"] == 101 ? kebabs : colas) += qty;
            }
        }
        // The first tap alone, the next two merged behind it: each addition once, in order.
        QCOMPARE(kinds, (QStringList{QStringLiteral("add_items"), QStringLiteral("add_items"), QStringLiteral("dispatch"),
                                     QStringLiteral("settle")}));
        QCOMPARE(kebabs, 2.0);
        QCOMPARE(colas, 2.0);
        QVERIFY(restaurant.isSettlementKnown(settlementId));
        int settles = 0;
        for (const standin::Request &r : server.requests())
            settles += r.path == QLatin1String("/api/v1/pos/tables/3/settle") ? 1 : 0;
        QCOMPARE(settles, 1);
        QVERIFY(restaurant.tableOrder(3)["order"].is_null());
    }
};

POS_TEST(TestTableFlowCrash)
#include "test_table_flow_crash.moc"
