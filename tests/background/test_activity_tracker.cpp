/*
 * Drives a PosActivityTracker through scripted steps on a hand-moved clock and checks both the
 * state it ends in and the signals it sent on the way. Each data row holds a list of step words
 * and the expected results; the test body turns each word into a clock move or one tracker call,
 * in order. Two spies record the signals, so a row also fixes how often listeners are told, not
 * just the final state.
 */
#include "background/pos_activity_tracker.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

// Steps: "wait:<ms>", "tick", "touch", "open", "close", "front", "back".
class TestPosActivityTracker : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<int>("openScreens");
        QTest::addColumn<QString>("front");
        // Counts emissions of changed over the whole row, so a step that should stay silent fails
        // the row if it notifies.
        QTest::addColumn<int>("notices");
        QTest::addColumn<QList<bool>>("idleSwitches");

        QTest::newRow("59 s leaves it active") << QStringList{"wait:59000", "tick"} << false << 0 << "" << 0 << QList<bool>{};
        // The first tick at 60 s gives the one notice; the two later ticks find it already idle
        // and add none.
        QTest::newRow("60 s makes it idle once")
            << QStringList{"wait:60000", "tick", "wait:5000", "tick", "tick"} << true << 0 << "" << 1 << QList<bool>{true};
        QTest::newRow("idle only by the tick") << QStringList{"wait:120000"} << false << 0 << "" << 0 << QList<bool>{};
        QTest::newRow("a touch ends idleness at once")
            << QStringList{"wait:60000", "tick", "touch"} << false << 0 << "" << 2 << QList<bool>{true, false};
        QTest::newRow("a touch restarts the minute")
            << QStringList{"wait:50000", "touch", "wait:50000", "tick"} << false << 0 << "" << 0 << QList<bool>{};
        QTest::newRow("an open table screen keeps it active")
            << QStringList{"open", "wait:3600000", "tick", "tick"} << false << 1 << "" << 0 << QList<bool>{};
        QTest::newRow("opening a table screen ends idleness")
            << QStringList{"wait:60000", "tick", "open"} << false << 1 << "" << 2 << QList<bool>{true, false};
        // Closing restarts the count: 90 s with the screen open do not matter, 59999 ms after the
        // close is still active, and 1 ms more makes it idle. The two notices are the close and
        // the switch to idle.
        QTest::newRow("closing the last screen starts the minute again")
            << QStringList{"open", "wait:90000", "close", "wait:59999", "tick", "wait:1", "tick"} << true << 0 << "" << 2
            << QList<bool>{true};
        QTest::newRow("closing with none open stays at 0 and notifies")
            << QStringList{"close", "close"} << false << 0 << "" << 2 << QList<bool>{};
        QTest::newRow("front twice notifies once") << QStringList{"front", "front"} << false << 0 << "app_orders" << 1 << QList<bool>{};
        // Three notices: one for turning idle, then two from the front step, which ends idleness
        // and changes the front screen.
        QTest::newRow("front is an interaction")
            << QStringList{"wait:60000", "tick", "front"} << false << 0 << "app_orders" << 3 << QList<bool>{true, false};
        QTest::newRow("back only when in front") << QStringList{"back", "front", "back", "back"} << false << 0 << "" << 2 << QList<bool>{};
        // Were back an interaction, the minute would restart at 60 s and the tick after it would
        // leave the tracker active.
        QTest::newRow("back is no interaction")
            << QStringList{"front", "wait:60000", "back", "tick"} << true << 0 << "" << 3 << QList<bool>{true};
    }

    void steps()
    {
        QFETCH(QStringList, steps);
        qint64 now = 1'000'000;
        // The clock is captured by reference, so a wait step moves the tracker's time without
        // sleeping.
        PosActivityTracker tracker([&now] { return now; });
        QSignalSpy notices(&tracker, &PosActivityTracker::changed);
        QSignalSpy switches(&tracker, &PosActivityTracker::idleModeChanged);

        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("wait:")))
                now += step.mid(5).toLongLong();
            else if (step == QLatin1String("tick"))
                tracker.tick();
            else if (step == QLatin1String("touch"))
                tracker.recordInteraction();
            else if (step == QLatin1String("open"))
                tracker.openTableOrderScreen();
            else if (step == QLatin1String("close"))
                tracker.closeTableOrderScreen();
            else if (step == QLatin1String("front"))
                tracker.setForegroundScreen();
            else if (step == QLatin1String("back"))
                tracker.clearForegroundScreen();
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }

        QTEST(tracker.isIdle(), "idle");
        QTEST(tracker.openTableOrderScreens(), "openScreens");
        QTEST(tracker.foregroundScreen(), "front");
        QTEST(int(notices.count()), "notices");
        QList<bool> seen;
        for (const QList<QVariant> &args : switches)
            seen.append(args.at(0).toBool());
        QTEST(seen, "idleSwitches");
    }
};

POS_TEST(TestPosActivityTracker)

#include "test_activity_tracker.moc"
