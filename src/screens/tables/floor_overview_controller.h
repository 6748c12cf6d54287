#pragma once

#include "domain/view_models/pos_floor_view.h"
#include "screens/tables/tables_overview_inputs.h"
#include "screens/tables/tables_overview_rights.h"
#include "util/pos_change_batch.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

class FloorPlanEditor;
class PosFloorPlanEntity;
class TablesOverviewActions;

// The tables overview's state and its loads: the section's floors, the current floor and the
// selection, the 5-second reload (not while idle or editing) under the floor-plan lock, sync events,
// live table patches and opening a table. Created and disposed with its page, which it checks is
// still shown after every wait. Each change is announced through changed(), delivered queued and at
// most once per turn of the event loop, so the page redraws once however many values changed.
class FloorOverviewController : public QObject
{
    Q_OBJECT

public:
    // What the error banner shows: a failure from loading, or a text from saving.
    using Error = std::variant<std::exception_ptr, QString>;

    static constexpr std::chrono::milliseconds reloadInterval{5000};
    static constexpr std::chrono::milliseconds secondFetchDelay{350};
    static constexpr std::chrono::milliseconds retryDelay{700};

    FloorOverviewController(TablesOverviewInputs inputs, TablesOverviewOptions options, QWidget *page);
    ~FloorOverviewController() override;

    const TablesOverviewInputs &inputs() const { return m_in; }
    const TablesOverviewOpeners &openers() const { return m_openers; }
    // The page the controller serves: openers start from it, and answers apply only while it shows.
    QWidget *page() const { return m_page; }
    bool pageShown() const;
    FloorPlanEditor *editor() const { return m_editor; }
    TablesOverviewActions *actions() const { return m_actions; }

    // Starts the timer and the first load, after the host has placed the page.
    void start();
    // New inputs from the host: only a changed, set table to open is acted on.
    void setOpenTableId(std::optional<qint64> id);
    void setRestaurantName(const QString &name) { m_in.restaurantName = name; }

    // True until the first load ends; never true again.
    bool loading() const { return m_loading; }
    void setLoading(bool value);
    // A save, an invoice recall or a counter-table change runs.
    bool busy() const { return m_busy; }
    void setBusy(bool value);
    const std::optional<Error> &error() const { return m_error; }
    void setError(std::optional<Error> value);
    // The floor-plan editor is open.
    bool editing() const { return m_editing; }
    void setEditing(bool value);
    // Raised after every change of the floors, the current floor or the selection.
    int revision() const { return m_batch.revision(); }
    void bump();
    // The menu refresh runs.
    bool menuRefreshing() const { return m_menuRefreshing; }
    void setMenuRefreshing(bool value);

    const QList<PosFloorView> &floors() const { return m_floors; }
    int floorIndex() const { return m_floorIndex; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    // The current floor; a default empty one when there are none.
    PosFloorView currentFloor() const;
    // The selected table's index when it lies inside the current floor's list.
    std::optional<int> selectedInside() const;
    bool isDelivery() const;
    // The editor's name field follows the selected table.
    const QString &nameField() const { return m_nameField; }

    // Changes of the state for the editor and the header actions; each caller announces with bump().
    void setFloors(QList<PosFloorView> floors, bool unpatched = false);
    // The floors changed in place by the editor (its working copy).
    QList<PosFloorView> &workingFloors() { return m_floors; }
    void setFloorIndex(int index) { m_floorIndex = index; }
    void setSelectedIndex(std::optional<int> index) { m_selectedIndex = index; }
    void setNameField(const QString &text) { m_nameField = text; }
    // The name field from the selection, or from the floor when none.
    void syncNameField();

    // Rights, read at the moment of asking.
    TablesOverviewRights rights() const { return TablesOverviewRights(m_in); }
    // The editor's sidebar shows: editing with the explicit floor-plan right, or in market mode.
    bool sidebarShown() const;

    // Loading.
    QCoro::Task<void> load(bool background = false, bool force = false);
    QCoro::Task<void> syncFloorsFromCache();
    // Opening.
    QCoro::Task<void> openTable(PosFloorTableView table, int index);
    QCoro::Task<void> openTableById(qint64 id);
    void selectFloor(int index);

    // Runs work nobody awaits, logging what it throws.
    static void run(QCoro::Task<void> task);

signals:
    void changed();
    // A load ended (its fetches done, whatever the outcome).
    void loadFinished();
    // One table's live state changed in place, already counted: the page repaints that card.
    void tablePatched(int floorIndex, int index, const PosFloorTableView &table);
    // The live patches of one announcement are in.
    void patchesApplied();
    // A line for the snack bar, and a failure to show there.
    void message(const QString &text);
    void failed(const std::exception_ptr &error);

private:
    struct FollowUp;
    enum class Attempt { done, failed, turnedAway };

    void scheduleTimer();
    void onTimer();
    void watchQueuedSettlements();
    void openRequestedTableLater();
    void openWaitingRequest(qint64 justOpened);
    void applyLivePatches();
    void applyLivePatch(qint64 tableId);
    QCoro::Task<void> loadNow(bool background, bool force);
    QCoro::Task<Attempt> fetchUnderLock(bool background, bool force, std::exception_ptr *failure);
    QCoro::Task<void> joinFollowUp(bool background, bool force);
    QCoro::Task<void> runFollowUp(std::shared_ptr<FollowUp> followUp);
    QCoro::Task<void> pause(std::chrono::milliseconds duration);
    QCoro::Task<void> pushTableOrder(const PosFloorTableView &table);
    // Floors from the plan, kept to the section.
    QList<PosFloorView> sectionFloors(const PosFloorPlanEntity &plan) const;

    PosChangeBatch m_batch;
    TablesOverviewInputs m_in;
    TablesOverviewOpeners m_openers;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> m_wait;
    PosActivityTracker *m_tracker;
    std::unique_ptr<PosPollTimer> m_timer;
    QPointer<QWidget> m_page;
    FloorPlanEditor *m_editor = nullptr;
    TablesOverviewActions *m_actions = nullptr;

    bool m_loading = true;
    bool m_busy = false;
    std::optional<Error> m_error;
    bool m_editing = false;
    bool m_menuRefreshing = false;

    QList<PosFloorView> m_floors;
    int m_floorIndex = 0;
    std::optional<int> m_selectedIndex;
    QString m_nameField;
    std::shared_ptr<FollowUp> m_followUp;
    // One opening at a time: an accept or a push started by a tap.
    bool m_opening = false;
    qint64 m_openingTableId = 0;
    // A table the host asked for while another was opening: opened when that one is closed.
    std::optional<qint64> m_waitingRequest;
    bool m_firstLoadDone = false;
    // The floors are a save's answer, without the live patches laid over them.
    bool m_floorsUnpatched = false;
};
