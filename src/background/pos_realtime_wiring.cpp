/*
 * Hands the real-time singleton its hooks, then gives PosApi a configurator that forwards the
 * bootstrap to that same singleton.
 */
#include "background/pos_realtime_wiring.h"

#include "background/pos_app_order_poller.h"
#include "core/pos_detached.h"
#include "offline/pos_realtime_sync.h"
#include "services/pos_api.h"

#include <QPointer>

void posInstallRealtimeFeed(PosAppOrderPoller &poller, std::function<void()> wakePrintStation)
{
    // The hooks are kept after this call returns; once the poller is destroyed the QPointer reads
    // null and both lambdas do nothing.
    QPointer<PosAppOrderPoller> target(&poller);
    PosRealtimeHooks hooks;
    hooks.pollOnlineOrders = [target] {
        if (target)
            posRunDetached(target->pollNow(), QStringLiteral("POLL_ERROR: "));
    };
    hooks.raiseWebTableAlert = [target](const PosRealtimeHooks::WebTableAlert &a) {
        if (target)
            target->raiseWebTableAlert(a.itemsCount, a.key, a.orderId, a.tableId, a.tableLabel, a.total);
    };
    hooks.wakePrintStation = std::move(wakePrintStation);
    // Set before the configurator, so a bootstrap that comes through it finds the hooks in place.
    PosRealtimeSync::instance().setHooks(std::move(hooks));
    PosApi::setRealtimeConfigurator([](Json bootstrap, std::optional<QString> token, QString origin) {
        return PosRealtimeSync::instance().configureFromBootstrap(std::move(bootstrap), std::move(token), std::move(origin));
    });
}
