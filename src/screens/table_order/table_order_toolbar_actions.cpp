/*
 * Decides, from one snapshot of facts, which order actions are shown and which can run. The rules
 * for the strip stand in control; controls collects its results for drawing and allowed reduces
 * them to a yes or no, so both follow the same conditions. The cart's buttons have rules of their
 * own: cartButtons chooses them by rights and kitchen flow, cartButtonEnabled looks at the order's
 * state, and disabledReason explains a blocked settle. Nothing is stored between calls, so a
 * changed fact takes effect when the caller asks again.
 */
#include "screens/table_order/table_order_toolbar_actions.h"

#include "widgets/pos_icons.h"

QString TableOrderToolbarControl::objectName() const
{
    return QStringLiteral("toolbar.") + TableOrderToolbarActions::name(action);
}

// These are fixed identifiers, not words for the cashier: settle gives the object name
// "toolbar.settle". The switch has no default, so a compiler can warn about an action without a
// case.
QString TableOrderToolbarActions::name(TableOrderToolbarAction action)
{
    switch (action) {
    case TableOrderToolbarAction::customerDisplay: return QStringLiteral("customerDisplay");
    case TableOrderToolbarAction::transfer: return QStringLiteral("transfer");
    case TableOrderToolbarAction::hospitality: return QStringLiteral("hospitality");
    case TableOrderToolbarAction::partialPrint: return QStringLiteral("partialPrint");
    case TableOrderToolbarAction::discount: return QStringLiteral("discount");
    case TableOrderToolbarAction::print: return QStringLiteral("print");
    case TableOrderToolbarAction::drawer: return QStringLiteral("drawer");
    case TableOrderToolbarAction::settle: return QStringLiteral("settle");
    case TableOrderToolbarAction::sendKitchen: return QStringLiteral("sendKitchen");
    case TableOrderToolbarAction::cancel: return QStringLiteral("cancel");
    case TableOrderToolbarAction::guestsMinus: return QStringLiteral("guestsMinus");
    case TableOrderToolbarAction::guestsPlus: return QStringLiteral("guestsPlus");
    }
    return {};
}

// Each case fills action, label key, icon, shown and enabled by position. That assignment resets
// the remaining flags to false, so primary, danger, kitchenAccent and active must be set after it.
TableOrderToolbarControl TableOrderToolbarActions::control(TableOrderToolbarAction action,
                                                           const TableOrderToolbarFacts &f)
{
    const PosPermissions &p = f.perms;
    // Shared by print and partialPrint. The owner passes without the explicit right; the other
    // rights in this method are asked through hasExplicit alone.
    const bool printAll = p.isOwner() || p.hasExplicit(QStringLiteral("pos.print.all"));
    const bool free = !f.busy;
    // Busy switches off every action. With lines present and kitchenBlocked true, transfer and
    // discount stay enabled, while print and settle are off.
    const bool withLines = free && f.hasLines;
    TableOrderToolbarControl c;
    c.action = action;
    switch (action) {
    case TableOrderToolbarAction::customerDisplay:
        c = {action, QStringLiteral("order.customerDisplay"), QStringLiteral("tv"), f.useMarketLabels, free};
        break;
    case TableOrderToolbarAction::transfer:
        c = {action, QStringLiteral("order.transfer"), PosIcons::swapHoriz,
             f.requiresKitchen && p.hasExplicit(QStringLiteral("pos.tables.transfer")), withLines};
        break;
    case TableOrderToolbarAction::hospitality:
        c = {action, QStringLiteral("order.hospitality"), QStringLiteral("card_giftcard"),
             p.hasExplicit(QStringLiteral("pos.tables.hospitality")), withLines};
        c.active = f.isHospitality;
        break;
    case TableOrderToolbarAction::partialPrint:
        c = {action, QStringLiteral("order.partial"), QStringLiteral("checklist"), f.requiresKitchen && printAll,
             withLines};
        c.active = f.partialPrintMode;
        break;
    case TableOrderToolbarAction::discount:
        c = {action, QStringLiteral("order.discount"), QStringLiteral("percent"),
             p.hasExplicit(QStringLiteral("pos.tables.discount")), withLines};
        break;
    case TableOrderToolbarAction::print:
        c = {action, QStringLiteral("order.print"), PosIcons::print, printAll, withLines && !f.kitchenBlocked};
        break;
    case TableOrderToolbarAction::drawer:
        c = {action, QStringLiteral("order.drawer"), QStringLiteral("point_of_sale"),
             p.hasExplicit(QStringLiteral("pos.tables.drawer")), free};
        break;
    case TableOrderToolbarAction::settle:
        c = {action, QStringLiteral("order.settle"), QStringLiteral("payments"),
             p.hasExplicit(QStringLiteral("pos.tables.settle")), withLines && !f.kitchenBlocked};
        c.primary = true;
        break;
    case TableOrderToolbarAction::sendKitchen:
        c = {action, QStringLiteral("order.sendKitchen"), QStringLiteral("restaurant"), f.requiresKitchen, free};
        c.kitchenAccent = true;
        break;
    case TableOrderToolbarAction::cancel:
        c = {action, QStringLiteral("common.cancel"), QStringLiteral("cancel"),
             p.hasExplicit(QStringLiteral("pos.tables.cancel")), free};
        c.danger = true;
        break;
    case TableOrderToolbarAction::guestsMinus:
        // The steps keep the count between 1 and 99: at 1 minus is off, at 98 plus still works, at
        // 99 it is off. Minus also needs an existing order; plus does not.
        c = {action, QStringLiteral("order.guests"), PosIcons::remove, f.requiresKitchen,
             free && f.hasOrder && f.guestCount > 1};
        break;
    case TableOrderToolbarAction::guestsPlus:
        c = {action, QStringLiteral("order.guests"), PosIcons::add, f.requiresKitchen, free && f.guestCount < 99};
        break;
    }
    return c;
}

