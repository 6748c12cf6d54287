#include "offline/pos_database_worker.h"

PosDatabaseWorker::PosDatabaseWorker(QString filePath, QString connectionName)
    : m_receiver(new QObject)
    , m_connection(std::make_unique<PosDatabaseConnection>(std::move(filePath), std::move(connectionName)))
{
    m_thread.setObjectName(QStringLiteral("PosLocalDatabase"));
    m_receiver->moveToThread(&m_thread);
    m_thread.start();
}

PosDatabaseWorker::~PosDatabaseWorker()
{
    shutdown();
    delete m_receiver;
}

void PosDatabaseWorker::shutdown()
{
    if (!m_thread.isRunning())
        return;
    // Queued after every job already posted, so each of them still runs and commits.
    QMetaObject::invokeMethod(
        m_receiver,
        [this] {
            m_connection.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

void PosDatabaseWorker::post(std::function<void(PosDatabaseConnection &)> job)
{
    QMetaObject::invokeMethod(
        m_receiver, [this, job = std::move(job)] { job(*m_connection); }, Qt::QueuedConnection);
}
