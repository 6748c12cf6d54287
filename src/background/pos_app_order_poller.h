#pragma once

#include "background/pos_adaptive_poll_scheduler.h"
#include "domain/entities/pos_order_summary_entity.h"
#include "domain/entities/pos_orders_poll_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class PosActivityTracker;
class PosFloorPlanLiveSync;
class PosPollLock;
class PosPollTimer;
class PosRepositories;
class PosSyncEvents;

// The online orders of the restaurant: asks the server every second (the online-orders page in
// front) or every three seconds whether anything changed, keeps the pending and active lists, and
// raises the new-order alert (sound and focus, the overlay, the guest's table marked awaiting).
// Quiet while the terminal is idle. Process-wide, UI thread only; never lets an error out (logged
// with "APP_ORDER_POLLER " and "POLL_ERROR: ").
class PosAppOrderPoller : public QObject
{
    Q_OBJECT

public:
    static inline const QString domain = QStringLiteral("app_orders");

    struct Options
    {
        PosActivityTracker *tracker = nullptr;                    // null: the process-wide tracker
        PosPollLock *lock = nullptr;                              // null: the "app_orders" lock
        PosSyncEvents *events = nullptr;                          // null: the process-wide events
        std::function<std::unique_ptr<PosPollTimer>()> makeTimer; // null: a real timer
        PosAdaptivePollScheduler::Clock clock;                    // null: a steady clock
        std::function<void()> alert;                              // null: the process-wide alert, not awaited
    };

    PosAppOrderPoller();
    explicit PosAppOrderPoller(Options options, QObject *parent = nullptr);
    ~PosAppOrderPoller() override;

    static PosAppOrderPoller &instance();

    // Starts polling through the bundle unless it already polls through it: one refresh at once,
    // then timed polls.
    void start(std::shared_ptr<const PosRepositories> repositories);
    // No further timed poll: a poll under way, pollNow, refresh and setIdleMode schedule nothing
    // until the next start. Lets go of the bundle (its session may be over: nothing more is sent
    // with its token); keeps the lists and the alert.
    void stop();
    // One poll now, then the next timed one (while started).
    QCoro::Task<void> pollNow();
    // Reloads both lists now (repeated once after a poll that holds the lock).
    QCoro::Task<void> refresh();
    void dismissAlert();
    void promoteAccepted(qint64 orderId, const PosOrderSummaryEntity &accepted);
    void setIdleMode(bool idle);
    // The real-time feed's alert for a guest's table order; `key` names the alert once.
    void raiseWebTableAlert(std::optional<qint64> itemsCount, const QString &key, qint64 orderId, qint64 tableId,
                            const std::optional<QString> &tableLabel, std::optional<double> total);

    const QList<PosOrderSummaryEntity> &pending() const { return m_pending; }
    const QList<PosOrderSummaryEntity> &active() const { return m_active; }
    qint64 knownPendingCount() const { return m_knownPendingCount; }
    const std::optional<PosOrderSummaryEntity> &alertOrder() const { return m_alertOrder; }
    bool alertVisible() const { return m_alertVisible; }
    qint64 lastSeenId() const { return m_lastSeenId; }
    const QString &lastSignature() const { return m_lastSignature; }
    bool isRunning() const { return m_running; }
    // Why the last reload of the lists failed; none after one that succeeded (changed or not).
    std::exception_ptr lastRefreshFailure() const { return m_lastRefreshFailure; }
    bool hasRepositories() const { return bool(m_repositories); }
    bool pollsThrough(const std::shared_ptr<const PosRepositories> &repositories) const
    {
        return m_repositories && m_repositories == repositories;
    }
    // A refresh was turned away by a poll or refresh holding the lock; its follow-up is still to
    // run, and refreshFinished comes when it has (or when stop cancelled it).
    bool refreshFollowUpPending() const { return m_followUpPending; }
    const PosAdaptivePollScheduler &scheduler() const { return m_scheduler; }

signals:
    void changed();
    // A poll (timed or pollNow) ended, also one that did nothing.
    void pollFinished();
    // A refresh ended, also one that was turned away.
    void refreshFinished();

private:
    using Bundle = std::shared_ptr<const PosRepositories>;

    void scheduleNextPoll();
    void onTimer();
    QCoro::Task<void> poll();
    QCoro::Task<void> pollStep(Bundle repositories);
    QCoro::Task<void> pollStepBody(Bundle repositories);
    QCoro::Task<bool> refreshLocked(Bundle repositories);
    QCoro::Task<bool> refreshBody(Bundle repositories);
    QCoro::Task<void> coalescedFollowUp();
    void raiseNewOrderAlert(const PosOrderSummaryEntity &order, qint64 pendingCount, bool force = false);
    // The guest's table marked awaiting acceptance.
    void markAwaiting(qint64 itemsCount, qint64 tableId, double total);
    // The overlay, the sound and the focus.
    void showAlert(const PosOrderSummaryEntity &order);
    std::optional<PosOrderSummaryEntity> newestPending() const;
    bool quietWhileIdle() const;
    void log(const QString &message) const;
    void logFailure(std::exception_ptr failure);
    PosActivityTracker &tracker() const;
    PosPollLock &lock() const;
    PosSyncEvents &events() const;

    Options m_options;
    std::unique_ptr<PosPollTimer> m_timer;
    Bundle m_repositories;
    bool m_running = false;
    qint64 m_lastSeenId = 0;
    qint64 m_lastAlertedPendingCount = 0;
    QString m_lastSignature;
    PosAdaptivePollScheduler m_scheduler;
    bool m_followUpPending = false;
    qint64 m_knownPendingCount = 0;
    QList<PosOrderSummaryEntity> m_pending;
    QList<PosOrderSummaryEntity> m_active;
    std::optional<PosOrderSummaryEntity> m_alertOrder;
    bool m_alertVisible = false;
    std::exception_ptr m_lastRefreshFailure;
};