// Controls that are not shown are in the list too, so the caller has to check shown.
QList<TableOrderToolbarControl> TableOrderToolbarActions::controls(const TableOrderToolbarFacts &facts)
{
    QList<TableOrderToolbarControl> out;
    for (auto action : {TableOrderToolbarAction::customerDisplay, TableOrderToolbarAction::transfer,
                        TableOrderToolbarAction::hospitality, TableOrderToolbarAction::partialPrint,
                        TableOrderToolbarAction::discount, TableOrderToolbarAction::print,
                        TableOrderToolbarAction::drawer, TableOrderToolbarAction::settle,
                        TableOrderToolbarAction::sendKitchen, TableOrderToolbarAction::cancel})
        out << control(action, facts);
    TableOrderToolbarControl guests = control(TableOrderToolbarAction::guestsPlus, facts);
    // The plus step lends its label and visibility, but not its limit: at 99 guests its enabled
    // would be false and would switch off the whole segment, minus included. The entry's action
    // stays guestsPlus, and so does its object name.
    guests.enabled = !facts.busy;
    guests.icon = PosIcons::people;
    out << guests;
    return out;
}

// Uses the single action's rule, so guestsPlus is refused at 99 guests although the entry from
// controls is still enabled.
bool TableOrderToolbarActions::allowed(TableOrderToolbarAction action, const TableOrderToolbarFacts &facts)
{
    const TableOrderToolbarControl c = control(action, facts);
    return c.shown && c.enabled;
}

// Looks at rights and the kitchen flow only; a button listed here may still be disabled by
// cartButtonEnabled.
QList<TableOrderToolbarAction> TableOrderToolbarActions::cartButtons(const TableOrderToolbarFacts &f)
{
    QList<TableOrderToolbarAction> out;
    if (f.perms.hasExplicit(QStringLiteral("pos.tables.cancel")))
        out << TableOrderToolbarAction::cancel;
    if (f.perms.hasExplicit(QStringLiteral("pos.tables.settle")))
        out << TableOrderToolbarAction::settle;
    if (f.perms.canPrintStationAll())
        out << TableOrderToolbarAction::print;
    if (f.requiresKitchen)
        out << TableOrderToolbarAction::sendKitchen;
    return out;
}

QString TableOrderToolbarActions::disabledReason(TableOrderToolbarAction action, const TableOrderToolbarFacts &f)
{
    // Only settle gives a reason, and none while work is under way.
    if (action != TableOrderToolbarAction::settle || f.busy || f.waiting || f.settling)
        return QString();
    // Missing lines are named before the kitchen, so an empty order is told to add items first.
    if (!f.hasLines)
        return QStringLiteral("order.addItemsBeforeSettle");
    if (f.kitchenBlocked)
        return QStringLiteral("order.dispatchBeforeSettle");
    return QString();
}

// Does not check rights, so it is meant for actions that cartButtons returned. With lines present,
// nothing blocked and a settlement running, settle is off while print stays on; cancel and
// sendKitchen depend on busy alone.
bool TableOrderToolbarActions::cartButtonEnabled(TableOrderToolbarAction action, const TableOrderToolbarFacts &f)
{
    if (f.busy)
        return false;
    const bool ready = f.hasLines && !f.kitchenBlocked;
    switch (action) {
    case TableOrderToolbarAction::settle: return !f.settling && ready;
    case TableOrderToolbarAction::print: return ready;
    default: return true;
    }
}
