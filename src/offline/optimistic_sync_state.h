#pragma once

#include <QHash>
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
    void markOrderItem(const QString &tableKey, qint64 lineId);
    void markPayment(const QString &settlementId);

    std::optional<PosSyncStatus> statusOf(const QString &scopeKey) const;
    QHash<QString, PosSyncStatus> all() const { return m_states; }
    // Forgets every key (tests; a new session starts with nothing shown).
    void clear();

signals:
    void changed();

private:
    QHash<QString, PosSyncStatus> m_states;
};
