/*
 * Each operation builds a keychain job for the service name, gives it the key, awaits it through
 * runJob and then reads the job's error code. Failures leave as PosSecureStoreException with the
 * keychain's own text. An entry that does not exist is no failure: reading yields an empty
 * optional and removing counts as done.
 */
#include "platform/keychain_secure_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job to its end; the job deletes itself afterwards.
template<typename JobT>
QCoro::Task<void> runJob(JobT *job)
{
    // The callers' unique_ptr owns the job and still reads its error and text after finished, so
    // it must not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw PosSecureStoreException("Secure store read failed: " + job->errorString().toStdString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw PosSecureStoreException("Secure store write failed: " + job->errorString().toStdString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    // Removing the same key twice therefore succeeds both times.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw PosSecureStoreException("Secure store delete failed: " + job->errorString().toStdString());
}
