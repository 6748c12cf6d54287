/*
 * Wakes the print-queue poller after an order action that produced kitchen or void jobs, and
 * remembers which tickets were printed. Marking, forgetting and looking up all go through
 * kitchenJobFingerprint, so a payload has to yield the same text at each of these steps.
 */
#include "printing/queue/pos_local_print_coordinator.h"

#include "core/pos_json_reader.h"
#include "domain/entities/pos_table_order_entity.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "services/permissions/pos_permissions.h"

#include <QSet>
#include <QStringList>

namespace {

QSet<QString> &kitchenFingerprints()
{
    // Held in memory for the life of the process: after a restart no earlier ticket is recognised.
    static QSet<QString> set;
    return set;
}

QString fingerprintValueText(const Json *value)
{
    // A missing field, a null and a value without a text form all read "null", so an id or
    // quantity keeps its place in the fingerprint.
    if (!value || value->is_null())
        return QStringLiteral("null");
    return PosJson::textOf(*value).value_or(QStringLiteral("null"));
}

} // namespace

QCoro::Task<void> PosLocalPrintCoordinator::printDispatchJobs(PosTableOrderEntity answer)
{
    co_await wakeForKitchenJobs(!answer.kitchenPrintJobs().isEmpty());
}

QCoro::Task<void> PosLocalPrintCoordinator::printVoidJobs(PosTableOrderEntity answer)
{
    co_await wakeForKitchenJobs(!answer.voidPrintJobs().isEmpty());
}

QCoro::Task<void> PosLocalPrintCoordinator::wakeForKitchenJobs(bool hasJobs)
{
    // Checked first, so that an answer without jobs costs no loading of permissions.
    if (!hasJobs)
        co_return;
    const PosPermissions permissions = co_await PosPermissions::load();
    if (permissions.canPrintStationKitchen())
        co_await PosPrintQueuePoller::instance().pollNow();
}

QString PosLocalPrintCoordinator::kitchenJobFingerprint(const Json &payload)
{
    const PosJsonReader r = PosJsonReader::tolerant(payload);
    QStringList parts{r.text("station", QString()), r.text("table_label", QString()),
                      r.isTrue("is_cancel") ? QStringLiteral("true") : QStringLiteral("false"),
                      r.text("ordered_at", QString())};
    if (const Json *lines = r.array("lines")) {
        for (const Json &line : *lines) {
            if (!line.is_object())
                continue;
            const auto id = line.find("id");
            const auto qty = line.find("qty");
            // Lines are taken in payload order, so the same lines in another order give another
            // fingerprint. Station "K", table "T1", no cancel, time "10:00" and one line of id 7
            // and quantity 2 give "K|T1|false|10:00|7:2".
            parts << fingerprintValueText(id == line.end() ? nullptr : &*id) + QLatin1Char(':')
                         + fingerprintValueText(qty == line.end() ? nullptr : &*qty);
        }
    }
    return parts.join(QLatin1Char('|'));
}

void PosLocalPrintCoordinator::markKitchenPrinted(const QList<Json> &payloads)
{
    for (const Json &payload : payloads)
        kitchenFingerprints().insert(kitchenJobFingerprint(payload));
}

void PosLocalPrintCoordinator::forgetKitchenPrinted(const Json &payload)
{
    kitchenFingerprints().remove(kitchenJobFingerprint(payload));
}

bool PosLocalPrintCoordinator::shouldSkipKitchenPoll(const Json &payload)
{
    return kitchenFingerprints().contains(kitchenJobFingerprint(payload));
}
