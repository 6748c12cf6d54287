#include "offline/pos_database_worker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

PosDatabaseWorker::PosDatabaseWorker(std::unique_ptr<PosDatabaseConnection> connection)
    : m_thread(std::make_unique<QThread>())
    , m_connection(std::move(connection))
{
    m_thread->setObjectName(QStringLiteral("PosLocalDatabase"));
    m_threadContext.moveToThread(m_thread.get());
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
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_wakePosted = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(*m_connection);
    }
}

QNetworkAccessManager &PosDatabaseWorker::threadNetwork()
{
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // The bearer token must never follow a redirect to another host or down to plain HTTP.
        m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *m_network;
}

void PosDatabaseWorker::stopOnThread()
{
    // Every job handed over before the stop runs first.
    runJobs();
    if (m_network) {
        // A request still on its way ends as aborted, so that the work waiting for it ends (a
        // request repeated on that error is aborted in turn).
        for (int round = 0; round < 4; ++round) {
            bool aborted = false;
            for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
                if (reply->isRunning()) {
                    reply->abort();
                    aborted = true;
                }
            }
            if (!aborted)
                break;
        }
        runJobs();
        m_network.reset();
    }
    m_connection.reset();
    m_thread->quit();
}

void PosDatabaseWorker::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_stopping = true;
            QMetaObject::invokeMethod(&m_threadContext, [this] { stopOnThread(); }, Qt::QueuedConnection);
        }
    }
    m_thread->wait();
}

void PosDatabaseWorker::post(std::function<void(PosDatabaseConnection &)> job)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    m_jobs.push_back(std::move(job));
    if (!m_wakePosted) {
        m_wakePosted = true;
        QMetaObject::invokeMethod(&m_threadContext, [this] { runJobs(); }, Qt::QueuedConnection);
    }
}
