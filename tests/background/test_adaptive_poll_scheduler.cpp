/*
 * Replays scripted steps on a poll scheduler whose clock is a plain variable, so intervals of many
 * seconds are tested without waiting. Each data row pairs the steps with the intervals expected in
 * milliseconds. The test builds a fresh scheduler per row, collects an interval after each step
 * that is not a wait, and compares the whole list at the end.
 */
#include "background/pos_adaptive_poll_scheduler.h"
#include "support/test_registry.h"

#include <QtTest>

// Steps: "change", "quiet", "error", "reset", "idle", "active", "wait:<ms>"; after each step but
// "wait" the interval is read.
class TestPosAdaptivePollScheduler : public QObject
{
    Q_OBJECT

private slots:
    void intervals_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("intervals");

        QTest::newRow("start") << QStringList{} << QList<int>{};
        QTest::newRow("quiet without a change: 10 s, 15 s from the third")
            << QStringList{"quiet", "quiet", "quiet", "quiet"} << QList<int>{10000, 10000, 15000, 15000};
        // The window excludes its end: at 29999 ms the interval is still 1200, at 30000 ms it is
        // over. Quiet polls inside the window count too, so the last one is the third and gives
        // 15000, not 10000.
        QTest::newRow("a change: 400 ms, then 1.2 s for 30 s")
            << QStringList{"change", "quiet", "wait:29999", "quiet", "wait:1", "quiet"} << QList<int>{400, 1200, 1200, 15000};
        QTest::newRow("a change long ago: 10 s until the third quiet poll")
            << QStringList{"change", "wait:30000", "quiet", "quiet", "quiet"} << QList<int>{400, 10000, 10000, 15000};
        QTest::newRow("the change resets the quiet count")
            << QStringList{"quiet", "quiet", "quiet", "change", "wait:30000", "quiet"} << QList<int>{10000, 10000, 15000, 400, 10000};
        QTest::newRow("errors double up to 30 s")
            << QStringList{"error", "error", "error", "error", "error"} << QList<int>{5000, 10000, 20000, 30000, 30000};
        QTest::newRow("quiet after errors keeps the back-off")
            << QStringList{"error", "error", "quiet"} << QList<int>{5000, 10000, 10000};
        QTest::newRow("reset after errors")
            << QStringList{"error", "error", "reset"} << QList<int>{5000, 10000, 10000};
        // Without the change, the last error would be the third in a row and give 20000.
        QTest::newRow("a change clears the errors")
            << QStringList{"error", "error", "change", "error"} << QList<int>{5000, 10000, 400, 5000};
        QTest::newRow("idle: 30 s, a change 15 s")
            << QStringList{"idle", "quiet", "change", "quiet"} << QList<int>{30000, 30000, 15000, 30000};
        // The back-off wins over the idle interval of 30000 even though it is shorter.
        QTest::newRow("three errors while active, then idle: 20 s")
            << QStringList{"error", "error", "error", "idle"} << QList<int>{5000, 10000, 20000, 20000};
        // The clock has not moved since the change, so leaving idle lands inside the 30 s window.
        QTest::newRow("idle then active again")
            << QStringList{"change", "idle", "active"} << QList<int>{400, 30000, 1200};
        // 70 errors and one idle step give 71 readings, 3 + 68. Doubling 5000 without a limit
        // would outgrow 64 bits long before the last error.
        QTest::newRow("many errors do not overflow")
            << QStringList(70, QStringLiteral("error")) + QStringList{"idle"} << (QList<int>{5000, 10000, 20000} + QList<int>(68, 30000));
    }

    void intervals()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, intervals);
        // The scheduler's clock reads this variable by reference, so only a wait step moves time.
        qint64 now = 5'000'000;
        PosAdaptivePollScheduler scheduler([&now] { return now; });
        // The row without steps checks nothing but this starting interval.
        QCOMPARE(scheduler.interval().count(), 1200);

        QList<int> seen;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("wait:"))) {
                now += step.mid(5).toLongLong();
                continue;
            }
            if (step == QLatin1String("change"))
                scheduler.markChangeDetected();
            else if (step == QLatin1String("quiet"))
                scheduler.markNoChange();
            else if (step == QLatin1String("error"))
                scheduler.markError();
            else if (step == QLatin1String("reset"))
                scheduler.resetErrors();
            else if (step == QLatin1String("idle"))
                scheduler.setIdleMode(true);
            else if (step == QLatin1String("active"))
                scheduler.setIdleMode(false);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            seen.append(int(scheduler.interval().count()));
        }
        QCOMPARE(seen, intervals);
    }
};

POS_TEST(TestPosAdaptivePollScheduler)

#include "test_adaptive_poll_scheduler.moc"
