#include "offline/pos_unanswered_change.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/power_cut_vfs.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The row of a table's change as the file would open after a power cut at that moment.
struct SeenOnDisk
{
    QString table;
    QString status;
    Json payload;
};

// At every addition the stand-in receives, what a power cut then would leave of the change's row
// (the table's last row).
void lookOnDiskAtEachAddition(SyncFixture &f, QObject *context, QList<SeenOnDisk> *seen)
{
    static const QRegularExpression additionPath(QStringLiteral("^/api/v1/pos/tables/(\\d+)/items$"));
    QObject::connect(&f.server, &standin::Server::requestReceived, context, [&f, seen](int index) {
        const standin::Request r = f.server.requests().at(index);
        const QRegularExpressionMatch m = additionPath.match(r.path);
        if (r.method != QLatin1String("POST") || !m.hasMatch())
            return;
        SeenOnDisk one;
        one.table = m.captured(1);
        QTemporaryDir after;
        const QString copy = PowerCutVfs::copyAfterPowerCut(f.temp.path(), after.path());
        if (!copy.isEmpty()) {
            SqlInspector look(copy);
            const QList<QVariantList> rows = look.rows(
                QStringLiteral("SELECT status, payload FROM mutation_queue WHERE table_key = ? ORDER BY seq DESC LIMIT 1"), {one.table});
            if (!rows.isEmpty()) {
                one.status = rows.first().value(0).toString();
                one.payload = Json::parse(rows.first().value(1).toString().toStdString(), nullptr, false);
            }
        }
        seen->append(one);
    });
}

} // namespace

// A change goes to the server only once the mark it is judged by, should its answer be lost, is
// on the disk: a power cut while it is on the wire leaves it claimed with its basis, judged before
// it goes again, never sent again blind. Looked at through what SQLite's syncs made durable at the
// moment the stand-in receives the change.
class TestQueueDurableMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PowerCutVfs::install());
        // Every fixture's file is opened under the temporary folder, before a test can name it.
        PowerCutVfs::watch(QDir::tempPath());
    }

    void cleanupTestCase() { PowerCutVfs::unwatch(QDir::tempPath()); }

    void init() { QCoreApplication::sendPostedEvents(); }

    // Tables 3 and 4 each have an addition queued (the first is the pass's first change, the
    // second is claimed in the commit that marks the first delivered), or the facade sends one to
    // table 3 at once. Their tables' server orders are held here, or the sender reads the table
    // first and keeps what it read as the basis.
    void everyMarkIsOnDiskBeforeItsChangeGoes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("copyHeld");
        QTest::newRow("a pass, run on the database thread, copies held") << QStringLiteral("line") << true;
        QTest::newRow("a pass, run on the database thread, tables read first") << QStringLiteral("line") << false;
        QTest::newRow("a pass, the replay function, copies held") << QStringLiteral("replay") << true;
        QTest::newRow("a pass, the replay function, tables read first") << QStringLiteral("replay") << false;
        QTest::newRow("sent at once by the facade, copy held") << QStringLiteral("live") << true;
    }

    void everyMarkIsOnDiskBeforeItsChangeGoes()
    {
        QFETCH(QString, road);
        QFETCH(bool, copyHeld);
        SyncFixture f;
        QVERIFY2(PowerCutVfs::durableImage(f.temp.path()), "the database is not opened through the watching file system");
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        const QStringList tables = road == QLatin1String("live") ? QStringList{QStringLiteral("3")}
                                                                  : QStringList{QStringLiteral("3"), QStringLiteral("4")};
        Json order;
        for (const QString &table : tables)
            if (copyHeld)
                order = f.holdServerOrder(table);
        QObject context;
        QList<SeenOnDisk> seen;
        lookOnDiskAtEachAddition(f, &context, &seen);

        if (road == QLatin1String("live")) {
            runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), order["state_version"].get<qint64>(),
                                            order["id"].get<qint64>()));
        } else {
            for (const QString &table : tables)
                f.enqueue(PosMutationType::createOrder, SyncFixture::addition(table, 1));
            f.flush();
        }

        QCOMPARE(seen.size(), tables.size());
        for (qsizetype i = 0; i < seen.size(); ++i) {
            const SeenOnDisk &one = seen.at(i);
            QCOMPARE(one.table, tables.at(i));
            QCOMPARE(one.status, QStringLiteral("syncing"));
            QVERIFY2(PosUnansweredChange::isInFlight(one.payload), qPrintable(QString::fromStdString(one.payload.dump())));
            QVERIFY(!PosUnansweredChange::isUnread(one.payload));
        }
        for (const QString &table : tables)
            QCOMPARE(SyncFixture::itemQuantity(f.restaurant.tableOrder(table.toLongLong())["order"]), 1.0);
    }
};

POS_TEST(TestQueueDurableMarks)
#include "test_queue_durable_marks.moc"
