// The reads a flush of the queue costs the server, through the program's own start-up: a cashier
// has a table open over the floor plan while the server is out of reach, adds three dishes
// (queued), and the server comes back. The reads of the floor plan and of the table, from the
// flush's first send until a second after its last, are counted in the stand-in's request record
// and printed: the table is read once after the flush, whatever the number of dishes; the dishes
// reach the server once.
#include "app_fixture.h"
#include "background/pos_poll_timer.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "screens/table_order/table_order_screen.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QtTest>

namespace {

constexpr int kBurstWaitMs = 20000;
// Reads are counted until this long after the flush's last addition reached the server.
constexpr qint64 kBurstAfterMs = 1000;
const QString kBurstFloor = QStringLiteral("الصالة الرئيسية");
const QString kBurstTable = QStringLiteral("6");
constexpr qint64 kKebab = 101;
constexpr qint64 kGrills = 1;
constexpr int kBurstDishes = 3;

int burstPending()
{
    return int(runTask(PosOfflineContext::processWide()->store.loadPending()).size());
}

} // namespace

class TestReadBursts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PosPrintAgentLauncher::setOptions({QString(), QStringLiteral("/bin/true")}); }
    void cleanupTestCase() { PosPrintAgentLauncher::setOptions({}); }

    // Started by a change of the queue, then by the window coming back to the foreground (which
    // also reconciles every table), each after three dishes were queued while out of reach.
    void readsOfAFlush()
    {
        AppFixture f;
        f.restaurant.seedDemoActivity();
        f.bind();
        f.start(PosLocale::en, QSize(1366, 768));

        QVERIFY(AppWalk::signIn(f, standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword, kBurstWaitMs));
        TableOrderScreen *screen = AppWalk::openTable(f, kBurstFloor, kBurstTable, kBurstWaitMs);
        QVERIFY(screen);
        MenuBrowserPanel *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = AppWalk::shown<MenuBrowserPanel>(screen)) && menu->categoryGrid()->isVisible()
                                     && menu->categoryGrid()->gridModel()->rowCount() > 0,
                                 kBurstWaitMs);
        QVERIFY(AppWalk::tapTile(menu->categoryGrid(), kGrills));
        QTRY_VERIFY_WITH_TIMEOUT(menu->itemGrid()->isVisible(), kBurstWaitMs);
        // The screen's own 5-second refresh reads the table whatever the queue does: it is kept out
        // of the count.
        for (PosPollTimer *timer : screen->findChildren<PosPollTimer *>())
            timer->stop();

        for (const int roundTripMs : {0, 100})
            for (const bool foreground : {false, true}) {
                flushAndCount(f, menu, foreground, std::chrono::milliseconds(roundTripMs));
                if (QTest::currentTestFailed())
                    return;
            }
    }

private:
    void flushAndCount(AppFixture &f, MenuBrowserPanel *menu, bool foreground, std::chrono::milliseconds roundTrip)
    {
        // Out of reach: three kebabs wait in the queue.
        f.server.setFaultForAll(standin::Response::reset());
        for (int dish = 1; dish <= kBurstDishes; ++dish) {
            QVERIFY(AppWalk::tapTile(menu->itemGrid(), kKebab));
            QTRY_VERIFY_WITH_TIMEOUT(burstPending() == dish, kBurstWaitMs);
        }

        // Back: the flush starts. Every request is timed as it arrives; the reads counted are those
        // from the start until a second after the last addition reached the server (the pollers
        // and refresh timers keep reading after that at their own pace).
        f.server.clearFaults();
        f.server.setAnswerDelay(roundTrip);
        const QString tablePath = QStringLiteral("/api/v1/pos/tables/") + kBurstTable;
        const QString itemsPath = tablePath + QStringLiteral("/items");
        QElapsedTimer clock;
        clock.start();
        QHash<int, qint64> arrivedAt;
        qint64 firstSend = -1;
        qint64 lastSend = -1;
        const QMetaObject::Connection timing =
            connect(&f.server, &standin::Server::requestReceived, this, [&](int index) {
                arrivedAt.insert(index, clock.elapsed());
                const standin::Request r = f.server.requests().at(index);
                if (r.method == QLatin1String("POST") && r.path == itemsPath) {
                    lastSend = clock.elapsed();
                    if (firstSend < 0)
                        firstSend = lastSend;
                }
            });
        const int from = f.server.requestCount();
        if (foreground) {
            QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
            QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        } else {
            PosOfflineContext::processWide()->events.notifyQueueChanged();
        }
        QTRY_VERIFY_WITH_TIMEOUT(burstPending() == 0, kBurstWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(lastSend >= 0 && clock.elapsed() > lastSend + kBurstAfterMs, kBurstWaitMs);
        disconnect(timing);
        f.server.setAnswerDelay(std::chrono::milliseconds(0));

        int planReads = 0;
        int tableReads = 0;
        int sends = 0;
        const QList<standin::Request> requests = f.server.requests();
        for (int i = from; i < requests.size(); ++i) {
            const standin::Request &r = requests.at(i);
            // A read before the first send is the table's own, for the basis of a change made on it.
            const qint64 at = arrivedAt.value(i, lastSend + kBurstAfterMs + 1);
            if (at < firstSend || at > lastSend + kBurstAfterMs)
                continue;
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/v1/pos/floor-plan"))
                ++planReads;
            else if (r.method == QLatin1String("GET") && r.path == tablePath)
                ++tableReads;
            else if (r.method == QLatin1String("POST") && r.path == itemsPath)
                ++sends;
        }
        qInfo().noquote() << QStringLiteral("reads of a flush (%1, answers after %2 ms), %3 ms: floor plan %4, table %5 %6; additions sent %7")
                                 .arg(foreground ? QStringLiteral("back in the foreground") : QStringLiteral("queue changed"))
                                 .arg(roundTrip.count())
                                 .arg(lastSend + kBurstAfterMs)
                                 .arg(planReads)
                                 .arg(kBurstTable)
                                 .arg(tableReads)
                                 .arg(sends);
        QCOMPARE(sends, kBurstDishes);
        QCOMPARE(tableReads, 1);
        // The plan also reloads by itself and on the online orders' news: counted, not bounded.
        QVERIFY(planReads >= 1);
    }
};

POS_TEST(TestReadBursts)
#include "test_read_bursts.moc"
