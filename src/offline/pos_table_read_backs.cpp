#include "offline/pos_table_read_backs.h"

#include "core/pos_detached.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"

#include <QCoroSignal>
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
    // The tables due go with the file whose copies they mend.
    connect(&ctx->db, &QObject::destroyed, this, [this] {
        m_context.reset();
        m_wake.reset();
        deleteLater();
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
    readSoon();
}

void PosTableReadBacks::readSoon()
{
    posRunDetached(readDue(), kReadBacksLog);
}

QCoro::Task<void> PosTableReadBacks::readDue()
{
    if (m_reading) {
        m_again = true;
        co_await qCoro(this, &PosTableReadBacks::passEnded);
        co_return;
    }
    QPointer<PosTableReadBacks> self(this);
    m_reading = true;
    do {
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        const std::optional<PosStateReconciler::FetchTableOrder> fetch = m_source ? m_source() : std::nullopt;
        if (!ctx || !fetch || m_due.isEmpty())
            break; // signed out: the next sign-in reads them
        m_wake.reset();
        bool failed = false;
        for (const QString &table : m_due.values()) {
            const bool read = co_await ctx->reconciler.refetchTable(table, *fetch, /*dropWithoutOrder=*/true);
            if (!self)
                co_return;
            if (read)
                m_due.remove(table);
            else
                failed = true;
        }
        if (!failed)
            m_failedPasses = 0;
        else if (!m_again)
            waitBackoff();
    } while (m_again);
    m_reading = false;
    emit passEnded();
}

void PosTableReadBacks::waitBackoff()
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    const auto wait = std::min<std::chrono::milliseconds>(firstBackoff * (qint64(1) << std::min(m_failedPasses, 10)), longestBackoff);
    ++m_failedPasses;
    m_wake = ctx->wakeAfter(wait, [this] {
        // The handle goes with the next pass, not inside its own wake.
        if (m_wake)
            m_wake.release()->deleteLater();
        readSoon();
    });
}

#include "moc_pos_table_read_backs.cpp"
