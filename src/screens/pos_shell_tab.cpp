/*
 * Decides from the account's permissions which tabs it sees, and gives each tab its label key and
 * icon.
 */
#include "screens/pos_shell_tab.h"

#include "widgets/pos_icons.h"

QList<PosShellTab> PosShellTabs::build(const PosPermissions &permissions, bool marketMode)
{
    if (marketMode) {
        if (permissions.has(QStringLiteral("pos.tables")))
            return {PosShellTab::cashier};
        // The list can be empty, in both modes, so a caller must not take its first tab unchecked.
        return {};
    }
    QList<PosShellTab> tabs;
    if (permissions.canTables())
        tabs << PosShellTab::cashier << PosShellTab::delivery;
    if (permissions.has(QStringLiteral("pos.orders")))
        tabs << PosShellTab::appOrders;
    return tabs;
}

QString PosShellTabs::labelKey(PosShellTab tab)
{
    switch (tab) {
    case PosShellTab::cashier:
        return QStringLiteral("shell.cashier");
    case PosShellTab::delivery:
        return QStringLiteral("shell.delivery");
    case PosShellTab::appOrders:
        // Leaves the switch instead of using a default, so that the compiler can warn about a new
        // tab without a case while every path still returns a value.
        break;
    }
    return QStringLiteral("shell.appOrders");
}

QString PosShellTabs::glyph(PosShellTab tab)
{
    switch (tab) {
    case PosShellTab::cashier:
        return PosIcons::pointOfSale;
    case PosShellTab::delivery:
        return PosIcons::motorbike;
    case PosShellTab::appOrders:
        break;
    }
    return PosIcons::deliveryDining;
}
