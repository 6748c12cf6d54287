#pragma once

#include "domain/view_models/pos_floor_view.h"
#include "screens/tables/tables_overview_openers.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FloorOverviewController;
class FloorPlanCanvas;
class FloorPlanOptionsSidebar;
class FloorStatsBlock;
class FloorStrip;
class PosActivityTracker;
class PosAppErrorState;
class PosPollTimer;
class PosProgressRing;
class PosRepositories;
class PosShellPageHeader;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// The floor plan of one section ("dine_in" on the cashier tab, "delivery" on the delivery tab),
// floor by floor with the live state of every table: a tap opens a table (accepting a waiting
// online order first), the header carries the menu refresh, invoice recall, settings, the shift
// summary and, in market mode, the register's counter tables. The plan reloads every 5 seconds
// (not while idle or editing), on sync events, after a table-order screen closes and with live
// table patches.
class TablesOverviewScreen : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::shared_ptr<const PosRepositories> repositories;
        std::function<void()> onLogout;
        QString restaurantName;
        PosPermissions permissions;
        QString section = QStringLiteral("dine_in");
        QString titleKey = QStringLiteral("tables.title");
        std::optional<qint64> openTableId;
        std::function<void()> onOpenTableConsumed;
        bool marketCounter = false;
        std::function<void()> onOpenRegisterSetup;
    };

    struct Options
    {
        // The screens opened from here that live elsewhere; placeholders when not given.
        std::optional<TablesOverviewOpeners> openers;
        // The 5-second reload timer (one-shot, restarted after each tick); a real one when none.
        std::function<std::unique_ptr<PosPollTimer>()> timerFactory;
        // The waits between fetches (350 and 700 ms); a real timer when none.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
        // Whether the terminal is idle; the process-wide tracker when none.
        PosActivityTracker *tracker = nullptr;
    };

    static constexpr std::chrono::milliseconds reloadInterval{5000};
    static constexpr std::chrono::milliseconds secondFetchDelay{350};
    static constexpr std::chrono::milliseconds retryDelay{700};

    explicit TablesOverviewScreen(Inputs inputs, QWidget *parent = nullptr);
    TablesOverviewScreen(Inputs inputs, QWidget *parent, Options options);
    ~TablesOverviewScreen() override;

    // New inputs from the host: only a changed, set table to open is acted on.
    void setOpenTableId(std::optional<qint64> id);
    void setRestaurantName(const QString &name);

    FloorOverviewController *controller() const { return m_controller; }
    const QList<PosFloorView> &floors() const { return m_floors; }
    int floorIndex() const { return m_floorIndex; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    // The current floor; a default empty one when there are none.
    PosFloorView currentFloor() const;
    bool isDelivery() const;
    const Inputs &inputs() const { return m_in; }

    // Loading.
    QCoro::Task<void> load(bool background = false, bool force = false);
    QCoro::Task<void> syncFloorsFromCache();
    // Opening.
    QCoro::Task<void> openTable(PosFloorTableView table, int index);
    QCoro::Task<void> openTableById(qint64 id);
    void selectFloor(int index);
    // The editor's name field follows the selected table.
    const QString &nameField() const { return m_nameField; }
    // Header actions; each checks its right again and ignores repeats while it runs.
    QCoro::Task<void> addParkTable();
    QCoro::Task<void> removeParkTable();
    QCoro::Task<void> recallInvoice();
    QCoro::Task<void> refreshMenu();
    void openSettingsReports();
    void openShiftSummary();
    void openRegisterSetup();
    // The editor. The header button opens it (a working copy with the explicit floor-plan right)
    // and closes it keeping what is on screen; the sidebar's close reloads, dropping unsaved
    // changes. Every layout change checks the explicit right again and ignores stale indexes.
    void toggleEditor();
    void closeEditor();
    void refreshPlan();
    void mutateCurrentFloorTables(const std::function<void(QList<PosFloorTableView> &)> &change);
    void updateFloor(const PosFloorView &floor);
    void setNameField(const QString &text);
    void commitPendingName();
    void applyName();
    void editFloorName();
    void moveTable(int index, double x, double y);
    void setTableWidth(int width);
    void setTableHeight(int height);
    void setTableCornerRadius(int radius);
    void nudge(int dx, int dy);
    void setShowGrid(bool on);
    void setSnapToGrid(bool on);
    void setGridSize(int size);
    void addFloor();
    void removeFloor();
    void addTable();
    void removeSelectedTable();
    // Saves the section's floors; a save asked for while one runs does nothing.
    QCoro::Task<void> save();
    // The user may change the layout: the explicit floor-plan right, read at the moment of asking.
    bool mayLayout() const;

    // The page's parts.
    PosShellPageHeader *header() const { return m_header; }
    FloorPlanCanvas *canvas() const { return m_canvas; }
    FloorStrip *floorStrip() const { return m_strip; }
    FloorStatsBlock *statsBlock() const { return m_stats; }
    PosAppErrorState *errorBanner() const;
    QWidget *loadingView() const { return m_loadingView; }
    QToolButton *registerSetupButton() const { return m_setupButton; }
    QToolButton *refreshMenuButton() const { return m_refreshButton; }
    QToolButton *recallButton() const { return m_recallButton; }
    QToolButton *settingsReportsButton() const { return m_reportsButton; }
    QToolButton *settingsButton() const { return m_settingsButton; }
    QToolButton *optionsButton() const { return m_optionsButton; }
    QLabel *editHint() const { return m_editHint; }
    // The editor's sidebar (hidden outside editing) and the layer that dims the board beside it.
    FloorPlanOptionsSidebar *optionsSidebar() const { return m_sidebar; }
    QWidget *sidebarDim() const { return m_dim; }
    // The sidebar is shown: editing with the explicit floor-plan right, or in market mode.
    bool sidebarShown() const;

    // Rights of the header's controls, read at the moment of asking.
    bool mayRecall() const;
    bool mayReports() const;
    bool maySettings() const;
    bool mayShiftSummary() const;
    bool mayEdit() const;
    bool mayCounterTables() const;

signals:
    // The page was brought up to date with the state.
    void redrawn();
    // A load ended (its fetches done, whatever the outcome).
    void loadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct FollowUp;
    enum class Attempt { done, failed, turnedAway };

    void buildPage();
    void buildSidebar();
    void redrawSidebar();
    // The sidebar at the physical left edge over the canvas, the dimming beside it.
    void placeSidebar();
    int sidebarWidth() const;
    void redraw();
    void retranslate();
    void applyLivePatches();
    void applyLivePatch(qint64 tableId);
    void refreshStats(const PosFloorView &floor);
    void syncNameField();
    // A layout change may run: editing with the explicit right, and a floor to change.
    bool layoutEditable() const;
    // The selected table's index when it lies inside the current floor's list.
    std::optional<int> selectedInside() const;
    // Replaces the selected table by a changed copy; nothing without a selection inside the list.
    void changeSelectedTable(const std::function<PosFloorTableView(const PosFloorTableView &)> &change);
    void applyFloors(QList<PosFloorView> floors);
    void snack(const QString &text);
    void failureSnack(const std::exception_ptr &error);
    void run(QCoro::Task<void> task);
    void scheduleTimer();
    void onTimer();
    void openRequestedTableLater();
    void updateHeaderScale();
    QCoro::Task<void> loadNow(bool background, bool force);
    QCoro::Task<Attempt> fetchUnderLock(bool background, bool force, std::exception_ptr *failure);
    QCoro::Task<void> joinFollowUp(bool background, bool force);
    QCoro::Task<void> runFollowUp(std::shared_ptr<FollowUp> followUp);
    QCoro::Task<void> pause(std::chrono::milliseconds duration);
    QCoro::Task<void> pushTableOrder(const PosFloorTableView &table);
    QCoro::Task<std::optional<qint64>> boundRegister();
    QCoro::Task<void> changeParkTables(std::optional<qint64> removeTableId);
    // Floors from the plan, kept to the section, patched live.
    QList<PosFloorView> sectionFloors(const class PosFloorPlanEntity &plan) const;

    Inputs m_in;
    TablesOverviewOpeners m_openers;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> m_wait;
    PosActivityTracker *m_tracker;
    FloorOverviewController *m_controller;
    std::unique_ptr<PosPollTimer> m_timer;
    QList<PosFloorView> m_floors;
    int m_floorIndex = 0;
    std::optional<int> m_selectedIndex;
    QString m_nameField;
    std::shared_ptr<FollowUp> m_followUp;
    // One opening at a time: an accept or a push started by a tap.
    bool m_opening = false;
    bool m_recalling = false;
    bool m_started = false;
    bool m_firstLoadDone = false;
    // The floors are a save's answer, without the live patches laid over them.
    bool m_floorsUnpatched = false;
    std::optional<qint64> m_handledOpenTableId;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_readyView = nullptr;
    QVBoxLayout *m_readyColumn = nullptr;
    PosShellPageHeader *m_header = nullptr;
    FloorStatsBlock *m_stats = nullptr;
    QWidget *m_footer = nullptr;
    FloorStrip *m_strip = nullptr;
    QLabel *m_tapHint = nullptr;
    QWidget *m_editBar = nullptr;
    QLabel *m_editHint = nullptr;
    QPointer<PosAppErrorState> m_banner;
    FloorPlanCanvas *m_canvas = nullptr;
    PosProgressRing *m_menuRing = nullptr;
    QToolButton *m_setupButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QToolButton *m_recallButton = nullptr;
    QToolButton *m_reportsButton = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QWidget *m_refreshSlot = nullptr;
    std::optional<bool> m_drawnRefreshing;
    std::optional<bool> m_drawnEditing;
    FloorPlanOptionsSidebar *m_sidebar = nullptr;
    QWidget *m_dim = nullptr;
    QVariantAnimation *m_insetAnimation = nullptr;
    bool m_drawnSidebar = false;
};
