#pragma once

#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/view_models/pos_order_line_view.h"
#include "screens/pos_screen_openers.h"
#include "screens/table_order/table_order_menu_state.h"
#include "screens/table_order/table_order_table_note.h"
#include "screens/table_order/table_order_toolbar_actions.h"
#include "util/pos_change_batch.h"

#include <QCoroTask>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class PosFloorPlanEntity;
class PosOrderStateModel;
class TableOrderFlowBundle;
struct MenuAddLine;

// The table-order screen's state and the work that changes it: the start's load and the periodic
// refresh (a later answer wins), the loaded menu with the browser's state (held in its own part),
// the busy, settling and dispatching flags, the table note, and the order operations handed to
// the table's flow. Each setter and operation marks the parts it changed, only on a change and
// only while the page lives; the parts marked in one turn of the event loop are announced once,
// queued, through changed(), from which the regions take their state.
class TableOrderScreenController : public QObject
{
    Q_OBJECT

public:
    // What an announcement says changed.
    enum class Part {
        busy = 1 << 0,
        lineBusy = 1 << 1,
        settling = 1 << 2,
        // The cart's marks, figures or currency, read again from the flow.
        cart = 1 << 3,
        // Whatever depends on the order's presence (the toolbar's actions, the footer's buttons).
        orderPresence = 1 << 4,
        // The order model's lines or figures.
        order = 1 << 5,
        // The menu browser's menu, open category or search.
        menu = 1 << 6,
        // The interface language.
        language = 1 << 7,
    };
    Q_DECLARE_FLAGS(Parts, Part)
    Q_FLAG(Parts)

    TableOrderScreenController(TableOrderScreenArgs inputs, QObject *parent = nullptr);

    // The table's flow, from the screen's start on.
    void attach(std::shared_ptr<TableOrderFlowBundle> flow);
    const std::shared_ptr<TableOrderFlowBundle> &flow() const { return m_flow; }
    // The page ended: nothing is announced or applied any more.
    void detach() { m_active = false; }
    bool active() const { return m_active; }

    const TableOrderScreenArgs &inputs() const { return m_inputs; }
    const PosPermissions &perms() const { return m_inputs.permissions; }
    QString tableKey() const { return QString::number(m_inputs.tableId); }

    // Derived values, read fresh at each use.
    PosOrderStateModel &orderState() const;
    std::optional<PosTableOrderEntity> orderEntity() const;
    std::optional<qint64> orderId() const;
    bool orderHasLines() const;
    int guestCount() const;
    bool isHospitality() const;
    bool partialPrintMode() const;
    bool kitchenBlocksActions() const;
    bool useMarketLabels() const;
    QString tableDisplayText() const;
    TableOrderToolbarFacts toolbarFacts() const;
    // The action's control would be shown to this actor now (its right and the screen's mode).
    bool actionPermitted(TableOrderToolbarAction action) const;
    std::optional<PosOrderLineView> lineById(qint64 lineId) const;
    // A line's name as the screen shows it: its item's name in the menu on screen, so in the
    // interface language, else the name the order holds (the language it was added in).
    QString lineName(const PosOrderLineView &line) const;
    // The order figures the cart footer and the settlement read.
    double total() const;
    double subtotal() const;
    double discount() const;
    bool taxesApply() const;

