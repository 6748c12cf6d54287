/*
 * Runs PosSpoolerJob::send against a fake spooler and compares the calls it made, the error it
 * raised and the bytes that arrived with a table of outcomes. A row chooses how much the fake
 * accepts per write and which step it refuses, so one test body covers the normal path and the
 * failures. The trace keeps the size offered to a write, not the size taken, and so shows both how
 * the data is cut into chunks and where sending resumes after a partial write.
 */
#include "platform/pos_printing_service.h"
#include "platform/pos_spooler_job.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// A spooler that records each step, takes at most `take` bytes a write (all when 0), and fails
// the step named in `failAt` ("start", "write2" for the second write, "finish"); "none2" makes
// the second write take nothing.
class RecordingSpoolerJob final : public PosSpoolerJob
{
public:
    RecordingSpoolerJob(qint64 take, QString failAt)
        : m_take(take)
        , m_failAt(std::move(failAt))
    {
    }

    void start() override { step(QStringLiteral("start")); }

    qint64 write(const char *data, qint64 size) override
    {
        ++m_writes;
        const QString name = QStringLiteral("write%1").arg(m_writes);
        // Recorded before the refusal below, so a refused write still shows in the trace, as
        // "write1:7" ahead of "cancel".
        trace << QStringLiteral("%1:%2").arg(name).arg(size);
        if (m_failAt == name)
            throw PosPrintingException("the spooler refused " + name.toStdString());
        if (m_failAt == QStringLiteral("none%1").arg(m_writes))
            return 0;
        // With take 3, the 8 bytes go as 3 of 8, 3 of 5 and 2 of 2.
        const qint64 took = m_take > 0 ? std::min(m_take, size) : size;
        received.append(data, took);
        return took;
    }

    void finish() override { step(QStringLiteral("finish")); }
    // Goes around step(), which can throw; an exception leaving a noexcept function would end the
    // program.
    void cancel() noexcept override { trace << QStringLiteral("cancel"); }

    QStringList trace;
    // Holds accepted bytes only, so a resumption that skips or repeats bytes shows up as a
    // difference.
    QByteArray received;

private:
    void step(const QString &name)
    {
        trace << name;
        if (m_failAt == name)
            throw PosPrintingException("the spooler refused " + name.toStdString());
    }

    qint64 m_take;
    QString m_failAt;
    int m_writes = 0;
};

} // namespace

// Qt Test pairs send_data with send by name and runs send once per row.
class TestSpoolerJob : public QObject
{
    Q_OBJECT

private slots:
    void send_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("take");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("trace");
        QTest::addColumn<QString>("error");

        const QString none;
        QTest::newRow("drawer kick") << 7 << 0 << none << QStringList{"start", "write1:7", "finish"} << none;
        // Without data there is no write, yet the job is still started and finished.
        QTest::newRow("nothing to print") << 0 << 0 << none << QStringList{"start", "finish"} << none;
        // A spooler may take part of a write: the rest follows, in order, until every byte is in.
        QTest::newRow("taken in parts") << 8 << 3 << none
                                        << QStringList{"start", "write1:8", "write2:5", "write3:2", "finish"} << none;
        // 150000 is twice 65536 plus 18928; the fake takes whole writes here, so the cuts are
        // send's own.
        QTest::newRow("large in chunks") << 150000 << 0 << none
                                         << QStringList{"start", "write1:65536", "write2:65536", "write3:18928", "finish"}
                                         << none;
        // A job cut short is withdrawn, not finished: the printer gets none of it.
        QTest::newRow("start refused") << 7 << 0 << QStringLiteral("start") << QStringList{"start", "cancel"}
                                       << QStringLiteral("the spooler refused start");
        QTest::newRow("first write refused") << 7 << 0 << QStringLiteral("write1")
                                             << QStringList{"start", "write1:7", "cancel"}
                                             << QStringLiteral("the spooler refused write1");
        QTest::newRow("later write refused") << 8 << 3 << QStringLiteral("write2")
                                             << QStringList{"start", "write1:8", "write2:5", "cancel"}
                                             << QStringLiteral("the spooler refused write2");
        // The error text is not one of the fake's: send itself must treat a write of 0 as a
        // failure, as repeating it could go on forever.
        QTest::newRow("write takes nothing") << 8 << 3 << QStringLiteral("none2")
                                             << QStringList{"start", "write1:8", "write2:5", "cancel"}
                                             << QStringLiteral("The printer took no more bytes");
        QTest::newRow("finish refused") << 7 << 0 << QStringLiteral("finish")
                                        << QStringList{"start", "write1:7", "finish", "cancel"}
                                        << QStringLiteral("the spooler refused finish");
    }

    void send()
    {
        QFETCH(int, size);
        QFETCH(int, take);
        QFETCH(QString, failAt);
        QFETCH(QStringList, trace);
        QFETCH(QString, error);

        QByteArray bytes(size, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which does not divide 65536: the second chunk
        // starts with 175 where the first starts with 0, so swapped or repeated chunks are
        // noticed.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        RecordingSpoolerJob job(take, failAt);
        QString raised;
        try {
            PosSpoolerJob::send(job, bytes);
        } catch (const PosPrintingException &e) {
            raised = QString::fromUtf8(e.what());
        }
        QCOMPARE(job.trace, trace);
        QCOMPARE(raised, error);
        // After a failure the fake may hold a part, such as 3 of 8 bytes when the second write is
        // refused, so only successes compare the data.
        if (error.isEmpty())
            QCOMPARE(job.received, bytes);
    }
};

POS_TEST(TestSpoolerJob)

#include "test_spooler_job.moc"
