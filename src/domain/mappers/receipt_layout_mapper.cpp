/*
 * Turns a loosely typed JSON layout map into a PosReceiptLayout and back, and lays a layout into a
 * print payload. Reading goes through small helpers that replace a missing or unusable value with
 * a default, and numbers are held within fixed limits. The paper width is read first and the font
 * scale next, because later defaults depend on both. The settings functions only pick the map to
 * read, and the sample functions reuse toMap through applyLayoutFields, so a preview payload
 * carries the same layout keys as any other.
 */
#include "domain/mappers/receipt_layout_mapper.h"

#include "core/pos_json_type_error.h"

#include <algorithm>

namespace {

using Values = PosReceiptLayout::Values;

// A number only when the value is a JSON number; text holding digits is not one here.
std::optional<double> numberAt(const PosJsonReader &r, std::string_view key)
{
    const Json *v = r.value(key);
    return v ? PosJson::numberValue(*v) : std::nullopt;
}

// A number outside the range moves to the nearest bound, while a missing or non-numeric value
// takes the fallback. With the range 0 to 48 and the fallback 8, 60 gives 48, -3 gives 0 and the
// text "60" gives 8. The low bound must not exceed the high one, as std::clamp requires.
double clamped(const PosJsonReader &r, std::string_view key, double lo, double hi, double fallback)
{
    const auto n = numberAt(r, key);
    return n ? std::clamp(*n, lo, hi) : fallback;
}

// Accepts two words, the fallback and one other, after lower-casing and trimming: " Compact "
// gives "compact", and "wide" gives the fallback. Both words must be passed in lower case, or the
// text could not match them.
QString choice(const PosJsonReader &r, std::string_view key, const QString &fallback, const char *other)
{
    const auto text = r.text(key);
    const QString t = text ? text->toLower().trimmed() : fallback;
    return (t == fallback || t == QLatin1String(other)) ? t : fallback;
}

// The fallback is for a missing key. A number is true unless it is 0, and a text is true when it
// is "1" or "true" in any case, so "yes" gives false even where the fallback is true.
bool flag(const PosJsonReader &r, std::string_view key, bool fallback)
{
    const Json *v = r.value(key);
    if (!v)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    const QString t = PosJson::textOf(*v).value_or(QString());
    return t == QLatin1String("1") || t.toLower() == QLatin1String("true");
}

// The result is one of three widths, so fromMap can take 210 as its test for A4. A number outside
// the set, such as 72, gives 80 just as a missing or null one does.
int paperOf(const PosJsonReader &r)
{
    const Json *v = r.value("paper_mm");
    if (!v || v->is_null())
        return 80;
    if (!v->is_number())
        throw PosJsonTypeError("paper_mm", "a number", PosJson::kindName(*v));
    const auto whole = PosJson::wholeNumberValue(*v);
    if (whole && (*whole == 58 || *whole == 80 || *whole == 210))
        return int(*whole);
    return 80;
}

} // namespace

PosReceiptLayout ReceiptLayoutMapper::fromMap(const Json &value)
{
    if (!value.is_object())
        return PosReceiptLayout();
    const PosJsonReader r = PosJsonReader::tolerant(value);
    Values v;
    v.paperMm = paperOf(r);
    // Decides the default font size and margins further down. The limits are the same for every
    // paper, so a stored margin of 10 is kept on A4 as well.
    const bool a4 = v.paperMm == 210;

    // Three words are allowed here, one more than choice can handle, so an unknown scale simply
    // leaves "normal" in place.
    v.fontScale = QStringLiteral("normal");
    if (const auto scale = r.text("font_scale")) {
        const QString s = scale->toLower().trimmed();
        if (s == QLatin1String("small") || s == QLatin1String("large"))
            v.fontScale = s;
    }
    // The scale sets just the default size: "large" on 80 mm gives 11, but a numeric
    // "font_size_pt" wins over it after clamping. The scale word is stored either way.
    double byScale = a4 ? 12 : 9;
    if (v.fontScale == QLatin1String("small"))
        byScale = a4 ? 10 : 8;
    else if (v.fontScale == QLatin1String("large"))
        byScale = a4 ? 14 : 11;
    v.fontSizePt = clamped(r, "font_size_pt", PosReceiptLayout::minFontSizePt, PosReceiptLayout::maxFontSizePt, byScale);
    v.lineSpacingPt = clamped(r, "line_spacing", -12, 24, 4);

    v.density = choice(r, "density", QStringLiteral("normal"), "compact");
    v.align = choice(r, "align", QStringLiteral("center"), "start");
    v.printMethod = choice(r, "print_method", QStringLiteral("dialog"), "direct");

    v.marginTop = clamped(r, "margin_top", 0, 48, a4 ? 32 : 8);
    v.marginBottom = clamped(r, "margin_bottom", 0, 48, a4 ? 32 : 8);
    v.marginLeft = clamped(r, "margin_left", 0, 48, a4 ? 40 : 8);
    v.marginRight = clamped(r, "margin_right", 0, 48, a4 ? 40 : 8);
    v.logoSizePt = clamped(r, "logo_size_pt", 24, 120, 48);

    // A default-constructed Values supplies the fallback of each switch, so a changed default in
    // that type takes effect here without an edit.
    const Values d;
    v.showRestaurantName = flag(r, "show_restaurant_name", d.showRestaurantName);
    v.showLogo = flag(r, "show_logo", d.showLogo);
    v.showPhone = flag(r, "show_phone", d.showPhone);
    v.showDate = flag(r, "show_date", d.showDate);
    v.showCashier = flag(r, "show_cashier", d.showCashier);
    v.showTable = flag(r, "show_table", d.showTable);
    v.showServiceType = flag(r, "show_service_type", d.showServiceType);
    v.showItemPrices = flag(r, "show_item_prices", d.showItemPrices);
    v.showItemNotes = flag(r, "show_item_notes", d.showItemNotes);
    v.showTaxBreakdown = flag(r, "show_tax_breakdown", d.showTaxBreakdown);
    v.showDualCurrency = flag(r, "show_dual_currency", d.showDualCurrency);
    v.showPaidAmounts = flag(r, "show_paid_amounts", d.showPaidAmounts);
    v.showOrderNotes = flag(r, "show_order_notes", d.showOrderNotes);
    v.showThanks = flag(r, "show_thanks", d.showThanks);
    v.boldHeader = flag(r, "bold_header", d.boldHeader);
    return PosReceiptLayout(std::move(v));
}

