/*
 * Decides from the user's permissions and the market flag which settings sections are offered, in
 * what order, and which one opens first. A table indexed by the enum supplies the text keys, and
 * two lists give the sidebar its order. Both sidebar groups and the chip bar pass their order
 * through one filter, which asks `allowed` about each section, so the right for a section is
 * decided in one place. The functions keep no state; the same permissions and flag give the same
 * answer.
 */
#include "screens/settings/pos_settings_nav.h"

#include "widgets/pos_icons.h"

namespace {

const QString settingsNavReportsRight = QStringLiteral("pos.reports");
const QString settingsNavOrdersRight = QStringLiteral("pos.orders");
const QString settingsNavSettingsRight = QStringLiteral("pos.settings");

struct SettingsNavRow
{
    PosSettingsNav nav;
    const char *label;
    const char *subtitle;
    bool reportsGroup;
};

// The rows must stand in enum order, since lookups use the enum value as the index. A section
// inserted in the enum but not at the same place here would give the later ones their neighbour's
// texts.
constexpr SettingsNavRow settingsNavRows[] = {
    {PosSettingsNav::reports, "settings.reports", "settings.reportsSubtitle", true},
    {PosSettingsNav::debts, "settings.debts", "settings.debtsSubtitle", true},
    {PosSettingsNav::orderHistory, "settings.orderHistory", "settings.orderHistoryHint", true},
    {PosSettingsNav::stationSales, "settings.stationSales", "settings.stationSalesSubtitle", true},
    {PosSettingsNav::kitchenVoids, "settings.kitchenVoids", "settings.kitchenVoidsSubtitle", true},
    {PosSettingsNav::debtAccounts, "settings.debtAccounts", "settings.debtAccountsSubtitle", false},
    {PosSettingsNav::itemNotes, "settings.itemNotes", "settings.itemNotesSubtitle", true},
    {PosSettingsNav::receiptLayout, "settings.receiptLayout", "settings.receiptLayoutSubtitle", true},
    {PosSettingsNav::shiftTax, "settings.shiftTax", "settings.shiftTaxSubtitle", false},
    {PosSettingsNav::printStations, "settings.printStations", "settings.printStationsSubtitle", false},
    {PosSettingsNav::categories, "settings.categories", "settings.categoriesPickSubtitle", false},
};

// There is no range check: `nav` must be a declared enumerator with a row in the table.
const SettingsNavRow &settingsNavRow(PosSettingsNav nav)
{
    return settingsNavRows[int(nav)];
}

// The sidebar's order within each group.
const QList<PosSettingsNav> settingsNavReportsOrder = {
    PosSettingsNav::reports,      PosSettingsNav::debts,         PosSettingsNav::orderHistory, PosSettingsNav::itemNotes,
    PosSettingsNav::receiptLayout, PosSettingsNav::stationSales, PosSettingsNav::kitchenVoids};
// Together with the list above this must name each section once. One left out of both would still
// get a chip, because the chips come from the table, but no sidebar tile.
const QList<PosSettingsNav> settingsNavConfigOrder = {PosSettingsNav::debtAccounts, PosSettingsNav::shiftTax,
                                                      PosSettingsNav::printStations, PosSettingsNav::categories};

// Keeps the order of the list it is given, and returns an empty list when nothing is allowed.
QList<PosSettingsNav> settingsNavFilter(const QList<PosSettingsNav> &order, const PosPermissions &perms, bool market)
{
    QList<PosSettingsNav> out;
    for (PosSettingsNav nav : order)
        if (PosSettingsNavRules::allowed(nav, perms, market))
            out.append(nav);
    return out;
}

} // namespace

QList<PosSettingsNav> PosSettingsNavRules::all()
{
    QList<PosSettingsNav> out;
    for (const SettingsNavRow &row : settingsNavRows)
        out.append(row.nav);
    return out;
}

QString PosSettingsNavRules::labelKey(PosSettingsNav nav)
{
    return QString::fromLatin1(settingsNavRow(nav).label);
}

QString PosSettingsNavRules::subtitleKey(PosSettingsNav nav)
{
    return QString::fromLatin1(settingsNavRow(nav).subtitle);
}

