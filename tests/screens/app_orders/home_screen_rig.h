#pragma once

#include "../../data/cache_fixture.h"
#include "background/pos_activity_tracker.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_lock.h"
#include "data/pos_repositories.h"
#include "offline/pos_sync_events.h"
#include "screens/app_orders/pos_home_screen.h"
#include "services/permissions/pos_permissions.h"
#include "support/manual_poll_timer.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

class PosPageStack;

// The online-orders tab over a real bundle signed in to the seeded stand-in on loopback (real
// preference and database files), with an online-order store, tracker and lock of its own, as the
// only page of a shown window. Two guests wait: a dine-in order for table 7 (listed first) and a
// delivery. The shell's go-to-table actions are recorded.
class HomeScreenRig
{
public:
    static inline const QString pendingPath = QStringLiteral("/api/v1/pos/orders/pending");
    static inline const QString activePath = QStringLiteral("/api/v1/pos/orders/active");

    HomeScreenRig();
    ~HomeScreenRig();

    static PosPermissions owner();
    static PosPermissions staff(const QStringList &rights);

    // Opens the tab and waits for its first refresh.
    PosHomeScreen *open(const PosPermissions &perms = owner(), QSize size = QSize(1366, 768));
    // An online order of the service placed on the stand-in (a dine-in one at the table).
    qint64 place(const QString &serviceType, std::optional<qint64> tableId = std::nullopt, int lines = 1,
                 const QString &phone = QStringLiteral("0770 123 4567"), const QString &address = QString());
    // The stand-in accepts the order and the kitchen moves it on to the status.
    void acceptOnServer(qint64 orderId, const QString &status = QStringLiteral("open"));
    // The tab's refresh, awaited.
    void refresh();
    // The path of the order's accept or reject.
    static QString actionPath(qint64 orderId, const QString &action);
    QString snackText() const;
    void close();

    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    qint64 nowMs = 1'000'000;
    PosActivityTracker tracker{[this] { return nowMs; }};
    PosPollLock lock{QStringLiteral("app_orders")};
    PosSyncEvents events;
    std::unique_ptr<PosAppOrderPoller> orders;
    // The clock of the cards' ages when set, and the timer that keeps them up to it.
    std::optional<QDateTime> clock;
    QPointer<ManualPollTimer> timeTimer;
    QList<qint64> cashierTables;
    QList<qint64> deliveryTables;
    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
    QPointer<PosHomeScreen> screen;
};