// A missing entry is passed on as a null Json, which fromMap answers with the default layout.
PosReceiptLayout ReceiptLayoutMapper::fromSettings(const PosSettingsEntity &settings)
{
    const Json *v = settings.snapshot().reader().value("receipt_layout");
    return fromMap(v ? *v : Json());
}

// Same map shape and same defaults as the receipt layout, read from another settings key.
PosReceiptLayout ReceiptLayoutMapper::fromGeneralReportSettings(const PosSettingsEntity &settings)
{
    const Json *v = settings.snapshot().reader().value("general_report_layout");
    return fromMap(v ? *v : Json());
}

// The key names must stay equal to those fromMap reads, or a value written here would come back as
// its default. A new field therefore needs a line in both functions.
Json ReceiptLayoutMapper::toMap(const PosReceiptLayout &layout)
{
    const Values &v = layout.values();
    Json m = Json::object();
    m["paper_mm"] = v.paperMm;
    m["font_scale"] = v.fontScale.toStdString();
    m["font_size_pt"] = v.fontSizePt;
    m["line_spacing"] = v.lineSpacingPt;
    m["density"] = v.density.toStdString();
    m["align"] = v.align.toStdString();
    m["print_method"] = v.printMethod.toStdString();
    m["margin_top"] = v.marginTop;
    m["margin_bottom"] = v.marginBottom;
    m["margin_left"] = v.marginLeft;
    m["margin_right"] = v.marginRight;
    m["show_restaurant_name"] = v.showRestaurantName;
    m["show_logo"] = v.showLogo;
    m["logo_size_pt"] = v.logoSizePt;
    m["show_phone"] = v.showPhone;
    m["show_date"] = v.showDate;
    m["show_cashier"] = v.showCashier;
    m["show_table"] = v.showTable;
    m["show_service_type"] = v.showServiceType;
    m["show_item_prices"] = v.showItemPrices;
    m["show_item_notes"] = v.showItemNotes;
    m["show_tax_breakdown"] = v.showTaxBreakdown;
    m["show_dual_currency"] = v.showDualCurrency;
    m["show_paid_amounts"] = v.showPaidAmounts;
    m["show_order_notes"] = v.showOrderNotes;
    m["show_thanks"] = v.showThanks;
    m["bold_header"] = v.boldHeader;
    return m;
}

Json ReceiptLayoutMapper::applyLayoutFields(const Json &payload, const PosReceiptLayout &layout)
{
    // Works on a copy. A payload that is not an object is replaced by an empty one, so the result
    // then holds nothing but "layout".
    Json out = payload.is_object() ? payload : Json::object();
    out["layout"] = toMap(layout);
    return out;
}

ReceiptSampleView ReceiptSampleMapper::fromSnapshot(const JsonSnapshot &snapshot)
{
    ReceiptSampleView view;
    const PosJsonReader r = snapshot.reader();
    // A missing restaurant object or name leaves the heading empty; the payload still carries the
    // full snapshot.
    if (const Json *restaurant = r.object("restaurant"))
        view.restaurantName = PosJsonReader::tolerant(*restaurant).text("name").value_or(QString()).trimmed();
    view.payload = snapshot.toJson();
    return view;
}

ReceiptSampleView ReceiptSampleMapper::withLayout(const ReceiptSampleView &view, const PosReceiptLayout &layout)
{
    Json payload = view.payload.is_object() ? view.payload : Json::object();
    // Without the erase, applyLayoutFields would overwrite an old entry where it stands instead of
    // adding the new one at the end.
    payload.erase("layout");
    return {view.restaurantName, ReceiptLayoutMapper::applyLayoutFields(payload, layout)};
}