// The switch has no default case, so a compiler with switch warnings on can point out a section
// added without an icon. The return after it serves values outside the enum.
QString PosSettingsNavRules::icon(PosSettingsNav nav)
{
    switch (nav) {
    case PosSettingsNav::reports:
        return PosIcons::insights;
    case PosSettingsNav::debts:
        return PosIcons::wallet;
    case PosSettingsNav::orderHistory:
        return PosIcons::history;
    case PosSettingsNav::stationSales:
        return PosIcons::storefront;
    case PosSettingsNav::kitchenVoids:
        return PosIcons::deleteOutline;
    case PosSettingsNav::debtAccounts:
        return PosIcons::peopleOutline;
    case PosSettingsNav::itemNotes:
        return PosIcons::stickyNote;
    case PosSettingsNav::receiptLayout:
        return PosIcons::receiptLong;
    case PosSettingsNav::shiftTax:
        return PosIcons::tune;
    case PosSettingsNav::printStations:
        return PosIcons::print;
    case PosSettingsNav::categories:
        return PosIcons::category;
    }
    return PosIcons::info;
}

// Kitchen voids have a market variant for both label and subtitle, print stations for the subtitle
// alone: printStations gives true with `subtitle` set and false without it.
bool PosSettingsNavRules::hasMarketWording(PosSettingsNav nav, bool subtitle)
{
    return nav == PosSettingsNav::kitchenVoids || (subtitle && nav == PosSettingsNav::printStations);
}

bool PosSettingsNavRules::isReportSection(PosSettingsNav nav)
{
    return nav == PosSettingsNav::reports || nav == PosSettingsNav::debts || nav == PosSettingsNav::stationSales
           || nav == PosSettingsNav::kitchenVoids;
}

bool PosSettingsNavRules::allowed(PosSettingsNav nav, const PosPermissions &perms, bool marketPos)
{
    // Tested before any right, so no permission brings the item notes back in market mode.
    if (marketPos && nav == PosSettingsNav::itemNotes)
        return false;
    if (isReportSection(nav))
        return perms.hasExplicit(settingsNavReportsRight);
    if (nav == PosSettingsNav::orderHistory)
        return perms.has(settingsNavOrdersRight);
    // Whatever the earlier tests did not catch falls under the settings right, including a newly
    // added section until it gets a test of its own.
    return perms.hasExplicit(settingsNavSettingsRight);
}

QList<PosSettingsNav> PosSettingsNavRules::reportsGroup(const PosPermissions &perms, bool marketPos)
{
    return settingsNavFilter(settingsNavReportsOrder, perms, marketPos);
}

QList<PosSettingsNav> PosSettingsNavRules::configGroup(const PosPermissions &perms, bool marketPos)
{
    return settingsNavFilter(settingsNavConfigOrder, perms, marketPos);
}

// Runs through the enum order, not the sidebar's: with everything allowed, itemNotes is the fourth
// tile of the reports group but the seventh chip.
QList<PosSettingsNav> PosSettingsNavRules::chips(const PosPermissions &perms, bool marketPos)
{
    return settingsNavFilter(all(), perms, marketPos);
}

std::optional<PosSettingsNav> PosSettingsNavRules::startSection(const PosPermissions &perms, bool marketPos)
{
    // The order is the preference. A user with only the settings right granted fails the first two
    // tests and starts at shiftTax, although debtAccounts stands earlier in the chip bar.
    for (PosSettingsNav nav : {PosSettingsNav::reports, PosSettingsNav::orderHistory, PosSettingsNav::shiftTax})
        if (allowed(nav, perms, marketPos))
            return nav;
    const QList<PosSettingsNav> any = chips(perms, marketPos);
    if (!any.isEmpty())
        return any.first();
    return std::nullopt;
}

// Unlike `startSection` this always names a section. The first two answers follow a test of the
// same right that `allowed` asks for; the last one is returned without testing the orders right.
PosSettingsNav PosSettingsNavRules::marketCorrection(const PosPermissions &perms)
{
    if (perms.hasExplicit(settingsNavSettingsRight))
        return PosSettingsNav::receiptLayout;
    if (perms.hasExplicit(settingsNavReportsRight))
        return PosSettingsNav::reports;
    return PosSettingsNav::orderHistory;
}
