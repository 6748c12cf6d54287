#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class PosPrintJobStore;
class PosPrintQueuePoller;

// A kitchen or void ticket of the print queue, as the cashier is told about it: which station
// and which table.
struct PosUnprintedTicket
{
    QString jobId;
    bool isVoid = false;
    // The station's label, else its key; empty when the payload names none.
    QString station;
    // The table's label without a leading table word ("5" for "طاولة 5"); empty when none.
    QString table;

    static PosUnprintedTicket fromJob(const QString &jobId, const QString &kind, const Json &payload);
    // From a print-job row as stored (job_id, kind, payload as JSON text); a payload that does not
    // decode names no station and no table.
    static PosUnprintedTicket fromRow(const QVariantMap &row);
    bool operator==(const PosUnprintedTicket &) const = default;
};
Q_DECLARE_METATYPE(PosUnprintedTicket)

// The kitchen and void tickets of this terminal that failed to print and are still waiting for
// a retry, read from the print-job rows that the main window and the print agent share, so that
// the failures of either process are seen. Tickets older than the recovery's age limit are left
// out: nothing prints them any more.
class PosUnprintedTickets : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Over the given store; a null clock is the local time now.
    explicit PosUnprintedTickets(PosPrintJobStore &store, Clock clock = {}, QObject *parent = nullptr);

    const QList<PosUnprintedTicket> &tickets() const { return m_tickets; }

    // Reads the rows again; the newest read wins. A failed read keeps what was known.
    QCoro::Task<void> refresh();
    // Reads again whenever the poller has printed or failed a job, and after its start-up.
    void follow(PosPrintQueuePoller &poller);

signals:
    // The list differs from the one before.
    void changed();

private:
    PosPrintJobStore &m_store;
    Clock m_clock;
    QList<PosUnprintedTicket> m_tickets;
    quint64 m_reads = 0;
};