    bool busy() const { return m_busy; }
    bool waiting() const { return m_waiting; }
    bool lineBusy() const { return m_lineBusy; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &loadError() const { return m_loadError; }
    bool settling() const { return m_settling; }
    // A kitchen dispatch is on its way: its lines show as sent.
    bool dispatching() const { return m_dispatching; }
    // Parts marked and not announced yet.
    Parts pendingParts() const { return m_pendingParts; }
    // From the tap that started the action to its end: a second tap on it is ignored.
    bool actionUnderWay(TableOrderToolbarAction action) const { return m_actionsUnderWay.contains(action); }
    void setActionUnderWay(TableOrderToolbarAction action, bool underWay);

    void setBusy(bool busy);
    void setWaiting(bool waiting);
    void setLineBusy(bool lineBusy);
    void setLoading(bool loading);
    void setLoadError(std::exception_ptr error);
    void setSettling(bool settling);

    // The loaded menu, what it turns on, and the menu browser's state.
    const TableOrderMenuState &menu() const { return m_menu; }
    // Written again from the menu's currency after a language change; the cards follow.
    void localizeCurrencyUnit();
    // Opening a category or going back to the grid empties the search.
    void setOpenCategory(std::optional<qint64> categoryId);
    void setMenuQuery(const QString &query);

    // The table note: the field's text, and its saving.
    TableOrderTableNote *tableNote() const { return m_tableNote; }
    // The cart's background sending reports its failures through backgroundSendFailed; again
    // after each replacement of the flow's handlers.
    void watchCartErrors();

    // The start's load; `background` keeps the page as it is (no loading face). Failures go to
    // loadError only.
    QCoro::Task<void> load(bool background);
    // Fetches the table's order and applies it unless a rule says otherwise; never fails.
    QCoro::Task<void> refresh();
    // A change of this table that the server refused for good: the server's order is applied as
    // it is, without the optimistic lines and marks kept on screen by a refresh; never fails.
    QCoro::Task<void> readBack();

    // Order operations: each hands the change to the table's flow and announces it when the flow
    // took it; a failure is thrown to the caller unannounced.
    void addLine(const MenuAddLine &line, std::optional<qint64> orderId);
    QCoro::Task<void> updateLine(qint64 lineId, std::optional<double> qty, std::optional<QString> note = std::nullopt);
    QCoro::Task<std::optional<PosTableOrderEntity>> voidLine(qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<void> toggleLineHospitality(qint64 lineId, bool free);
    void togglePrintLine(qint64 lineId, bool selected);
    void togglePartialPrintMode();
    QCoro::Task<void> toggleHospitality(bool isHospitality);
    QCoro::Task<void> setGuestCount(int count);
    QCoro::Task<void> applyDiscount(std::optional<QString> type, PosTableOrderEntity entity, double value);
    QCoro::Task<CartFlowHandler::TransferResult> transferLines(QString defaultName, PosFloorPlanEntity plan,
                                                               std::function<QString(const QString &)> formatter,
                                                               std::optional<QList<qint64>> onlyLineIds, QString target);
    // The dispatch's lines show as sent at once; its end shows the marks as sent, or the order as
    // the flow restored it.
    int beginKitchenDispatch();
    QCoro::Task<OrderFlowHandler::KitchenDispatchResult> completeKitchenDispatch();

    // The cart, or whatever depends on the order's presence, is shown again from the current state.
    void notifyCartUi() { mark(Part::cart); }
    void notifyOrderPresence() { mark(Part::orderPresence); }

signals:
    // The parts marked since the last announcement; once per turn at most, never inside a setter.
    void changed(TableOrderScreenController::Parts parts);
    void busyChanged(bool busy);
    void lineBusyChanged(bool lineBusy);
    void loadingChanged(bool loading);
    void loadErrorChanged();
    void settlingChanged(bool settling);
    // A load applied the menu; `pageFlagsChanged`: scanning, weights or the kitchen rule changed.
    void menuLoaded(bool pageFlagsChanged);
    // A batch of additions sent in the background was refused; the text says why.
    void backgroundSendFailed(const QString &text);
    // After each load ended.
    void loadEnded();
    // After every refresh that applied a fetched order.
    void refreshApplied();
    // After each refresh ended, applied or not.
    void refreshEnded();

private:
    void mark(Parts parts);
    void orderChanged();
    void announce();

    const TableOrderScreenArgs m_inputs;
    std::shared_ptr<TableOrderFlowBundle> m_flow;
    bool m_active = true;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_lineBusy = false;
    bool m_loading = true;
    std::exception_ptr m_loadError;
    bool m_settling = false;
    bool m_dispatching = false;
    QList<TableOrderToolbarAction> m_actionsUnderWay;
    Parts m_pendingParts;
    TableOrderMenuState m_menu;
    TableOrderTableNote *m_tableNote;
    // Loads and refreshes: an answer applies only when no later one has started.
    quint64 m_loadGeneration = 0;
    quint64 m_foregroundLoad = 0;
    quint64 m_refreshGeneration = 0;
    // A change of the table was refused for good: the next refresh applies the server's order
    // as it is.
    bool m_readBackDue = false;
    QMetaObject::Connection m_orderSubscription;
    PosChangeBatch m_batch;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TableOrderScreenController::Parts)
