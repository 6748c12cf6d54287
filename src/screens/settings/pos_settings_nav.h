#pragma once

#include "services/permissions/pos_permissions.h"

#include <QList>
#include <QString>

#include <optional>

// The sections of the settings and reports screen, in the order of its compact chip bar.
enum class PosSettingsNav {
    reports,
    debts,
    orderHistory,
    stationSales,
    kitchenVoids,
    debtAccounts,
    itemNotes,
    receiptLayout,
    shiftTax,
    printStations,
    categories,
};

// Which sections a user sees, how they are grouped and named, and where the page starts.
namespace PosSettingsNavRules {

// Every section in enum order.
QList<PosSettingsNav> all();
QString labelKey(PosSettingsNav nav);
QString subtitleKey(PosSettingsNav nav);
QString icon(PosSettingsNav nav);
// Looked up with the market variant while the restaurant runs in market mode.
bool hasMarketWording(PosSettingsNav nav, bool subtitle);
// The four report sections with the period filter.
bool isReportSection(PosSettingsNav nav);

// Reports, debts, station sales and kitchen voids need "pos.reports" as such; the order history
// "pos.orders" with its implications; every other section "pos.settings" as such. Item-note
// presets are never offered in market mode.
bool allowed(PosSettingsNav nav, const PosPermissions &perms, bool marketPos);

// The sidebar's two groups and the compact bar's chips, allowed sections only.
QList<PosSettingsNav> reportsGroup(const PosPermissions &perms, bool marketPos);
QList<PosSettingsNav> configGroup(const PosPermissions &perms, bool marketPos);
QList<PosSettingsNav> chips(const PosPermissions &perms, bool marketPos);

// Where the page opens: reports, else the order history, else shift and taxes, each only when
// allowed; then the first allowed section; none when nothing is allowed (an empty page).
std::optional<PosSettingsNav> startSection(const PosPermissions &perms, bool marketPos);

// Where the item-note presets give way when market mode turns on: the receipt layout with the
// settings right, else the reports with the reports right, else the order history.
PosSettingsNav marketCorrection(const PosPermissions &perms);

} // namespace PosSettingsNavRules
