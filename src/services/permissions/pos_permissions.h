#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class PosSecureStore;

// The signed-in user's role, permission strings and name, and every capability check the screens
// ask. The owner passes every check; anyone else only through their permission strings, where a
// few broad rights are implied by narrower ones. Kept in the secure store between runs.
class PosPermissions
{
public:
    static inline const QString roleKey = QStringLiteral("velmora_pos_role");
    static inline const QString permissionsKey = QStringLiteral("velmora_pos_permissions");
    static inline const QString actorNameKey = QStringLiteral("velmora_pos_actor_name");

    static inline const QString ownerRole = QStringLiteral("owner");
    static inline const QString defaultRole = QStringLiteral("employee");

    // Any of these implies "pos.tables".
    static const QStringList tablePermissions;

    // The user before anyone is known: an employee without permissions.
    PosPermissions() = default;
    PosPermissions(QStringList permissions, QString role, QString displayName = QString());

    const QString &role() const { return m_role; }
    const QStringList &permissions() const { return m_permissions; }
    const QString &displayName() const { return m_displayName; }
    // The role is exactly "owner" ("Owner" is not).
    bool isOwner() const { return m_role == ownerRole; }

    // With the implications: any table permission gives "pos.tables"; "orders.manage" gives
    // "pos.tables" and "pos.orders".
    bool has(const QString &permission) const;
    // Held as such, without implications.
    bool hasExplicit(const QString &permission) const;

    bool canTables() const;
    bool canAppOrders() const;
    bool canOpenSettingsMenu() const;
    bool canSettings() const;
    bool canReports() const;
    bool canReportsOrSettings() const;
    bool canFloorPlan() const;
    bool canCancelTable() const;
    bool canSettle() const;
    bool canOpenDrawer() const;
    bool canDiscount() const;
    bool canHospitality() const;
    bool canTransfer() const;
    bool canReopen() const;
    bool canVoidLines() const;
    // A line not yet sent to the kitchen may be voided by anyone.
    bool canVoidLine(bool sentToKitchen) const;
    bool canPrintStationAll() const;
    bool canPrintStationKitchen() const;

    bool operator==(const PosPermissions &) const = default;

    // Without a store given, the process-wide secure store is used. Failures of the store itself
    // propagate; a stored list that cannot be read counts as no permissions.
    static QCoro::Task<PosPermissions> load(PosSecureStore *store = nullptr);
    // Stores the actor of a login or bootstrap answer; none (or anything but an object) clears.
    static QCoro::Task<void> saveFromActor(std::optional<Json> actor, PosSecureStore *store = nullptr);
    static QCoro::Task<void> clear(PosSecureStore *store = nullptr);

private:
    QString m_role = defaultRole;
    QStringList m_permissions;
    QString m_displayName;
};
