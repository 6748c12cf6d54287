/*
 * Holds the tables and sizing rules behind the receipt layout's controls and preview. Flags are
 * identified by text names: two lists say which flags exist and how they are captioned, flagValue
 * reads a flag by name and withFlag writes one. The names must agree in all of these places, so a
 * new flag needs a list entry and a row in both lookups. Layouts are taken by const reference, and
 * changes come back as a new layout from copyWith.
 */
#include "screens/settings/pos_receipt_layout_rules.h"

#include "l10n/pos_locale_controller.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace PosReceiptLayoutRules {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. List order is the order of the tiles.
const QList<PosReceiptLayoutFlag> &restaurantFlags()
{
    static const QList<PosReceiptLayoutFlag> flags{
        {QStringLiteral("showRestaurantName"), QStringLiteral("receiptLayout.showRestaurant"), true, false},
        {QStringLiteral("showLogo"), QStringLiteral("receiptLayout.showLogo"), true, false},
        {QStringLiteral("showPhone"), QStringLiteral("receiptLayout.showPhone"), false, false},
    };
    return flags;
}

const QList<PosReceiptLayoutFlag> &receiptFlags()
{
    // The four entries that end in true, showTable, showServiceType, showItemNotes and
    // showOrderNotes, are the same four that forMarket switches off. Keep the two in step.
    static const QList<PosReceiptLayoutFlag> flags{
        {QStringLiteral("showDate"), QStringLiteral("receiptLayout.showDate"), false, false},
        {QStringLiteral("showCashier"), QStringLiteral("receiptLayout.showCashier"), false, false},
        {QStringLiteral("showTable"), QStringLiteral("receiptLayout.showTable"), false, true},
        {QStringLiteral("showServiceType"), QStringLiteral("receiptLayout.showService"), false, true},
        {QStringLiteral("showItemPrices"), QStringLiteral("receiptLayout.showPrices"), false, false},
        {QStringLiteral("showItemNotes"), QStringLiteral("receiptLayout.showItemNotes"), false, true},
        {QStringLiteral("showTaxBreakdown"), QStringLiteral("receiptLayout.showTax"), false, false},
        {QStringLiteral("showDualCurrency"), QStringLiteral("receiptLayout.showDual"), false, false},
        {QStringLiteral("showPaidAmounts"), QStringLiteral("receiptLayout.showPaid"), false, false},
        {QStringLiteral("showOrderNotes"), QStringLiteral("receiptLayout.showOrderNotes"), false, true},
        {QStringLiteral("showThanks"), QStringLiteral("receiptLayout.showThanks"), false, false},
        {QStringLiteral("boldHeader"), QStringLiteral("receiptLayout.boldHeader"), false, false},
    };
    return flags;
}

// Looks the name up in a table built anew on each call, since it holds this layout's values. An
// unknown name gives false, so a flag missing from the table would always appear off.
bool flagValue(const PosReceiptLayout &l, const QString &field)
{
    const PosReceiptLayout::Values &v = l.values();
    const QList<std::pair<QString, bool>> all{
        {QStringLiteral("showRestaurantName"), v.showRestaurantName}, {QStringLiteral("showLogo"), v.showLogo},
        {QStringLiteral("showPhone"), v.showPhone},                   {QStringLiteral("showDate"), v.showDate},
        {QStringLiteral("showCashier"), v.showCashier},               {QStringLiteral("showTable"), v.showTable},
        {QStringLiteral("showServiceType"), v.showServiceType},       {QStringLiteral("showItemPrices"), v.showItemPrices},
        {QStringLiteral("showItemNotes"), v.showItemNotes},           {QStringLiteral("showTaxBreakdown"), v.showTaxBreakdown},
        {QStringLiteral("showDualCurrency"), v.showDualCurrency},     {QStringLiteral("showPaidAmounts"), v.showPaidAmounts},
        {QStringLiteral("showOrderNotes"), v.showOrderNotes},         {QStringLiteral("showThanks"), v.showThanks},
        {QStringLiteral("boldHeader"), v.boldHeader}};
    for (const auto &[name, on] : all)
        if (name == field)
            return on;
    return false;
}

