#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

class PosLocalDatabase;

// The print-queue poller's view of the print-job recovery rows and the saved last id of the local
// database, which the main window and the print agent share. Holds no state of its own.
class PosPrintJobStore
{
public:
    explicit PosPrintJobStore(PosLocalDatabase &db);

    // Over the process-wide database.
    static PosPrintJobStore &instance();

    PosLocalDatabase &database() const { return m_db; }

    // The ids of the jobs whose row is "acked".
    QCoro::Task<QSet<QString>> loadCompleted();
    // The "pending" rows, oldest first.
    QCoro::Task<QList<QVariantMap>> loadPendingForRecovery();
    // The bound restaurant's cursor.
    QCoro::Task<qint64> loadLastPollId();
    QCoro::Task<void> saveLastPollId(qint64 id);
    // The rows were saved for another restaurant than the bound one.
    QCoro::Task<bool> holdsOtherRestaurant();
    // Sets every row aside: the rows are another restaurant's.
    QCoro::Task<void> retireAll();
    // The mark of the rows written so far, and the rows up to it set aside: the server numbers
    // its jobs afresh, and rows written after the mark are of its new numbering.
    QCoro::Task<qint64> loadWrittenMark();
    QCoro::Task<void> retireUpTo(qint64 mark);
    // Marks the job's row acknowledged.
    QCoro::Task<void> addCompleted(QString jobId);
    // The kitchen and void tickets that failed and are not printed yet, taken since `since`.
    QCoro::Task<QList<QVariantMap>> loadUnprintedTickets(QDateTime since);

private:
    PosLocalDatabase &m_db;
};
