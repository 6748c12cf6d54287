#pragma once

#include "screens/pos_home_tab_body.h"
#include "screens/tables/tables_overview_openers.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosActivityTracker;
class PosPollTimer;

// What hosts and tests may replace.
struct TablesOverviewOptions
{
    // The screens opened from here that live elsewhere; placeholders when not given.
    std::optional<TablesOverviewOpeners> openers;
    // The 5-second reload timer (one-shot, restarted after each tick); a real one when none.
    std::function<std::unique_ptr<PosPollTimer>()> timerFactory;
    // The waits between fetches (350 and 700 ms); a real timer when none.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
    // Whether the terminal is idle; the process-wide tracker when none.
    PosActivityTracker *tracker = nullptr;
};
