#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <memory>

class PosOfflineContext;

// The tiles of tables left while changes made there still wait in the queue (a first addition
// at a free table, say): each keeps what its screen last showed, so the table is not shown free,
// until the table has no change waiting any more; then it follows the server again. UI thread
// only; one per offline context.
class PendingTableTiles : public QObject
{
    Q_OBJECT

public:
    static PendingTableTiles &of(const std::shared_ptr<PosOfflineContext> &context);

    void keepUntilSent(qint64 tableId);

private:
    explicit PendingTableTiles(std::weak_ptr<PosOfflineContext> context);
    // Lets go of the tiles of tables with nothing waiting in the queue any more (read from the
    // queue itself: a change being sent still waits).
    QCoro::Task<void> release();
    void releaseSoon();

    std::weak_ptr<PosOfflineContext> m_context;
    QSet<qint64> m_kept;
};
