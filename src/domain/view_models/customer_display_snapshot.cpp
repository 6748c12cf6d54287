#include "domain/view_models/customer_display_snapshot.h"

#include "core/pos_json_reader.h"

CustomerDisplayLine CustomerDisplayLine::fromJson(const Json &object)
{
    // The display is fed by our own main window; a damaged value must not blank it, so the
    // reading is tolerant throughout.
    const PosJsonReader r = PosJsonReader::tolerant(object);
    return CustomerDisplayLine({r.string("name", QString()), r.number("qty", 0.0), r.number("line_total", 0.0),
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
    f.subtotal = r.number("subtotal", 0.0);
    f.total = r.number("total", 0.0);
    f.discount = r.number("discount", 0.0);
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
