#pragma once

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>

#include <optional>

enum class PosSyncStatus { localPending, syncing, synced, failed };

// The on-screen sync state of orders, lines, payments, print jobs and queued mutations, by scope
// key (EntitySyncScope). A synced key is not kept: marking it synced removes it. Every change
// notifies once, also one that changes nothing.
class OptimisticSyncState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static OptimisticSyncState &instance();

    void mark(const QString &scopeKey, PosSyncStatus status);
    void markOrder(const QString &tableKey, PosSyncStatus status);
    // A line or a payment is marked local-pending for the queued change `mutationId`; the mark
    // goes when every change that marked it has finished (finishMutation).
    void markOrderItem(const QString &tableKey, qint64 lineId, const QString &mutationId = QString());
    void markPayment(const QString &settlementId, const QString &mutationId = QString());
    // The change is synced or failed for good: the line and payment marks it alone held go.
    void finishMutation(const QString &mutationId);

    std::optional<PosSyncStatus> statusOf(const QString &scopeKey) const;
    QHash<QString, PosSyncStatus> all() const { return m_states; }
    // Forgets every key (tests; a new session starts with nothing shown).
    void clear();

signals:
    void changed();

private:
    void hold(const QString &scopeKey, const QString &mutationId);

    QHash<QString, PosSyncStatus> m_states;
    QHash<QString, QSet<QString>> m_holders;       // scope key -> the changes that marked it
    QHash<QString, QSet<QString>> m_heldByChange;  // change -> the scope keys it marked
};
