// A test process beside the print-agent screen's tests, as a shell test run by CTest at the same
// time would be: it keeps the main window's heartbeat fresh in its own application-data folder,
// once a second, until a line (or the end) comes on its standard input. It says "fresh" once the
// heartbeat is written.
#include "printing/queue/pos_print_station_coordinator.h"
#include "support/test_registry.h"

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

class HeartbeatKeeper : public QObject
{
    Q_OBJECT

private slots:
    void keepTheMainWindowsHeartbeatFresh()
    {
        std::atomic<bool> done{false};
        std::thread input([&done] {
            (void)std::getchar();
            done = true;
        });
        PosPrintStationCoordinator &stations = PosPrintStationCoordinator::instance();
        stations.touchFullAppHeartbeat();
        QVERIFY(stations.isFullAppActive());
        std::fputs("fresh\n", stdout);
        std::fflush(stdout);
        while (!QTest::qWaitFor([&done] { return done.load(); }, 1000))
            stations.touchFullAppHeartbeat();
        input.join();
    }
};

POS_TEST(HeartbeatKeeper)
#include "pos_heartbeat_keeper.moc"
