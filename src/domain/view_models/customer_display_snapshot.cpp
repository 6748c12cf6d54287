#include "domain/view_models/customer_display_snapshot.h"

#include "core/pos_json_reader.h"

namespace {

// An amount of the display: missing or null is 0; anything but a number a till holds (text, 1e300)
// makes the snapshot unreadable, never a 0 in its place or a figure wider than the screen.
double displayAmount(const Json &object, std::string_view key)
{
    return PosJsonReader::strict(object).amount(key).value_or(0.0);
}

} // namespace

CustomerDisplayLine CustomerDisplayLine::fromJson(const Json &object)
{
    // Texts are read tolerantly: a damaged name shows as none rather than blanking the display.
    const PosJsonReader r = PosJsonReader::tolerant(object);
    // The quantity as every order line reads it ("3" and "٣" are 3); missing is 0.
    return CustomerDisplayLine({r.string("name", QString()), r.quantity("qty", 0.0), displayAmount(object, "line_total"),
                                r.string("subtitle")});
}

Json CustomerDisplayLine::toJson() const
{
    Json out = Json::object();
    out["name"] = posJsonText(m_f.name);
    out["qty"] = m_f.qty;
    out["line_total"] = m_f.lineTotal;
    if (m_f.subtitle && !m_f.subtitle->trimmed().isEmpty())
        out["subtitle"] = posJsonText(*m_f.subtitle);
    return out;
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::fromJson(const Json &value)
{
    if (!value.is_object())
        return CustomerDisplaySnapshot();
    const PosJsonReader r = PosJsonReader::tolerant(value);
    Fields f;
    for (const Json &line : r.objectList("lines"))
        f.lines.append(CustomerDisplayLine::fromJson(line));
    f.subtotal = displayAmount(value, "subtotal");
    f.total = displayAmount(value, "total");
    f.discount = displayAmount(value, "discount");
    f.currencySymbol = r.string("currency_symbol", defaultCurrencySymbol());
    return CustomerDisplaySnapshot(std::move(f));
}

Json CustomerDisplaySnapshot::toJson() const
{
    Json lines = Json::array();
    for (const CustomerDisplayLine &line : m_f.lines)
        lines.push_back(line.toJson());
    Json out = Json::object();
    out["lines"] = std::move(lines);
    out["subtotal"] = m_f.subtotal;
    out["total"] = m_f.total;
    out["discount"] = m_f.discount;
    out["currency_symbol"] = posJsonText(m_f.currencySymbol);
    return out;
}
