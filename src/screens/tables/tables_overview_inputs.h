#pragma once

#include "screens/tables/tables_overview_openers.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosActivityTracker;
class PosPollTimer;
class PosRepositories;

// What the host gives the tables overview.
struct TablesOverviewInputs
{
    std::shared_ptr<const PosRepositories> repositories;
    std::function<void()> onLogout;
    QString restaurantName;
    PosPermissions permissions;
    QString section = QStringLiteral("dine_in");
    QString titleKey = QStringLiteral("tables.title");
    std::optional<qint64> openTableId;
    std::function<void()> onOpenTableConsumed;
    bool marketCounter = false;
    std::function<void()> onOpenRegisterSetup;
};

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
