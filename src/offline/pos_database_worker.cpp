#include "offline/pos_database_worker.h"

PosDatabaseWorker::PosDatabaseWorker(std::unique_ptr<PosDatabaseConnection> connection)
    : m_connection(std::move(connection))
{
    m_thread.reset(QThread::create([this] { runJobs(); }));
    m_thread->setObjectName(QStringLiteral("PosLocalDatabase"));
    m_thread->start();
}

PosDatabaseWorker::~PosDatabaseWorker()
{
    shutdown();
}

void PosDatabaseWorker::runJobs()
{
    for (;;) {
        std::function<void(PosDatabaseConnection &)> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping ends the thread only once every job handed over before it has run.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(*m_connection);
    }
    m_connection.reset();
}

void PosDatabaseWorker::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void PosDatabaseWorker::post(std::function<void(PosDatabaseConnection &)> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}
