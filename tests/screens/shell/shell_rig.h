#pragma once

#include "../../data/cache_fixture.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_lock.h"
#include "data/pos_repositories.h"
#include "offline/pos_sync_events.h"
#include "screens/shell/pos_shell_screen.h"
#include "services/permissions/pos_permissions.h"
#include "support/manual_poll_timer.h"
#include "widgets/widget_test_env.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

class PosPageStack;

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
