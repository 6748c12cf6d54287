#pragma once

#include "screens/pos_home_tab_body.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosRepositories;
class QWidget;

// What the table-order screen is built with, given by whoever opens the table; never changed.
struct TableOrderScreenArgs
{
    std::shared_ptr<const PosRepositories> repositories;
    qint64 tableId = 0;
    // The table's raw label.
    QString tableLabel;
    PosPermissions permissions;
    // False for tables of the "delivery" section.
    bool taxesByDefault = true;
    // The register sells at its counter: no kitchen flow, counter wording.
    bool marketCounter = false;
};

// The pages a screen opens that live in another screen's folder, so that no screen includes
// another's header. The program installs them once at start; a test installs them for the screens
// it reaches. A page whose opener is not installed is none, logged.
namespace PosScreenOpeners {

struct Openers
{
    // The sign-in page, after a sign-out or when the print agent hands the window back.
    std::function<QWidget *()> signIn;
    // The signed-in shell.
    std::function<QWidget *(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                            PosPermissions permissions)>
        shell;
    // The settings and reports screen, as a page of its own or inside `parent`.
    std::function<QWidget *(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                            QWidget *parent)>
        settingsReports;
    // The table-order screen, pushed above `from` with the terminal's devices; ends when it closes.
    std::function<QCoro::Task<void>(QWidget *from, TableOrderScreenArgs args)> tableOrder;
    // The invoice-recall dialog: an invoice number of at least 1, or none when cancelled.
    std::function<QCoro::Task<std::optional<qint64>>(QWidget *from)> recallInvoice;
    // The tables overview a cashier or delivery tab hosts as its body, inside `parent`.
    PosHomeTabBodyFactory homeTabBody;
};

void install(Openers openers);

QWidget *signIn();
QWidget *shell(std::shared_ptr<const PosRepositories> repositories, QString restaurantName, PosPermissions permissions);
QWidget *settingsReports(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                         QWidget *parent = nullptr);
QCoro::Task<void> tableOrder(QWidget *from, TableOrderScreenArgs args);
QCoro::Task<std::optional<qint64>> recallInvoice(QWidget *from);
PosHomeTabBody *homeTabBody(TablesOverviewInputs inputs, QWidget *parent);

} // namespace PosScreenOpeners
