/*
 * Checks that the notify calls return before any listener runs and that the signals follow from
 * the event loop, in the order they were asked for. Each case has a PosSyncEvents object of its
 * own, so the instance shared by the process plays no part. Where a case must show that something
 * does not arrive, it first lets a later signal or another turn of the event loop go by.
 */
#include "offline/pos_sync_events.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

class TestPosSyncEvents : public QObject
{
    Q_OBJECT

private slots:
    // Even a direct listener runs only after the emitting code has reached its next pause.
    void listenersNeverRunInsideTheEmitter()
    {
        PosSyncEvents events;
        QStringList seen;
        connect(&events, &PosSyncEvents::reconciled, this, [&seen](const QString &key) { seen << key; }, Qt::DirectConnection);
        connect(&events, &PosSyncEvents::connectivityChanged, this, [&seen](bool up) { seen << (up ? "up" : "down"); },
                Qt::DirectConnection);
        events.notifyReconciled(QStringLiteral("12"));
        events.notifyConnectivity(false);
        QVERIFY(seen.isEmpty());
        // The order holds across different signals too: the table was notified before the
        // connectivity, so it is seen first.
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("12"), QStringLiteral("down")}));
    }

    void everyStreamDelivers()
    {
        PosSyncEvents events;
        QSignalSpy queue(&events, &PosSyncEvents::queueChanged);
        QSignalSpy flush(&events, &PosSyncEvents::flushComplete);
        QSignalSpy all(&events, &PosSyncEvents::reconcileAll);
        int viaHelper = 0;
        events.onQueueChanged(this, [&viaHelper] { ++viaHelper; });
        events.notifyQueueChanged();
        events.notifyFlushComplete();
        events.notifyReconcileAll();
        // Asked for last, so once it arrives the two earlier signals are out as well, and their
        // counts need no waits of their own.
        QVERIFY(all.wait(5000));
        QCOMPARE(queue.count(), 1);
        QCOMPARE(flush.count(), 1);
        QCOMPARE(viaHelper, 1);
    }

    // Nothing is kept for listeners that subscribe later.
    void eventsAreNotKeptForLateListeners()
    {
        PosSyncEvents events;
        events.notifyReconciled(QStringLiteral("12"));
        // Proves that the first event has gone by: reconcileAll was asked for after it and has
        // arrived. Only then does the late spy subscribe, and the second round gives a wrongly
        // kept event time to reach it.
        QSignalSpy sentinel(&events, &PosSyncEvents::reconcileAll);
        events.notifyReconcileAll();
        QVERIFY(sentinel.wait(5000));
        QSignalSpy late(&events, &PosSyncEvents::reconciled);
        events.notifyReconcileAll();
        QVERIFY(sentinel.wait(5000));
        QCOMPARE(late.count(), 0);
    }

    // A table held (a flush sends to it) is announced once, at its release; every other table
    // passes at once. A "reconcile all" asked meanwhile waits for the release and stands for the
    // held table's own announcement.
    void aHeldTableHoldsOnlyItself_data()
    {
        QTest::addColumn<bool>("reconcileAll");
        QTest::newRow("its own announcement") << false;
        QTest::newRow("a reconcile all meanwhile") << true;
    }
    void aHeldTableHoldsOnlyItself()
    {
        QFETCH(bool, reconcileAll);
        PosSyncEvents events;
        QStringList seen;
        connect(&events, &PosSyncEvents::reconciled, this, [&seen](const QString &key) { seen << key; });
        connect(&events, &PosSyncEvents::reconcileAll, this, [&seen] { seen << QStringLiteral("all"); });
        events.holdReconciled(QStringLiteral("3"));
        events.notifyReconciled(QStringLiteral("3"));
        events.notifyReconciled(QStringLiteral("7"));
        events.notifyReconciled(QStringLiteral("3"));
        if (reconcileAll)
            events.notifyReconcileAll();
        QTRY_COMPARE(seen, QStringList{QStringLiteral("7")});
        // One more turn of the event loop, so that a held announcement slipping out just after
        // table 7's would be caught.
        QCoreApplication::processEvents();
        QCOMPARE(seen, QStringList{QStringLiteral("7")});

        events.releaseReconciled(QStringLiteral("3"));
        QTRY_COMPARE(seen.size(), 2);
        // The two notices for table 3 shrink to one entry after "7". With a reconcile all pending,
        // "all" takes that place and "3" never appears; the size check after another turn of the
        // loop confirms both.
        QCOMPARE(seen.last(), reconcileAll ? QStringLiteral("all") : QStringLiteral("3"));
        QCoreApplication::processEvents();
        QCOMPARE(seen.size(), 2);
    }
};

POS_TEST(TestPosSyncEvents)
#include "test_sync_events.moc"
