#include "offline/pos_refused_changes.h"

#include "core/pos_detached.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>

namespace {

const QString kRefusedChangesLog = QStringLiteral("PosRefusedChanges: ");

// One refusal of one version of a queued row: a change written again under its id is another
// change, and each refusal of a change tried again, and its last, is told again.
QString versionOf(const PosMutationRecord &record)
{
    return record.id() + QLatin1Char('#') + QString::number(record.queueSeq()) + QLatin1Char('#')
           + QString::number(record.retryCount()) + QLatin1Char('#') + record.status().wireName();
}

} // namespace

PosRefusedChanges::PosRefusedChanges(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    posGoWithContextDatabase(this, *ctx, [this] { m_context.reset(); });
    // A refusal is announced when it is met in this process; the other process's, and any met
    // while this one was away, are found at the next of these.
    connect(&ctx->events, &PosSyncEvents::changeRefused, this, [this] { refreshSoon(); });
    ctx->events.onQueueChanged(this, [this] { refreshSoon(); });
    ctx->events.onReconcileAll(this, [this] { refreshSoon(); });
    connect(&ctx->events, &PosSyncEvents::flushComplete, this, [this] { refreshSoon(); });
}

bool PosRefusedChanges::isTriedAgain(const PosMutationRecord &refusal)
{
    return refusal.status() == PosMutationStatus::pending || refusal.status() == PosMutationStatus::syncing;
}

PosChangeNoticeKind PosRefusedChanges::kindOf(const PosMutationRecord &refusal)
{
    // Rows keep their words as written; the marks set here and the notes of the rules that set a
    // change aside tell what each is.
    const QString words = refusal.lastError().value_or(QString());
    if (!refusal.kindKnown() || words == PosConflictResolver::storedChangeUnreadableNote)
        return PosChangeNoticeKind::unreadable;
    if (PosUnansweredChange::isSetAside(refusal))
        return PosChangeNoticeKind::unconfirmed;
    if (refusal.type() == PosMutationType::settleOrder && words == PosConflictResolver::settlementOrderGoneNote)
        return PosChangeNoticeKind::orderGone;
    if (refusal.type() == PosMutationType::settleOrder && words == PosConflictResolver::settlementOrderUnmatchedNote)
        return PosChangeNoticeKind::orderUnmatched;
    return isTriedAgain(refusal) ? PosChangeNoticeKind::triedAgain : PosChangeNoticeKind::refused;
}

PosRefusedChanges &PosRefusedChanges::of(const std::shared_ptr<PosOfflineContext> &context)
{
    return posContextRegistry<PosRefusedChanges>(context, [context] { return new PosRefusedChanges(context); });
}

void PosRefusedChanges::refreshSoon()
{
    posRunDetached(refresh(), kRefusedChangesLog);
}

QCoro::Task<void> PosRefusedChanges::refresh()
{
    // One read at a time; an announcement during a read asks for one more.
    if (m_refreshing) {
        m_again = true;
        co_await qCoro(this, &PosRefusedChanges::refreshed);
        co_return;
    }
    QPointer<PosRefusedChanges> self(this);
    m_refreshing = true;
    do {
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        if (!ctx)
            break;
        QList<PosMutationRecord> now;
        bool read = false;
        try {
            now = co_await ctx->store.loadRefusals();
            read = true;
        } catch (...) {
            // What is held stays; the next announcement reads again.
        }
        if (!self)
            co_return;
        if (!read)
            break;
        QSet<QString> before;
        for (const PosMutationRecord &r : std::as_const(m_unread))
            before.insert(versionOf(r));
        QList<PosMutationRecord> fresh;
        QSet<QString> after;
        for (const PosMutationRecord &r : std::as_const(now)) {
            after.insert(versionOf(r));
            if (!before.contains(versionOf(r)))
                fresh.append(r);
        }
        const bool differs = before != after;
        m_unread = now;
        for (const PosMutationRecord &r : std::as_const(fresh)) {
            emit arrived(r.table(), r.type().wireName(), isTriedAgain(r));
            if (!self)
                co_return;
        }
        if (differs)
            emit changed();
    } while (self && m_again);
    if (self) {
        m_refreshing = false;
        emit refreshed();
    }
}

QCoro::Task<void> PosRefusedChanges::markRead(QList<PosMutationRecord> refusals)
{
    QPointer<PosRefusedChanges> self(this);
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx || refusals.isEmpty())
        co_return;
    QList<MutationQueueStore::Sent> rows;
    for (const PosMutationRecord &r : refusals)
        rows.append({r.id(), r.queueSeq()});
    co_await ctx->store.closeRefusals(std::move(rows));
    if (self)
        co_await refresh();
}

#include "moc_pos_refused_changes.cpp"
