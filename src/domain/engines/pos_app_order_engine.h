#pragma once

#include "core/json.h"
#include "domain/commands/app_order_commands.h"
#include "domain/commands/settings_commands.h"

#include <QString>

#include <optional>

// The validator of the online (app) orders, the reopening of a settled order, the debt accounts
// and the floor plan to be saved. Stateless and synchronous; the first failing check is raised as
// a PosDomainException.
class PosAppOrderEngine
{
public:
    // A since id below 0 becomes 0, a known count below 0 becomes −1; the signature is trimmed.
    static PollAppOrdersCommand preparePollAppOrders(const QString &kitchenSig, qint64 knownCount, qint64 sinceId);
    static AcceptOrderCommand prepareAcceptOrder(qint64 orderId);
    // No reason rejects without one; a reason given blank is refused.
    static RejectOrderCommand prepareRejectOrder(qint64 orderId, const std::optional<QString> &reason);
    static ReopenPosOrderCommand prepareReopenPosOrder(qint64 orderId);
    // Blank dates are left out; the status must be one the history knows. The limit is always 200.
    static AppOrdersHistoryQuery prepareAppOrdersHistoryQuery(const QString &from, const QString &status,
                                                              const QString &to);
    static CreateDebtAccountCommand prepareCreateDebtAccount(const QString &name, const std::optional<QString> &notes,
                                                             const QString &type);
    // A field that is none stays unchanged; given notes are sent trimmed, blank ones as empty (which
    // clears them).
    static UpdateDebtAccountCommand prepareUpdateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                             const std::optional<QString> &name,
                                                             const std::optional<QString> &notes,
                                                             const std::optional<QString> &type);
    // At least one floor, and no two tables of one floor with the same label ignoring case.
    static SaveFloorPlanCommand prepareSaveFloorPlan(const Json &floors);
};
