#pragma once

#include "services/permissions/pos_permissions.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosAppOrderPoller;
class PosRepositories;
class QWidget;

// The shell's tabs, in display order.
enum class PosShellTab { cashier, delivery, appOrders };

namespace PosShellTabs {

// Market mode: the cashier tab alone, with "pos.tables". Otherwise cashier and delivery with the
// tables right, then online orders with "pos.orders".
QList<PosShellTab> build(const PosPermissions &permissions, bool marketMode = false);
// "shell.cashier", "shell.delivery", "shell.appOrders".
QString labelKey(PosShellTab tab);
// The icon-font glyph of the tab's destination.
QString glyph(PosShellTab tab);

} // namespace PosShellTabs

// What the shell hands a tab page. Cashier and delivery get a table to open and the callback that
// reports it consumed; online orders gets the two go-to-table actions.
struct PosShellTabInputs
{
    std::shared_ptr<const PosRepositories> repositories;
    QString restaurantName;
    PosPermissions permissions;
    std::function<void()> signOut;
    std::optional<qint64> tableToOpen;
    std::function<void()> onOpenTableConsumed;
    std::function<void(qint64 tableId)> goToCashierTable;
    std::function<void(qint64 tableId)> goToDeliveryTable;
    // The shell's store of online orders; null: the process-wide one.
    PosAppOrderPoller *orders = nullptr;
};

// A tab page as the shell drives it: it stays alive while another tab is in front (a hidden page
// pauses its own timers and refreshes once when shown again), and is told each new table to open.
class PosShellTabPage
{
public:
    virtual ~PosShellTabPage() = default;
    virtual QWidget *widget() = 0;
    // The cashier's or the delivery table to open (none once consumed); other tabs ignore it.
    virtual void setTableToOpen(std::optional<qint64> tableId) = 0;
};

// Builds the page of one tab.
using PosShellTabFactory = std::function<std::unique_ptr<PosShellTabPage>(PosShellTab tab, PosShellTabInputs inputs)>;
