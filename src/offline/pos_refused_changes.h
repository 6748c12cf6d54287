#pragma once

#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PosOfflineContext;

// The queued changes of this terminal that the server refused, until the cashier has read them:
// the ones never sent again, and from its first refusal each one still to be tried again (until
// it reaches the server). They are read from the queue itself, so a refusal met while no screen
// listened, by the other process sharing the file or before a restart is still told.
// UI thread only; one per offline context.
class PosRefusedChanges : public QObject
{
    Q_OBJECT

public:
    static PosRefusedChanges &of(const std::shared_ptr<PosOfflineContext> &context);

    // Oldest first; each with its table, kind and the server's words (lastError).
    const QList<PosMutationRecord> &unread() const { return m_unread; }
    // A refused change that waits to be tried again, as opposed to one never sent again.
    static bool isTriedAgain(const PosMutationRecord &refusal);

    // Reads the queue again. While a read runs, waits for it and the one more it then makes.
    QCoro::Task<void> refresh();
    // The cashier has read these refusals: they are not shown again, here or after a restart.
    QCoro::Task<void> markRead(QList<PosMutationRecord> refusals);

signals:
    void changed();
    // A refusal that was not held before has been read (`triedAgain`: the change waits to be
    // sent again).
    void arrived(const QString &tableKey, const QString &mutationType, bool triedAgain);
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
