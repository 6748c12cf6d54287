#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The process-wide broadcast streams of the offline machinery. Each notify call returns at once;
// the signal reaches the listeners connected at that moment after the emitting code has reached
// its next pause, never inside the call. Events are not kept for later listeners.
class PosSyncEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static PosSyncEvents &instance();

    void notifyQueueChanged();
    void notifyConnectivity(bool reachable);
    void notifyReconciled(const QString &tableKey);
    void notifyFlushComplete();
    void notifyReconcileAll();
    // A change of the table reached the server, but its "delivered" mark could not be written on
    // this terminal yet (the file locked by another process, a full disk).
    void notifyDeliveredNotSaved(const QString &tableKey);
    // A change of the table went out and got no answer, and the server could not be read to tell
    // whether it took it: it waits in the queue and is judged before it is sent again.
    void notifyChangeUnanswered(const QString &tableKey);
    // The server answered a request of this process (from any thread).
    void notifyServerAnswered();
    // A change of the table did not go out because the table did not read from the server first:
    // it waits in the queue for the table's next read.
    void notifyTableUnread(const QString &tableKey);
    // The server refused a queued change of the table (`mutationType` its wire name, `message`
    // the server's words); `final`: it is not sent again (failed, or the server's state won), and
    // its refusal waits in the queue for the cashier.
    void notifyChangeRefused(const QString &tableKey, const QString &mutationType, const QString &message, bool final);

    // From a hold until its release, every table announced as reconciled is announced once, at the
    // release, or "reconcile all" alone if that was asked meanwhile. Holds nest; both keep the order
    // of the notifications around them.
    void holdReconciled();
    void releaseReconciled();
    // The same for one table alone, which every other table's announcement passes: a flush of many
    // changes costs each listener one read of each table it sends to, and no other table waits for
    // it. A "reconcile all" waits for every hold, then stands for the tables held meanwhile.
    void holdReconciled(const QString &tableKey);
    void releaseReconciled(const QString &tableKey);

    // Subscriptions; disconnect the returned connection (or destroy `context`) to unsubscribe.
    template<typename F>
    QMetaObject::Connection onQueueChanged(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::queueChanged, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onConnectivityChanged(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::connectivityChanged, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onReconciled(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::reconciled, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onReconcileAll(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::reconcileAll, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onServerAnswered(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::serverAnswered, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onChangeRefused(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::changeRefused, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onTableUnread(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::tableUnread, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onDeliveredNotSaved(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::deliveredNotSaved, context, std::forward<F>(f));
    }
    template<typename F>
    QMetaObject::Connection onChangeUnanswered(const QObject *context, F &&f)
    {
        return connect(this, &PosSyncEvents::changeUnanswered, context, std::forward<F>(f));
    }

signals:
    void queueChanged();
    void connectivityChanged(bool reachable);
    void reconciled(const QString &tableKey);
    void flushComplete();
    void reconcileAll();
    void deliveredNotSaved(const QString &tableKey);
    void changeUnanswered(const QString &tableKey);
    void serverAnswered();
    void tableUnread(const QString &tableKey);
    void changeRefused(const QString &tableKey, const QString &mutationType, const QString &message, bool final);

private:
    void releaseHeld();

    int m_holds = 0;
    QHash<QString, int> m_tableHolds;
    QStringList m_heldTables;
    bool m_heldAll = false;
};
