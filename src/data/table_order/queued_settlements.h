#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosOfflineContext;

// The settlements of one terminal that wait in its queue for the server, read from the queue
// itself (so they survive a restart). While a table's settlement waits, that order counts as
// settled here: it is never shown unpaid again and cannot be settled twice. Once the server has
// refused it, the table shows the server's order again, also while the settlement waits to be
// tried again (the table cannot be settled again meanwhile). When the settlement leaves the
// queue, or is refused, the table's tile follows the server again, and a refusal is announced so
// the cashier hears of it. UI thread only; one per offline context.
class QueuedSettlements : public QObject
{
    Q_OBJECT

public:
    struct Waiting
    {
        QString settlementId;
        std::optional<qint64> orderId;
    };

    static QueuedSettlements &of(const std::shared_ptr<PosOfflineContext> &context);

    bool isWaiting(const QString &tableKey) const { return m_waiting.contains(tableKey); }
    // The server refused the table's settlement, which waits to be tried again.
    bool isRetrying(const QString &tableKey) const { return m_retrying.contains(tableKey); }
    bool anyWaiting() const { return !m_waiting.isEmpty(); }
    std::optional<Waiting> waiting(const QString &tableKey) const;
    // True when `orderId` is the order whose settlement waits at the table.
    bool holdsOrder(const QString &tableKey, std::optional<qint64> orderId) const;

    // Reads the queue again; settlements gone from it are announced as reached or refused. While
    // a read runs, waits for it and the one more it then makes.
    QCoro::Task<void> refresh();
    // Runs once when the table's waiting settlement reaches the server (the receipt's wake-up).
    void whenReached(const QString &tableKey, std::function<void()> action);

signals:
    void changed();
    void reached(const QString &tableKey);
    // The server refused the queued settlement (for good, or for now: once, at its first refusal);
    // `reason` is its message as stored.
    void refused(const QString &tableKey, const QString &reason);
    // A read of the queue has ended.
    void refreshed();

private:
    // A settlement that left the waiting ones: reached the server, or refused by it.
    struct Ended
    {
        QString table;
        std::optional<QString> refusal; // none: it reached the server
        bool triedAgain = false;        // refused for now, sent again later
        bool refusedBefore = false;     // its first refusal was announced already
    };

    explicit QueuedSettlements(std::weak_ptr<PosOfflineContext> context);
    void refreshSoon();
    void keepTileClosed(const QString &tableKey);

    std::weak_ptr<PosOfflineContext> m_context;
    QHash<QString, Waiting> m_waiting;
    QHash<QString, Waiting> m_retrying;
    QHash<QString, std::function<void()>> m_onReached;
    bool m_refreshing = false;
    bool m_again = false;
};
