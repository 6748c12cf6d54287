#pragma once

#include <functional>

class PosAppOrderPoller;

// Plugs the real-time feed into the server facade's bootstrap: its events reach `poller` (an
// immediate poll, the web-table alert) and the print station through `wakePrintStation` (which
// must do nothing while the print-queue poller is not running). Called once by the program entry.
void posInstallRealtimeFeed(PosAppOrderPoller &poller, std::function<void()> wakePrintStation);
