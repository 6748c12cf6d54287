#pragma once

#include "screens/pos_shell_tab.h"

#include <memory>

// The shell's tab pages: the cashier, delivery and online-orders tabs.
namespace PosHomeTabs {
std::unique_ptr<PosShellTabPage> create(PosShellTab tab, PosShellTabInputs inputs);
}

// Installs the pages one screen opens in another screen's folder (sign-in, shell, settings and
// reports, the table-order screen, the invoice recall); the program does it once at start, and the screen tests that reach those pages.
void posInstallScreenOpeners();
