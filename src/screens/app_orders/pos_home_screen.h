#pragma once

#include "domain/entities/pos_order_summary_entity.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/pos_shell_tab.h"
#include "widgets/pos_app_error_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppOrdersStatsRow;
class PosActivityTracker;

class PosAppOrderPoller;
class PosHomeScreenController;
class PosProgressRing;
class PosShellPageHeader;
class QLabel;
class QStackedLayout;
class QToolButton;

// The online-orders tab: the orders guests placed online, waiting or in progress, as the online
// order store holds them. A waiting order is accepted (its table then opens in the cashier or the
// delivery tab) or rejected with an optional reason. The tab keeps no orders of its own; it asks
// the store for a refresh when opened, on the refresh button, a pull and a retry.
class PosHomeScreen : public QWidget, public PosShellTabPage
{
    Q_OBJECT

public:
    struct Options
    {
        // Null: the process-wide online-order store and activity tracker.
        PosAppOrderPoller *orders = nullptr;
        PosActivityTracker *tracker = nullptr;
        // The clock and timer of the cards' ages; empty: the system clock and a real timer.
        AppOrdersList::Timekeeping time;
    };

    explicit PosHomeScreen(PosShellTabInputs inputs, QWidget *parent = nullptr);
    PosHomeScreen(PosShellTabInputs inputs, Options options, QWidget *parent = nullptr);
    ~PosHomeScreen() override;

    QWidget *widget() override { return this; }
    void setTableToOpen(std::optional<qint64>) override {}

    // The store reloads both lists; `error` then holds its failure, if any.
    QCoro::Task<void> refresh();
    // Accepts a waiting order and opens its table on the right tab; ignored while an accept or a
    // reject of the same order runs.
    QCoro::Task<void> accept(PosOrderSummaryEntity order);
    // Asks for a reason and rejects the order; ignored while one of the order runs.
    QCoro::Task<void> reject(PosOrderSummaryEntity order);

    PosHomeScreenController *controller() const { return m_controller; }
    PosShellPageHeader *header() const { return m_header; }
    AppOrdersStatsRow *statsRow() const { return m_stats; }
    AppOrdersList *list() const { return m_list; }
    // The pending pill (hidden while nothing waits).
    QLabel *pendingPill() const { return m_pill; }
    QToolButton *refreshButton() const { return m_refreshButton; }
    PosProgressRing *refreshRing() const { return m_refreshRing; }
    QToolButton *reportsButton() const { return m_reportsButton; }
    QToolButton *settingsButton() const { return m_settingsButton; }
    PosAppErrorState *errorView() const { return m_errorView; }
    QWidget *loadingView() const { return m_loadingView; }
    bool isBusyWith(qint64 orderId) const { return m_inFlight.contains(orderId); }

signals:
    // An accept or a reject ended (also one that was ignored or dropped).
    void actionFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildPage();
    void endRefresh(const std::exception_ptr &failure);
    void retranslate();
    void redraw();
    void openSettingsReports();
    void openTableOf(const PosOrderSummaryEntity &order, qint64 tableId);
    void showFailure(const std::exception_ptr &error);
    bool mayAct() const;
    // Marks the order busy; false when the user may not act or one of its actions runs.
    bool beginAction(qint64 orderId);
    bool mayReports() const;
    bool maySettings() const;
    PosAppOrderPoller &orders() const;
    PosActivityTracker &tracker() const;

    PosShellTabInputs m_inputs;
    Options m_options;
    PosHomeScreenController *m_controller;
    QSet<qint64> m_inFlight;
    bool m_wasHidden = false;

    PosShellPageHeader *m_header = nullptr;
    AppOrdersStatsRow *m_stats = nullptr;
    QLabel *m_pill = nullptr;
    QToolButton *m_refreshButton = nullptr;
    PosProgressRing *m_refreshRing = nullptr;
    QToolButton *m_reportsButton = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    AppOrdersList *m_list = nullptr;
    QPointer<PosAppErrorState> m_errorView;
    std::exception_ptr m_drawnError;
    bool m_drawnLoading = false;
};
