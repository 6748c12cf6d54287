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
        QSignalSpy sentinel(&events, &PosSyncEvents::reconcileAll);
        events.notifyReconcileAll();
        QVERIFY(sentinel.wait(5000));
        QSignalSpy late(&events, &PosSyncEvents::reconciled);
        events.notifyReconcileAll();
        QVERIFY(sentinel.wait(5000));
        QCOMPARE(late.count(), 0);
    }
};

POS_TEST(TestPosSyncEvents)
#include "test_sync_events.moc"
