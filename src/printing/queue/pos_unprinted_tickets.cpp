/*
 * Turns stored print-job rows into the short list of unprinted tickets and announces when that
 * list changes. The poller's signals start a detached refresh, which waits for the store, builds a
 * ticket from each row's payload and replaces the list only if it differs. Refreshes may overlap,
 * so a read counter decides whose result counts.
 */
#include "printing/queue/pos_unprinted_tickets.h"

#include "core/pos_detached.h"
#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/toolkit/pos_receipt_format.h"

#include <QDebug>
#include <QPointer>

PosUnprintedTicket PosUnprintedTicket::fromJob(const QString &jobId, const QString &kind, const Json &payload)
{
    const PosJsonReader r = PosJsonReader::tolerant(payload);
    PosUnprintedTicket ticket;
    ticket.jobId = jobId;
    ticket.isVoid = kind == QLatin1String("void");
    ticket.station = r.text("station_label", QString()).trimmed();
    // A label of only spaces is empty after trimming and so also falls back to the station key.
    if (ticket.station.isEmpty())
        ticket.station = r.text("station", QString()).trimmed();
    ticket.table = PosReceiptFormat::tableDisplay(r.text("table_label", QString()), QString());
    return ticket;
}

PosUnprintedTicket PosUnprintedTicket::fromRow(const QVariantMap &row)
{
    // The payload is outside text (the server's, kept by either process): decoded with the limits.
    const Json payload = PosJson::decode(row.value(QStringLiteral("payload")).toString());
    return fromJob(row.value(QStringLiteral("job_id")).toString(), row.value(QStringLiteral("kind")).toString(),
                   payload.is_object() ? payload : Json::object());
}

PosUnprintedTickets::PosUnprintedTickets(PosPrintJobStore &store, Clock clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(std::move(clock))
{
}

void PosUnprintedTickets::follow(PosPrintQueuePoller &poller)
{
    // The connections use this object as context, so Qt drops them when it is destroyed and the
    // captured pointer is not used afterwards.
    const auto reread = [this] { posRunDetached(refresh(), QStringLiteral("PosUnprintedTickets: ")); };
    connect(&poller, &PosPrintQueuePoller::jobsChanged, this, reread);
    connect(&poller, &PosPrintQueuePoller::started, this, reread);
}

QCoro::Task<void> PosUnprintedTickets::refresh()
{
    QPointer<PosUnprintedTickets> self(this);
    // Numbers this read: if a second refresh starts while read 1 waits, m_reads becomes 2 and read
    // 1 drops its rows on resuming.
    const quint64 read = ++m_reads;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    QList<QVariantMap> rows;
    try {
        // The cutoff lies 24 hours, or 86400000 ms, before now.
        rows = co_await m_store.loadUnprintedTickets(now.addMSecs(-std::chrono::milliseconds(PosPrintQueuePoller::recoveryMaxAge).count()));
    } catch (const std::exception &e) {
        if (self)
            qWarning().noquote() << "PosUnprintedTickets: the print-job rows could not be read:" << e.what();
        co_return;
    }
    // The object may be destroyed during the wait, so self is tested before any member is touched.
    if (!self || read != m_reads)
        co_return;
    QList<PosUnprintedTicket> tickets;
    for (const QVariantMap &row : rows)
        tickets.append(PosUnprintedTicket::fromRow(row));
    // The comparison includes order, so the same tickets in another order count as a change.
    if (tickets == m_tickets)
        co_return;
    m_tickets = std::move(tickets);
    emit changed();
}

#include "moc_pos_unprinted_tickets.cpp"
