#pragma once

#include "application/table_flow_options.h"
#include "domain/view_models/pos_order_line_view.h"
#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"
#include "screens/pos_screen_openers.h"
#include "screens/table_order/cart_line_card.h"
#include "screens/table_order/table_order_toolbar_actions.h"
#include "screens/table_order/menu/menu_browser_index.h"
#include "screens/table_order/table_order_line_actions.h"
#include "screens/table_order/table_order_menu_actions.h"
#include "screens/table_order/table_order_receipt_print.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settlement.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class PosActivityTracker;
class PosCoordinator;
class PosOrderStateModel;
class PosPageStack;
class PosPollTimer;
class PosRepositories;
class PosSyncEvents;
class PosTableOrderEntity;
class QLineEdit;
class QStackedLayout;
class TableOrderBody;
class TableOrderCustomerDisplay;
class TableOrderErrorFace;
class TableOrderFlowBundle;
class TableOrderOrderActions;
class TableOrderRegionFeed;
class TableOrderScreenController;
class TableOrderScreenToolbar;
class TableRemoteEditorHint;
class TableSoftLockBanner;

// The page on which one table's order (or a register's counter sale) is built, sent to the kitchen
// and settled. It claims and loads the table, keeps the order current (every 5 seconds and on sync
// events), shows a progress ring, the error view or the ready face (remote-editor band, toolbar,
// menu and cart), follows the interface language, and hands the table back when it leaves. All
// business work goes through the table's flow bundle; the regions read this state and call its
// operations.
class CartLineList;
class QueuedSettlements;

class TableOrderScreen : public QWidget
{
    Q_OBJECT
public:
    using Inputs = TableOrderScreenArgs;

    // Asks for the reason to release an empty table; none when the cashier cancelled or the
    // screen went meanwhile.
    using ReleaseDialog = std::function<QCoro::Task<std::optional<QString>>(
        QWidget *screen, QString tableDisplayText, bool counterWording)>;

    using WeightPrompt = TableOrderMenuActions::WeightPrompt;

    // Clocks, timers and neighbours, so that tests of the 5-second refresh run at once.
    struct Options
    {
        // The coordinator's (heartbeat period, waits, lock guard, devices).
        TableFlowOptions flow;
        std::chrono::milliseconds refreshPeriod{5000};
        // Null: a real one-shot timer.
        std::function<PosPollTimer *()> refreshTimer;
        std::function<QDateTime()> clock;
        // Null: the process-wide ones.
        PosSyncEvents *syncEvents = nullptr;
        PosActivityTracker *activity = nullptr;
        // Null: no dialog; the platform back on an empty table keeps the page.
        ReleaseDialog releaseDialog;
        // Asks the weight of an item sold by weight. Null: the weight dialog.
        WeightPrompt weightPrompt;
    };

    TableOrderScreen(Inputs inputs, Options options, QWidget *parent = nullptr);
    explicit TableOrderScreen(Inputs inputs, QWidget *parent = nullptr);
    ~TableOrderScreen() override;

    const Inputs &inputs() const { return m_inputs; }
    const Options &options() const { return m_options; }
    // The state, its loads and operations; the regions and actions read it.
    TableOrderScreenController *controller() const { return m_controller; }
    const std::shared_ptr<TableOrderFlowBundle> &flow() const { return m_flow; }
    // The order, menu and line actions, the settlement, the receipt print and the customer display.
    TableOrderOrderActions *orderActions() const { return m_orderActions; }
    TableOrderMenuActions *menuActions() const { return m_menuActions; }
    TableOrderLineActions *lineActions() const { return m_lineActions; }
    TableOrderSettlement *settlement() const { return m_settlement; }
    TableOrderReceiptPrint *receiptPrint() const { return m_receiptPrint; }
    TableOrderCustomerDisplay *customerDisplay() const { return m_customerDisplay; }
    // The menu search / scan field.
    QLineEdit *searchField() const { return m_searchField; }

