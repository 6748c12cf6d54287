#pragma once

#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PosOfflineContext;

// What the cashier is told of a change of this terminal's that did not simply reach the server.
enum class PosChangeNoticeKind {
    refused,        // the server refused it; it is not sent again
    triedAgain,     // the server refused it; it waits to be tried again by itself
    unconfirmed,    // it went out without an answer and the server's order could not tell: set aside
    orderGone,      // a settlement whose order is no longer open at its table
    orderUnmatched, // a settlement that names no order it could be matched to: the server was not asked
    unreadable,     // a stored change this version cannot read: never sent
    waitsForTable,  // its table does not read from the server: it waits, and goes by itself when it does
};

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
    // What the refusal kept in the row is, for the cashier.
    static PosChangeNoticeKind kindOf(const PosMutationRecord &refusal);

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
