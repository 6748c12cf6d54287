#pragma once

#include "screens/pos_home_tab_body.h"
#include "screens/pos_shell_tab.h"
#include "screens/tables/tables_overview_inputs.h"

#include <memory>

// The shell's tab pages: the cashier, delivery and online-orders tabs.
namespace PosHomeTabs {
std::unique_ptr<PosShellTabPage> create(PosShellTab tab, PosShellTabInputs inputs);
// Builds the tables overview a cashier or delivery tab hosts, with `options` (a test's timers,
// activity and openers). Without openers, those the program installed: the table-order screen
// pushed above the tab with the terminal's drawer and printers, and the invoice number asked for a
// recall.
PosHomeTabBodyFactory tablesOverview(TablesOverviewOptions options = {});
}

// Installs the pages one screen opens in another screen's folder (sign-in, shell, settings and
// reports, the table-order screen, the invoice recall, the cashier and delivery tabs' overview); the
// program does it once at start, and the screen tests that reach those pages.
void posInstallScreenOpeners();
