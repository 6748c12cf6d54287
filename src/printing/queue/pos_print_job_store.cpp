/*
 * Hands each call straight to the local database and returns its task without awaiting it, so a
 * database error reaches whoever awaits that task.
 */
#include "printing/queue/pos_print_job_store.h"

#include "offline/pos_local_database.h"

PosPrintJobStore::PosPrintJobStore(PosLocalDatabase &db)
    : m_db(db)
{
}

PosPrintJobStore &PosPrintJobStore::instance()
{
    // Built on the first call; its reference stays bound to the database obtained then.
    static PosPrintJobStore store(PosLocalDatabase::instance());
    return store;
}

QCoro::Task<QSet<QString>> PosPrintJobStore::loadCompleted()
{
    return m_db.loadAckedPrintJobIds();
}

QCoro::Task<QList<QVariantMap>> PosPrintJobStore::loadPendingForRecovery()
{
    return m_db.loadPendingPrintJobs();
}

QCoro::Task<qint64> PosPrintJobStore::loadLastPollId()
{
    return m_db.loadLastPollId();
}

QCoro::Task<void> PosPrintJobStore::saveLastPollId(qint64 id)
{
    // Passed on unchecked, even when lower: the poller saves 0 when it takes the server's new
    // numbering.
    return m_db.saveLastPollId(id);
}

QCoro::Task<bool> PosPrintJobStore::holdsOtherRestaurant()
{
    return m_db.printJobsOfOtherRestaurant();
}

QCoro::Task<void> PosPrintJobStore::retireAll()
{
    return m_db.retirePrintJobs();
}

QCoro::Task<qint64> PosPrintJobStore::loadWrittenMark()
{
    return m_db.printJobsWrittenMark();
}

QCoro::Task<void> PosPrintJobStore::retireUpTo(qint64 mark)
{
    // The mark must come from loadWrittenMark before the shared cursor is read, or newer rows
    // could be retired too.
    return m_db.retirePrintJobs(mark);
}

QCoro::Task<void> PosPrintJobStore::addCompleted(QString jobId)
{
    return m_db.markPrintJobAcked(std::move(jobId));
}

QCoro::Task<QList<QVariantMap>> PosPrintJobStore::loadUnprintedTickets(QDateTime since)
{
    return m_db.loadUnprintedTickets(std::move(since));
}
