/*
 * Answers the capability checks for the signed-in user and keeps that user in the secure store as
 * three entries: role, permission list and name. The named checks build on has, which applies the
 * implications, or on hasExplicit, which accepts only the owner role or the literal string.
 * saveFromActor writes the entries, load rebuilds a value from them and clear removes them. A
 * loaded object is a snapshot: a later save or clear does not change it, so callers have to load
 * again.
 */
#include "services/permissions/pos_permissions.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "platform/pos_secure_store.h"

namespace {

// Lets the storage coroutines take an optional store. A store passed in is held by reference
// across their suspensions, so it must outlive the awaited task.
PosSecureStore &storeOf(PosSecureStore *store)
{
    return store ? *store : PosSecureStore::instance();
}

const QString kTables = QStringLiteral("pos.tables");
const QString kOrders = QStringLiteral("pos.orders");
const QString kOrdersManage = QStringLiteral("orders.manage");

} // namespace

// Compared as whole strings in has, with no prefix rule: a new narrow table permission implies
// "pos.tables" only once it is listed here.
const QStringList PosPermissions::tablePermissions = {
    QStringLiteral("pos.tables.void"),     QStringLiteral("pos.tables.cancel"),
    QStringLiteral("pos.tables.reopen"),   QStringLiteral("pos.tables.settle"),
    QStringLiteral("pos.tables.discount"), QStringLiteral("pos.tables.hospitality"),
    QStringLiteral("pos.tables.transfer"), QStringLiteral("pos.tables.drawer"),
};

PosPermissions::PosPermissions(QStringList permissions, QString role, QString displayName)
    : m_role(std::move(role))
    , m_permissions(std::move(permissions))
    , m_displayName(std::move(displayName))
{
}

// With only "pos.tables.void" held, has("pos.tables") is true through the list, while
// hasExplicit("pos.tables") stays false.
bool PosPermissions::has(const QString &permission) const
{
    if (hasExplicit(permission))
        return true;
    if (permission == kTables) {
        for (const QString &p : m_permissions)
            if (tablePermissions.contains(p))
                return true;
    }
    return m_permissions.contains(kOrdersManage) && (permission == kTables || permission == kOrders);
}

bool PosPermissions::hasExplicit(const QString &permission) const
{
    return isOwner() || m_permissions.contains(permission);
}

bool PosPermissions::canTables() const { return has(kTables); }
bool PosPermissions::canAppOrders() const { return has(kOrders); }
// Wider than canSettings: someone with only "orders.manage" gets the menu through has, yet
// canSettings stays false for them.
bool PosPermissions::canOpenSettingsMenu() const { return hasExplicit(QStringLiteral("pos.settings")) || has(kOrders); }
bool PosPermissions::canSettings() const { return hasExplicit(QStringLiteral("pos.settings")); }
bool PosPermissions::canReports() const { return hasExplicit(QStringLiteral("pos.reports")); }
bool PosPermissions::canReportsOrSettings() const { return canReports() || canSettings(); }
bool PosPermissions::canFloorPlan() const { return hasExplicit(QStringLiteral("pos.floor_plan")); }
bool PosPermissions::canCancelTable() const { return hasExplicit(QStringLiteral("pos.tables.cancel")); }
bool PosPermissions::canSettle() const { return hasExplicit(QStringLiteral("pos.tables.settle")); }
bool PosPermissions::canOpenDrawer() const { return hasExplicit(QStringLiteral("pos.tables.drawer")); }
bool PosPermissions::canDiscount() const { return hasExplicit(QStringLiteral("pos.tables.discount")); }
bool PosPermissions::canHospitality() const { return hasExplicit(QStringLiteral("pos.tables.hospitality")); }
bool PosPermissions::canTransfer() const { return hasExplicit(QStringLiteral("pos.tables.transfer")); }
bool PosPermissions::canReopen() const { return hasExplicit(QStringLiteral("pos.tables.reopen")); }
bool PosPermissions::canVoidLines() const { return hasExplicit(QStringLiteral("pos.tables.void")); }

bool PosPermissions::canVoidLine(bool sentToKitchen) const
{
    return isOwner() || !sentToKitchen || canVoidLines();
}

bool PosPermissions::canPrintStationAll() const
{
    return isOwner() || hasExplicit(QStringLiteral("pos.print.all"));
}

// The rule runs one way: "pos.print.all" covers the kitchen station, while "pos.print.kitchen"
// alone does not pass canPrintStationAll.
bool PosPermissions::canPrintStationKitchen() const
{
    return isOwner() || hasExplicit(QStringLiteral("pos.print.kitchen")) || hasExplicit(QStringLiteral("pos.print.all"));
}

QCoro::Task<PosPermissions> PosPermissions::load(PosSecureStore *store)
{
    PosSecureStore &secure = storeOf(store);
    const QString role = (co_await secure.read(roleKey)).value_or(defaultRole);
    // An empty stored text counts as no list, but a stored "[]" is a list: it gives no permissions
    // and the name is still read.
    const std::optional<QString> stored = co_await secure.read(permissionsKey);
    // Without a stored list the stored name is not trusted either: it may be a left-over.
    if (!stored || stored->isEmpty())
        co_return PosPermissions({}, role);

    QStringList permissions;
    const Json list = PosJson::decode(*stored);
    // Text that does not decode to an array leaves the list empty. An element without a text form
    // is skipped, so one odd entry does not cost the user the others.
    if (list.is_array()) {
        for (const Json &element : list)
            if (std::optional<QString> text = PosJson::textOf(element))
                permissions.append(*text);
    }
    const QString name = (co_await secure.read(actorNameKey)).value_or(QString());
    co_return PosPermissions(permissions, role, name);
}

QCoro::Task<void> PosPermissions::saveFromActor(std::optional<Json> actor, PosSecureStore *store)
{
    if (!actor || !actor->is_object()) {
        co_await clear(store);
        co_return;
    }
    PosSecureStore &secure = storeOf(store);
    const PosJsonReader read = PosJsonReader::tolerant(*actor);
    co_await secure.write(roleKey, read.text("role", defaultRole));

    // A missing or blank name removes the old entry, so that the previous user's name does not
    // stay with the new role.
    const QString name = read.text("name", QString()).trimmed();
    if (name.isEmpty())
        co_await secure.remove(actorNameKey);
    else
        co_await secure.write(actorNameKey, name);

    // The list is kept as JSON text, the form load decodes. Without a list the entry is removed,
    // and load then returns neither permissions nor name, even if the name was written just above.
    if (const Json *permissions = read.array("permissions"))
        co_await secure.write(permissionsKey, QString::fromStdString(permissions->dump()));
    else
        co_await secure.remove(permissionsKey);
}

QCoro::Task<void> PosPermissions::clear(PosSecureStore *store)
{
    PosSecureStore &secure = storeOf(store);
    // The list goes first: from then on load returns no permissions and no name, even when a later
    // removal fails.
    co_await secure.remove(permissionsKey);
    co_await secure.remove(roleKey);
    co_await secure.remove(actorNameKey);
}
