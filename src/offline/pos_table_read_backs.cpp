/*
 * Reads tables back from the server and keeps asking until the read succeeds. Requested keys
 * collect in a set, and a single coroutine works through it with the reconciler of the context,
 * dropping a key once its table was read. Requests that arrive during a pass lead to one more
 * pass. When the last pass left a table unread, a timer that doubles its wait starts the next one.
 */
#include "offline/pos_table_read_backs.h"

#include "core/pos_detached.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString kReadBacksLog = QStringLiteral("PosTableReadBacks: ");

} // namespace

PosTableReadBacks::PosTableReadBacks(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    posGoWithContextDatabase(this, *ctx, [this] {
        m_context.reset();
        m_wake.reset();
    });
}

PosTableReadBacks &PosTableReadBacks::of(const std::shared_ptr<PosOfflineContext> &context)
{
    return posContextRegistry<PosTableReadBacks>(context, [context] { return new PosTableReadBacks(context); });
}

void PosTableReadBacks::request(const QString &tableKey)
{
    if (tableKey.isEmpty())
        return;
    m_due.insert(tableKey);
    readDue();
}

void PosTableReadBacks::readDue()
{
    // One pass at a time; asked for meanwhile, one more follows it.
    m_again = m_reading;
    if (!m_reading)
        posRunDetached(readPasses(), kReadBacksLog);
}

QCoro::Task<void> PosTableReadBacks::readPasses()
{
    QPointer<PosTableReadBacks> self(this);
    m_reading = true;
    bool failed = false;
    do {
        // Cleared before the reads, so that a request arriving during one of them sets it again
        // and the loop goes round once more.
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        const std::optional<PosStateReconciler::FetchTableOrder> fetch = m_source ? m_source() : std::nullopt;
        if (!ctx || !fetch || m_due.isEmpty())
            break; // signed out: the next sign-in reads them
        m_wake.reset();
        failed = false;
        // values() is a copy: the set may grow or shrink while a read is awaited.
        for (const QString &table : m_due.values()) {
            const bool read = co_await ctx->reconciler.refetchTable(table, *fetch, /*dropWithoutOrder=*/true);
            // The object may be gone after the wait, so no member is touched before this check.
            if (!self)
                co_return;
            if (read)
                m_due.remove(table);
            failed = failed || !read;
        }
    } while (m_again);
    m_reading = false;
    if (!failed)
        m_failedPasses = 0;
    else
        waitBackoff();
}

void PosTableReadBacks::waitBackoff()
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    // Failures in a row wait 1, 2, 4 times firstBackoff, up to longestBackoff; the exponent stops
    // at 10, which bounds the factor at 1024.
    const auto wait = std::min<std::chrono::milliseconds>(firstBackoff * (qint64(1) << std::min(m_failedPasses, 10)), longestBackoff);
    ++m_failedPasses;
    m_wake = ctx->wakeAfter(wait, [this] {
        // The handle goes with the next pass, not inside its own wake.
        if (m_wake)
            m_wake.release()->deleteLater();
        readDue();
    });
}

#include "moc_pos_table_read_backs.cpp"
