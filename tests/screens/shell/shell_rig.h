#pragma once

#include "../../data/cache_fixture.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_lock.h"
#include "data/pos_repositories.h"
#include "offline/pos_sync_events.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/queue/pos_print_station_coordinator.h"
#include "screens/shell/pos_shell_screen.h"
#include "services/permissions/pos_permissions.h"
#include "support/manual_poll_timer.h"
#include "widgets/widget_test_env.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

class PosPageStack;

// The process-wide print-queue poller while it lives, the program's own put back when it goes:
// over the given database file, its heartbeats in a folder of its own, printing through the
// kitchen and receipt printers and the printing service, with hand-fired timers and no real waits
// between retries. Nothing of a test's print queue (a job, a heartbeat, a window) is left to the
// next test of the process.
struct ShellPrintPoller
{
    QTemporaryDir heartbeats;
    PosPrintStationCoordinator stations{heartbeats.path()};
    PosPollLock lock{QStringLiteral("print_queue")};
    std::unique_ptr<PosPrintJobStore> store;
    ManualPollTimer *recovery = nullptr;
    std::shared_ptr<PosPrintQueuePoller> poller;

    explicit ShellPrintPoller(PosLocalDatabase &db);
    ~ShellPrintPoller();
};

// The shell over a real bundle signed in to the seeded stand-in on loopback, in a shown window
// with its page stack, as the login leaves it. Timers are fired by hand; the print agent's launch
// and the program's end are recorded instead of done; the online-order store is one of its own.
class ShellRig
{
public:
    static inline const QString updatePath = QStringLiteral("/api/v1/app-updates/check");
    static inline const QString logoutPath = QStringLiteral("/api/v1/pos/auth/logout");

    explicit ShellRig(PosLocale locale = PosLocale::en);
    ~ShellRig();

    static PosPermissions owner();
    static PosPermissions staff(const QStringList &rights);

    // The shell as the only page of a shown window; waits for its first market-mode and update
    // checks unless told not to.
    PosShellScreen *open(const PosPermissions &perms, QSize size = QSize(1280, 800), bool settle = true);
    QWidget *currentPage() const;
    int pageCount() const;

    // The last timer started with the interval that is still running, or none.
    ManualPollTimer *runningTimer(qint64 intervalMs) const;
    // A guest's dine-in order for the table through a channel, placed on the stand-in; then a poll.
    qint64 placeOrder(const QString &serviceType, std::optional<qint64> tableId, const QString &channel = QStringLiteral("web"));
    // The stand-in answers the update check with this object from now on.
    void answerUpdate(const Json &answer);

    std::unique_ptr<WidgetTestEnv> env;
    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    PosPollLock lock{QStringLiteral("app_orders")};
    PosSyncEvents events;
    std::unique_ptr<PosAppOrderPoller> orders;
    QList<QPointer<ManualPollTimer>> timers;
    PosShellScreen::Options options;
    // The shell's print queue, over the fixture's database file.
    std::optional<ShellPrintPoller> printQueue;

    // The print agent's launches with their tokens; a hanging launch never ends.
    QList<std::optional<QString>> agentLaunches;
    bool hangAgentLaunch = false;
    int quits = 0;

    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
    QPointer<PosShellScreen> shell;

private:
    std::unique_ptr<QObject> m_never;
};
