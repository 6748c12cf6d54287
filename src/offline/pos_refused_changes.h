#pragma once

#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PosOfflineContext;

// The queued changes of this terminal that the server refused and that are never sent again,
// until the cashier has read them. They are read from the queue itself, so a refusal met while no
// screen listened, by the other process sharing the file or before a restart is still told.
// UI thread only; one per offline context.
class PosRefusedChanges : public QObject
{
    Q_OBJECT

public:
    static PosRefusedChanges &of(const std::shared_ptr<PosOfflineContext> &context);

    // Oldest first; each with its table, kind and the server's words (lastError).
    const QList<PosMutationRecord> &unread() const { return m_unread; }

    // Reads the queue again. While a read runs, waits for it and the one more it then makes.
    QCoro::Task<void> refresh();
    // The cashier has read these refusals: they are not shown again, here or after a restart.
    QCoro::Task<void> markRead(QList<PosMutationRecord> refusals);

signals:
    void changed();
    // A refusal that was not held before has been read: the table's state is to be read back.
    void arrived(const QString &tableKey, const QString &mutationType);
    // A read of the queue has ended.
    void refreshed();

private:
    explicit PosRefusedChanges(std::weak_ptr<PosOfflineContext> context);
    void refreshSoon();

    std::weak_ptr<PosOfflineContext> m_context;
    QList<PosMutationRecord> m_unread;
    bool m_refreshing = false;
    bool m_again = false;
};