    // The screen's money text: whole, grouped "#,###", "-" when negative, no currency.
    static QString fmt(double amount);
    // The screen's one-line message.
    void snack(const QString &text);

    // The toolbar's back and the error view's back: ends the session and leaves at once.
    QCoro::Task<void> leave();
    // The platform's back (mouse back button, Alt+Left): an empty table asks for a release reason.
    QCoro::Task<void> onPlatformBack();
    // True when the page may be left (the empty table was released with a reason).
    QCoro::Task<bool> confirmLeaveEmptyTable();
    QCoro::Task<void> cleanupOnLeave();

    // A toolbar action, run only when its control is shown and enabled at this moment.
    void runAction(TableOrderToolbarAction action);
    // A control the order's state forbids, tapped: the message says why, when it has a reason.
    void explainDisabledAction(TableOrderToolbarAction action);
    // The actions that passed the guard.
    const QList<TableOrderToolbarAction> &actionsRun() const { return m_actionsRun; }

    // The page is still on its stack and not disposed.
    bool isMounted() const { return m_mounted; }
    TableOrderBody *body() const { return m_body; }
    TableOrderScreenToolbar *toolbar() const { return m_toolbar; }
    TableSoftLockBanner *banner() const { return m_banner; }
    // The face shown: "loading", "error" or "ready".
    QString face() const;
    // Opens the phone drawer with the menu (phones only).
    void openMenuDrawer();
    bool menuDrawerOpen() const;

signals:
    // The cart asks to move these lines to another table; the transfer picker answers it.
    void lineTransferRequested(QList<qint64> lineIds);
    // The cart's table-note tile was tapped while nothing was busy; the note editor answers it.
    void tableNoteEditorRequested();
    // After each line action ended, whatever its outcome.
    void lineActionEnded();
    void left();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TableOrderSettlement::Hooks settlementHooks();

    void wireRegionIntents();
    void start();
    void dispose();
    void finalizeFloorPlanPatch();
    void onUiLocaleChanged();
    void onRefreshTick();
    void showFace();
    // The band naming another terminal editing this table, from the process-wide hint.
    void showRemoteEditor();
    void rebuildPage();
    void watchStack();
    bool onStack() const;
    void popSelf();

    QueuedSettlements *queuedSettlements() const;
    void watchQueuedSettlement(CartLineList *list);
    void watchRefusedChanges();

    Inputs m_inputs;
    Options m_options;
    TableOrderScreenController *m_controller;
    TableOrderLineActions *m_lineActions;
    TableOrderOrderActions *m_orderActions;
    TableOrderCustomerDisplay *m_customerDisplay;
    TableOrderSettlement *m_settlement;
    TableOrderReceiptPrint *m_receiptPrint;
    TableOrderRegionFeed *m_regions;
    std::unique_ptr<PosCoordinator> m_pos;
    std::shared_ptr<TableOrderFlowBundle> m_flow;
    QLineEdit *m_searchField = nullptr;
    TableOrderMenuActions *m_menuActions = nullptr;
    QMetaObject::Connection m_reconciledSubscription;
    QMetaObject::Connection m_reconcileAllSubscription;
    QMetaObject::Connection m_localeSubscription;
    QPointer<PosPollTimer> m_refreshTimer;

    bool m_mounted = true;
    bool m_disposed = false;
    bool m_leaving = false;
    bool m_confirmingLeave = false;
    QPointer<PosPageStack> m_stack;
    QList<TableOrderToolbarAction> m_actionsRun;

    QStackedLayout *m_faces = nullptr;
    QWidget *m_loadingFace = nullptr;
    TableOrderErrorFace *m_errorFace = nullptr;
    QWidget *m_readyFace = nullptr;
    TableSoftLockBanner *m_banner = nullptr;
    TableOrderScreenToolbar *m_toolbar = nullptr;
    TableOrderBody *m_body = nullptr;
};
