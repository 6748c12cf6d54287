#include "support/test_registry.h"
#include "util/pos_change_batch.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

// A controller as the screens hold one: a value, a text and a list it does not own.
class BatchedHolder : public QObject
{
    Q_OBJECT

public:
    BatchedHolder()
        : batch(this, [this] { emit changed(); })
    {
    }

    PosChangeBatch batch;
    bool flag = false;
    std::optional<QString> text;

signals:
    void changed();
};

} // namespace

class TestPosChangeBatch : public QObject
{
    Q_OBJECT

private slots:
    // Any mix of changes in one turn is one announcement, never inside the setter.
    void oneAnnouncementPerTurn_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("texts");
        QTest::addColumn<int>("bumps");
        QTest::addColumn<int>("announced");
        QTest::newRow("nothing") << 0 << 0 << 0 << 0;
        QTest::newRow("one value") << 1 << 0 << 0 << 1;
        QTest::newRow("a value set back in the same turn") << 2 << 0 << 0 << 1;
        QTest::newRow("values and bumps") << 1 << 3 << 2 << 1;
        QTest::newRow("bumps only") << 0 << 0 << 3 << 1;
    }
    void oneAnnouncementPerTurn()
    {
        QFETCH(int, flags);
        QFETCH(int, texts);
        QFETCH(int, bumps);
        QFETCH(int, announced);
        BatchedHolder h;
        QSignalSpy changed(&h, &BatchedHolder::changed);
        for (int i = 0; i < flags; ++i)
            QVERIFY(h.batch.assign(h.flag, !h.flag));
        for (int i = 0; i < texts; ++i)
            QVERIFY(h.batch.assign(h.text, QString::number(i)));
        for (int i = 0; i < bumps; ++i)
            h.batch.bump();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.batch.pending(), announced > 0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), announced);
        QCOMPARE(h.batch.revision(), bumps);
        QVERIFY(!h.batch.pending());
    }

    // A value set to what it holds is no change; a later change is announced at its own turn.
    void sameValueIsNoChange()
    {
        BatchedHolder h;
        QSignalSpy changed(&h, &BatchedHolder::changed);
        QVERIFY(!h.batch.assign(h.flag, false));
        QVERIFY(!h.batch.assign(h.text, std::optional<QString>()));
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(h.batch.assign(h.text, QStringLiteral("down")));
        QVERIFY(!h.batch.assign(h.text, QStringLiteral("down")));
        QVERIFY(changed.wait());
        QVERIFY(h.batch.assign(h.flag, true));
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(h.flag, true);
        QCOMPARE(h.text, std::optional<QString>(QStringLiteral("down")));
    }

    // A listener that changes a value hears that change at the next turn, not lost, not nested.
    void changeByAListenerIsAnnouncedAfter()
    {
        BatchedHolder h;
        int heard = 0;
        connect(&h, &BatchedHolder::changed, &h, [&] {
            ++heard;
            if (heard == 1)
                h.batch.assign(h.flag, true);
        });
        h.batch.bump();
        QCoreApplication::processEvents();
        QCOMPARE(heard, 1);
        QVERIFY(h.batch.pending());
        QTRY_COMPARE(heard, 2);
        QCoreApplication::processEvents();
        QCOMPARE(heard, 2);
    }

    // The owner goes with an announcement pending: nothing runs afterwards.
    void pendingAnnouncementGoesWithItsOwner()
    {
        int heard = 0;
        auto h = std::make_unique<BatchedHolder>();
        connect(h.get(), &BatchedHolder::changed, this, [&] { ++heard; });
        h->batch.bump();
        h.reset();
        QCoreApplication::processEvents();
        QCOMPARE(heard, 0);
    }
};

POS_TEST(TestPosChangeBatch)
#include "test_pos_change_batch.moc"
