#pragma once

#include "models/app_update_status.h"
#include "screens/pos_shell_tab.h"
#include "screens/shell/pos_new_order_overlay.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppUpdateGate;
class PosAppOrderPoller;
class PosPollTimer;
class PosPrintJobStore;
class PosRefusedChangesBanner;
class PosShellRefusedChanges;
class PosUnprintedTicketsBanner;
class PosRepositories;
class PosShellNavBar;
class PosShellNewOrderAlert;
class PosShellPrintStation;
class PosSyncEvents;
class QStackedWidget;

struct PosShellScreenOptions
{
    // The one-shot timers of the activity tick, the toast and the update gate; null: real ones.
    std::function<std::unique_ptr<PosPollTimer>()> makeTimer;
    int toastSlideMs = 420;
    int toastHideMs = 14'000;
    // How long a window close waits for the print agent's launch at most.
    int agentLaunchBoundMs = 5'000;
    // Makes sure the print agent runs with the token; null: the launcher.
    std::function<QCoro::Task<void>(std::optional<QString> token)> ensurePrintAgent;
    // Ends the program once the window may close (its close guard already lifted); null: the
    // window is closed and the event loop ends.
    std::function<void(QWidget *window)> quit;
    // The tab pages; null: the program's factory (PosShellScreen::setTabFactory), else placeholders.
    PosShellTabFactory makeTab;
    // Null: the process-wide store of online orders.
    PosAppOrderPoller *orders = nullptr;
    // Null: the process-wide announcements of the offline queue.
    PosSyncEvents *syncEvents = nullptr;
    // Where the unprinted tickets are read; null: the process-wide print-job rows.
    PosPrintJobStore *printJobs = nullptr;
};

// The page of the signed-in period. It shows the tabs the user's rights and the restaurant's mode
// allow, the bottom bar with the pending online orders, the new-order toast and the update gate;
// it runs the session's background work (online orders, the print queue and the print agent, the
// activity tick); it tells of kitchen tickets that fail to print (a message when one fails, a
// sign across the top while any is unprinted, from the print-job rows both printing processes
// share) and of changes made here that the server refused for good (a sign across the top until
// the cashier has read them, from the queue's rows); it ends the session on sign-out and when the server rejects the token, and it keeps the
// window's close button until the print agent is made sure of. Rights only shape the
// interface: the server decides what each request may do.
class PosShellScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int activityTickMs = 5'000;
    // A change that reached the server but was not saved here is told for longer than a snack.
    static constexpr int deliveredNotSavedMs = 8'000;

    // The tab pages of shells built without a factory of their own. The program sets the real pages
    // here at start, since the pages live in libraries built over this one; empty: placeholders.
    static void setTabFactory(PosShellTabFactory factory);

    using Options = PosShellScreenOptions;

    PosShellScreen(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                   PosPermissions permissions, QWidget *parent = nullptr, Options options = {});
    ~PosShellScreen() override;

    const std::shared_ptr<const PosRepositories> &repositories() const { return m_repositories; }
    const QString &restaurantName() const { return m_restaurantName; }
    const PosPermissions &permissions() const { return m_perms; }
    const QList<PosShellTab> &tabs() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    std::optional<PosShellTab> currentTab() const;
    bool marketMode() const { return m_marketMode; }
    const AppUpdateStatus &updateStatus() const { return m_updateStatus; }
    bool isClosing() const { return m_closing; }
    const std::optional<qint64> &cashierTableToOpen() const { return m_cashierTable; }
    const std::optional<qint64> &deliveryTableToOpen() const { return m_deliveryTable; }

    // What the page shows now; each none when absent.
    PosShellNavBar *navBar() const { return m_bar; }
    AppUpdateGate *updateGate() const { return m_gate; }
    PosNewOrderOverlay *toast() const;
    PosUnprintedTicketsBanner *unprintedTicketsBanner() const;
    PosRefusedChangesBanner *refusedChangesBanner() const;
    PosShellRefusedChanges *refusedChanges() const { return m_refused; }
    QWidget *settingsScreen() const { return m_settings; }
    QWidget *noPermissionsPage() const { return m_noPermissions; }
    QWidget *tabPage(PosShellTab tab) const;

    // As a tap on the bar's destination.
    void choose(int index);
    // The sign-out action the tab pages get. A second call while one runs is ignored.
    QCoro::Task<void> signOut();
    // Runs the update check again (the gate's re-check).
    QCoro::Task<void> checkAppUpdate();
    void goToAppOrders();
    void goToCashierTable(qint64 tableId);
    void goToDeliveryTable(qint64 tableId);
    // The toast was tapped.
    QCoro::Task<void> onNewOrderAlertView();

signals:
    // The menu's market mode was read (or its read failed) and applied.
    void marketModeResolved();
    // An update check ended and its status was applied.
    void updateChecked();
    // The window's close button was handled: the program is being ended.
    void windowClosing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> resolveMarketMode();
    QCoro::Task<void> onSessionExpired();
    QCoro::Task<void> handleWindowClose();
    // Stops the session's pollers, lifts the close guard and clears the caches.
    QCoro::Task<void> endSessionWork();
    void syncOrderPoller();
    void syncPollers();
    void rebuildContent();
    void buildTabs(QWidget *body);
    void select(int index);
    void goToTable(PosShellTab tab, qint64 tableId);
    std::optional<qint64> tableToOpen(PosShellTab tab) const;
    // The cashier's or the delivery table to open, handed to its page too.
    void setTableToOpen(PosShellTab tab, std::optional<qint64> tableId);
    void onOrdersChanged();
    void placeToast();
    void showLogin();
    PosShellTabInputs inputsFor(PosShellTab tab);
    PosAppOrderPoller &orders() const;

    const std::shared_ptr<const PosRepositories> m_repositories;
    const QString m_restaurantName;
    const PosPermissions m_perms;
    Options m_options;
    QList<PosShellTab> m_tabs;
    int m_selected = 0;
    bool m_marketMode = false;
    AppUpdateStatus m_updateStatus;
    std::optional<qint64> m_cashierTable;
    std::optional<qint64> m_deliveryTable;
    bool m_closing = false;
    bool m_leaving = false;
    std::unique_ptr<PosPollTimer> m_tick;
    QPointer<QWidget> m_window;

    PosShellPrintStation *m_printStation = nullptr;
    PosShellNewOrderAlert *m_alert = nullptr;
    QPointer<PosUnprintedTicketsBanner> m_unprintedBanner;
    QPointer<PosRefusedChangesBanner> m_refusedBanner;
    PosShellRefusedChanges *m_refused = nullptr;
    QWidget *m_content = nullptr;
    AppUpdateGate *m_gate = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_stack = nullptr;
    PosShellNavBar *m_bar = nullptr;
    QWidget *m_settings = nullptr;
    QWidget *m_noPermissions = nullptr;
    QHash<int, PosShellTabPage *> m_pages;
};
