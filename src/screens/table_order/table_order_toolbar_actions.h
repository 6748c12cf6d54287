#pragma once

#include "services/permissions/pos_permissions.h"

#include <QList>
#include <QString>

// The order actions of the table-order toolbar, in the order they stand in the action strip. The
// guest count's two steps are separate actions: each has its own condition.
enum class TableOrderToolbarAction {
    customerDisplay,
    transfer,
    hospitality,
    partialPrint,
    discount,
    print,
    drawer,
    settle,
    sendKitchen,
    cancel,
    guestsMinus,
    guestsPlus,
};

// What the toolbar's conditions read of the screen at one moment.
struct TableOrderToolbarFacts
{
    PosPermissions perms;
    bool busy = false;
    // Something waits for the server or the order's writes with no dialog open: the ring turns,
    // every control stays as it is.
    bool waiting = false;
    bool hasLines = false;
    bool hasOrder = false;
    // The kitchen flow is on and a line awaits dispatch.
    bool kitchenBlocked = false;
    bool requiresKitchen = true;
    bool useMarketLabels = false;
    bool isHospitality = false;
    bool partialPrintMode = false;
    int guestCount = 1;
    // A settlement runs (read by the cart's buttons only).
    bool settling = false;
};

// One control of the action strip as the facts make it.
struct TableOrderToolbarControl
{
    TableOrderToolbarAction action = TableOrderToolbarAction::drawer;
    QString labelKey;
    QString icon;
    bool shown = false;
    bool enabled = false;
    bool primary = false;
    bool danger = false;
    bool kitchenAccent = false;
    bool active = false;

    // "toolbar.<action>", the name tests find the control by.
    QString objectName() const;
};

// Which controls a cashier sees and may use: a control the actor may not use is not shown, one the
// order's state forbids is shown disabled. Every action is checked against this again when it
// starts, not only by what the toolbar shows.
class TableOrderToolbarActions
{
public:
    TableOrderToolbarActions() = delete;

    // The eleven controls in strip order, guests as one (shown and enabled as the segment).
    static QList<TableOrderToolbarControl> controls(const TableOrderToolbarFacts &facts);
    static TableOrderToolbarControl control(TableOrderToolbarAction action, const TableOrderToolbarFacts &facts);
    // Shown and enabled now.
    static bool allowed(TableOrderToolbarAction action, const TableOrderToolbarFacts &facts);
    static QString name(TableOrderToolbarAction action);

    // The cart footer's buttons this actor may use, in their order: cancel and settle by their
    // explicit rights, print for who may print every receipt, send when the kitchen flow is on.
    static QList<TableOrderToolbarAction> cartButtons(const TableOrderToolbarFacts &facts);
    // Nothing while busy; settle and print need lines none of which awaits the kitchen, settle also
    // no settlement running.
    static bool cartButtonEnabled(TableOrderToolbarAction action, const TableOrderToolbarFacts &facts);
    // Why the control cannot run now, as the key of the words the cashier reads on tapping it;
    // empty when it has nothing to say (it runs, work is under way and the ring shows, or the
    // control gives no reason).
    static QString disabledReason(TableOrderToolbarAction action, const TableOrderToolbarFacts &facts);
};