// Pairs each name with the address of its optional in c, so only the matching field gets a value
// and the rest stay unset. For "showLogo" and false, c.showLogo holds false, which differs from
// being unset. An unknown name sets nothing.
PosReceiptLayout withFlag(const PosReceiptLayout &l, const QString &field, bool on)
{
    PosReceiptLayout::Changes c;
    const QList<std::pair<QString, std::optional<bool> *>> all{
        {QStringLiteral("showRestaurantName"), &c.showRestaurantName}, {QStringLiteral("showLogo"), &c.showLogo},
        {QStringLiteral("showPhone"), &c.showPhone},                   {QStringLiteral("showDate"), &c.showDate},
        {QStringLiteral("showCashier"), &c.showCashier},               {QStringLiteral("showTable"), &c.showTable},
        {QStringLiteral("showServiceType"), &c.showServiceType},       {QStringLiteral("showItemPrices"), &c.showItemPrices},
        {QStringLiteral("showItemNotes"), &c.showItemNotes},           {QStringLiteral("showTaxBreakdown"), &c.showTaxBreakdown},
        {QStringLiteral("showDualCurrency"), &c.showDualCurrency},     {QStringLiteral("showPaidAmounts"), &c.showPaidAmounts},
        {QStringLiteral("showOrderNotes"), &c.showOrderNotes},         {QStringLiteral("showThanks"), &c.showThanks},
        {QStringLiteral("boldHeader"), &c.boldHeader}};
    for (const auto &[name, slot] : all)
        if (name == field)
            *slot = on;
    return l.copyWith(c);
}

// Adapts a layout for market mode by switching off the four order fields and forcing the date on,
// even if it was off before. The restaurant flags are not touched.
PosReceiptLayout forMarket(const PosReceiptLayout &layout)
{
    PosReceiptLayout::Changes c;
    c.showTable = false;
    c.showServiceType = false;
    c.showItemNotes = false;
    c.showOrderNotes = false;
    c.showDate = true;
    return layout.copyWith(c);
}

// Counts the flags that are on, leaving out boldHeader because it is a style and not a printed
// field. With three restaurant flags and twelve receipt flags, the highest result is 14. Market
// mode is not considered, so showTable counts unless the layout went through forMarket first.
int visibleFieldCount(const PosReceiptLayout &layout)
{
    int count = 0;
    for (const QList<PosReceiptLayoutFlag> *group : {&restaurantFlags(), &receiptFlags()})
        for (const PosReceiptLayoutFlag &flag : *group)
            if (flag.field != QLatin1String("boldHeader") && flagValue(layout, flag.field))
                ++count;
    return count;
}

QString paperLabel(int paperMm)
{
    // In the page's own words, as the paper chips beside it ("80 ملم", not "80 mm").
    const PosL10n &l10n = posL10n();
    if (paperMm == 58)
        return l10n.t(QStringLiteral("receiptLayout.paper58"));
    if (paperMm == 210)
        return l10n.t(QStringLiteral("receiptLayout.paperA4"));
    // Any size other than 58 or 210 gets the 80 caption, matching the fallback width of 245 in
    // pageWidthFor.
    return l10n.t(QStringLiteral("receiptLayout.paper80"));
}

// Picks a base width by paper, then narrows it to the space available; zero or less means no
// limit. Paper 210 in 300 gives 300, and with 0 it gives 400. The minimum of 120 is applied last
// and wins: paper 58 in 100 gives 120, wider than the space.
int pageWidthFor(int paperMm, int availableWidth)
{
    int width = paperMm == 58 ? 185 : paperMm == 210 ? 400 : 245;
    if (availableWidth > 0)
        width = std::min(width, availableWidth);
    return std::clamp(width, 120, 560);
}

// Side by side, the height is 480 whatever the paper. Otherwise paper 210 gets 520 and every other
// size 340.
int previewHeightFor(bool sideBySide, int paperMm)
{
    if (sideBySide)
        return 480;
    return paperMm == 210 ? 520 : 340;
}

} // namespace PosReceiptLayoutRules
