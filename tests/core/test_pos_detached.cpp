/*
 * Starts short coroutines through posRunDetached while no owner holds the task. One must run to
 * its end, the other must have its exception logged as prefix plus message.
 */
#include "core/pos_detached.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QtTest>

namespace {

QCoro::Task<void> failLater(bool *started)
{
    *started = true;
    QTimer t;
    t.start(10);
    co_await t;
    throw std::runtime_error("printer offline");
}

QCoro::Task<void> finishLater(bool *done)
{
    QTimer t;
    t.start(10);
    co_await t;
    *done = true;
}

} // namespace

class TestPosDetached : public QObject
{
    Q_OBJECT

private slots:
    void runsToTheEndWithoutAnOwner()
    {
        bool done = false;
        posRunDetached(finishLater(&done), QStringLiteral("TEST: "));
        QTRY_VERIFY(done);
    }

    void failureIsLoggedWithThePrefix()
    {
        // A handler lambda cannot capture, so the list it fills is static and is emptied before
        // use.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            logged << m;
        });
        bool started = false;
        posRunDetached(failLater(&started), QStringLiteral("POLL_ERROR: "));
        // Checked before the event loop turns: the body runs up to its first co_await within the
        // call.
        QVERIFY(started);
        QTRY_COMPARE(logged, QStringList{QStringLiteral("POLL_ERROR: printer offline")});
        qInstallMessageHandler(previous);
    }
};

POS_TEST(TestPosDetached)
#include "test_pos_detached.moc"
