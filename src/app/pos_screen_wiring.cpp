/*
 * Binds concrete page classes to the function objects through which screens open one another. One
 * factory makes a shell tab's page, another makes the tables overview hosted inside a tab, and the
 * installer hands PosScreenOpeners its set of openers. It has to run before a page first opens
 * another through that set.
 */
#include "app/pos_screen_wiring.h"

#include "devices/pos_table_flow_devices.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/pos_home_screen.h"
#include "screens/cashier/cashier_screen.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/settings/pos_settings_reports_screen.h"
#include "screens/shell/pos_shell_screen.h"
#include "screens/shell/pos_shell_tab_placeholder.h"
#include "screens/sign_in/login_screen.h"
#include "screens/table_order/pos_recall_invoice_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/tables/tables_overview_screen.h"

PosHomeTabBodyFactory PosHomeTabs::tablesOverview(TablesOverviewOptions options)
{
    // Openers given by the caller are kept untouched. Otherwise the set starts as placeholders and
    // two of them are replaced here.
    if (!options.openers) {
        TablesOverviewOpeners openers = TablesOverviewOpeners::placeholders();
        openers.tableOrder = &PosScreenOpeners::tableOrder;
        openers.recallInvoice = &PosScreenOpeners::recallInvoice;
        options.openers = std::move(openers);
    }
    // The factory owns the options and passes them on without moving them out, so it can build
    // more than one screen.
    return [options = std::move(options)](TablesOverviewInputs inputs, QWidget *parent) -> PosHomeTabBody * {
        return new TablesOverviewScreen(std::move(inputs), parent, options);
    };
}

std::unique_ptr<PosShellTabPage> PosHomeTabs::create(PosShellTab tab, PosShellTabInputs inputs)
{
    switch (tab) {
    case PosShellTab::cashier:
        return std::make_unique<CashierScreen>(std::move(inputs));
    case PosShellTab::delivery:
        return std::make_unique<DeliveryScreen>(std::move(inputs));
    case PosShellTab::appOrders:
        return std::make_unique<PosHomeScreen>(std::move(inputs));
    }
    // A tab without a case of its own ends here.
    return PosShellTabPlaceholder::create(tab, std::move(inputs));
}

void posInstallScreenOpeners()
{
    PosScreenOpeners::Openers openers;
    openers.signIn = [] { return new LoginScreen(PosLocaleController::instance()); };
    openers.shell = [](std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                       PosPermissions permissions) {
        return new PosShellScreen(std::move(repositories), std::move(restaurantName), std::move(permissions));
    };
    openers.settingsReports = [](std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                                 QWidget *parent) {
        return new PosSettingsReportsScreen(std::move(repositories), std::move(permissions), parent);
    };
    // A coroutine without captures: its parameters live in the coroutine's frame, while captures
    // would stay in the lambda object and might be gone after a suspension.
    openers.tableOrder = [](QWidget *from, TableOrderScreenArgs args) -> QCoro::Task<void> {
        TableOrderScreen::Options options;
        options.flow.services = std::make_shared<PosTableFlowDevices>();
        co_await PosPageRoute::push(from, new TableOrderScreen(std::move(args), std::move(options)));
    };
    openers.recallInvoice = [](QWidget *from) { return PosRecallInvoiceDialog::show(from); };
    // Holds addresses of PosScreenOpeners functions, not the lambdas above, so it can be built
    // before the set is installed.
    openers.homeTabBody = PosHomeTabs::tablesOverview();
    PosScreenOpeners::install(std::move(openers));
}
