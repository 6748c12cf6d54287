#pragma once

#include "offline/pos_mutation_type.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class PosOfflineContext;

// The tables whose queued changes wait because the table does not read from the server, and
// what waits at each, for the cashier: a held lane is told from its first failed read until it
// goes. Fed by the sync worker; UI thread only; one per offline context.
class PosHeldTables : public QObject
{
    Q_OBJECT

public:
    static PosHeldTables &of(const std::shared_ptr<PosOfflineContext> &context);

    struct Held
    {
        QString table;
        QList<PosMutationType> waiting; // the kinds of its queued changes, oldest first
    };
    // By the table's first queued change, oldest first.
    const QList<Held> &held() const { return m_held; }

    // The sync worker's tables that do not read now.
    void setUnread(QSet<QString> tables);
    // Reads what waits at those tables again. While a read runs, one more follows it.
    QCoro::Task<void> refresh();

signals:
    void changed();

private:
    explicit PosHeldTables(std::weak_ptr<PosOfflineContext> context);
    void refreshSoon();

    std::weak_ptr<PosOfflineContext> m_context;
    QSet<QString> m_unread;
    QList<Held> m_held;
    bool m_refreshing = false;
    bool m_again = false;
};
