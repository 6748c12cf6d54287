/*
 * Reads the print configuration into a typed document and builds the JSON that saves an edited
 * one. Reading ends in fromFields, which takes stations, categories, items and the report layout
 * in turn; a section of the wrong kind is passed over, while a bad element inside a list throws
 * PosJsonTypeError and fails the whole read. Saving goes through buildUpdatePayload, which
 * normalizes the stations and layout, has PosSettingsEngine validate them and only then writes the
 * payload. Both directions repeat the same limits as literals, so a changed range must be changed
 * in each place.
 */
#include "domain/mappers/print_config_mapper.h"

#include "core/pos_json_type_error.h"
#include "domain/engines/pos_settings_engine.h"
#include "domain/mappers/pos_mapper_support.h"

#include <algorithm>

using namespace PosMapperSupport;

namespace {

// A missing value takes the fallback, and a number outside the range moves to its nearer end: with
// limits 8 and 28, a font size of 40 becomes 28. A value of the wrong kind throws, since the
// reader is strict.
double clampedNumber(const PosJsonReader &strict, std::string_view key, double fallback, double lo, double hi)
{
    return std::clamp(strict.number(key).value_or(fallback), lo, hi);
}

// Any width other than 58, 80 or 210 becomes 80, not the nearest one: 200 gives 80. The test is
// made in 64 bits before the narrowing, so 4294967354 gives 80 and does not wrap to 58.
int allowedPaper(qint64 paper)
{
    return (paper == 58 || paper == 80 || paper == 210) ? int(paper) : 80;
}

// Null, not an empty string, is how the payload says that no printer is chosen.
Json trimmedOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Json() : Json(t.toStdString());
}

qint64 requiredId(const PosJsonReader &strict)
{
    // By the one rule of ids: a route for item 5.5 is not item 5's, and is never saved back as it.
    if (const auto id = strict.numericId("id"))
        return *id;
    // Looked up again only so that the error can name the kind that was found.
    const Json *v = strict.value("id");
    throw PosJsonTypeError("id", "a number", v ? PosJson::kindName(*v) : std::string("missing"));
}

PrinterStationView stationFrom(const Json &element)
{
    const PosJsonReader r = PosJsonReader::strict(element);
    PrinterStationView s;
    s.key = textOr(r, "key", QString());
    s.label = r.text("label").value_or(s.key);
    s.printer = trimmedText(r, "printer");
    s.fontSize = clampedNumber(r, "font_size", 13, 8, 28);
    s.marginTop = clampedNumber(r, "margin_top", 8, 0, 48);
    s.marginBottom = clampedNumber(r, "margin_bottom", 8, 0, 48);
    s.marginLeft = clampedNumber(r, "margin_left", 8, 0, 48);
    s.marginRight = clampedNumber(r, "margin_right", 8, 0, 48);
    s.lineSpacing = clampedNumber(r, "line_spacing", 4, -12, 24);
    return s;
}

// Used when there is no filled "stations" list. The stations then come from two objects that share
// their keys: "print_stations" gives the labels and "pos_printers" the printers. With {"grill":
// "Grill"} and {"grill": "P1"} the result is one station with key grill, label Grill and printer
// P1. Sizes and margins keep the view's own defaults.
QList<PrinterStationView> olderStations(const PosJsonReader &top)
{
    QList<PrinterStationView> out;
    const Json *labels = top.value("print_stations");
    if (!labels || !labels->is_object())
        return out;
    const Json *printers = top.value("pos_printers");
    for (auto it = labels->begin(); it != labels->end(); ++it) {
        PrinterStationView s;
        s.key = QString::fromStdString(it.key());
        s.label = PosJson::textOf(it.value()).value_or(QString());
        if (printers && printers->is_object()) {
            const auto p = printers->find(it.key());
            // A station with no printer entry, or a null one, is still listed with its printer
            // unset. The loop follows the labels, so a printer whose key has no label adds no
            // station.
            if (p != printers->end() && !p->is_null())
                s.printer = PosJson::textOf(*p);
        }
        out.append(std::move(s));
    }
    return out;
}

PrinterOverrideView overrideFrom(const Json &element, std::string_view listKey, bool item)
{
    requireObject(element, listKey);
    const PosJsonReader r = PosJsonReader::strict(element);
    PrinterOverrideView o;
    o.id = requiredId(r);
    o.name = textOr(r, "name", QString());
    if (item) {
        // Unset and empty differ: an item that inherits leaves printStation unset, while one that
        // does not inherit and names no station gets an empty text. A category without a station
        // is given "kitchen" instead.
        if (!r.isTrue("inherits_category"))
            o.printStation = textOr(r, "print_station", QString());
        o.categoryId = r.numericId("category_id");
    } else {
        o.printStation = textOr(r, "print_station", QStringLiteral("kitchen"));
    }
    o.posPrinter = trimmedText(r, "pos_printer");
    return o;
}

GeneralReportLayoutView layoutFrom(const PosJsonReader &top)
{
    const Json *object = top.value("general_report_layout");
    // A layout of the wrong kind counts as none and gives the default view, not an error.
    if (!object || !object->is_object())
        return {};
    const PosJsonReader r = PosJsonReader::strict(*object);
    GeneralReportLayoutView l;
    l.paperMm = allowedPaper(r.wholeNumber("paper_mm", 80));
    // "font_size_pt" wins over "font_size", and 13 is used when neither is given; a lone
    // "font_size" of 30 ends as 28. Both are read before the choice, so a mistyped "font_size"
    // throws even beside a usable "font_size_pt".
    const auto sizePt = r.number("font_size_pt");
    const auto sizeOld = r.number("font_size");
    l.fontSizePt = std::clamp(sizePt ? *sizePt : sizeOld.value_or(13), 8.0, 28.0);
    l.marginTop = clampedNumber(r, "margin_top", 8, 0, 48);
    l.marginBottom = clampedNumber(r, "margin_bottom", 8, 0, 48);
    l.marginLeft = clampedNumber(r, "margin_left", 8, 0, 48);
    l.marginRight = clampedNumber(r, "margin_right", 8, 0, 48);
    l.lineSpacing = clampedNumber(r, "line_spacing", 4, -12, 24);
    return l;
}

// Applies the limits of layoutFrom to an edited layout. The argument is a copy, so the caller's
// layout does not change.
GeneralReportLayoutView clampedLayout(GeneralReportLayoutView l)
{
    l.paperMm = allowedPaper(l.paperMm);
    l.fontSizePt = std::clamp(l.fontSizePt, 8.0, 28.0);
    l.marginTop = std::clamp(l.marginTop, 0.0, 48.0);
    l.marginBottom = std::clamp(l.marginBottom, 0.0, 48.0);
    l.marginLeft = std::clamp(l.marginLeft, 0.0, 48.0);
    l.marginRight = std::clamp(l.marginRight, 0.0, 48.0);
    l.lineSpacing = std::clamp(l.lineSpacing, -12.0, 24.0);
    return l;
}

PrinterStationView stationFromEdit(const PrinterStationEditState &e)
{
    PrinterStationView s;
    s.key = e.key;
    // A label of only spaces is replaced by the key. A blank printer stays unset, which
    // stationToPayload writes as null.
    const QString label = e.label.trimmed();
    s.label = label.isEmpty() ? e.key : label;
    const QString printer = e.printer.trimmed();
    if (!printer.isEmpty())
        s.printer = printer;
    s.fontSize = std::clamp(e.fontSize, 8.0, 28.0);
    s.marginTop = std::clamp(e.marginTop, 0.0, 48.0);
    s.marginBottom = std::clamp(e.marginBottom, 0.0, 48.0);
    s.marginLeft = std::clamp(e.marginLeft, 0.0, 48.0);
    s.marginRight = std::clamp(e.marginRight, 0.0, 48.0);
    s.lineSpacing = std::clamp(e.lineSpacing, -12.0, 24.0);
    return s;
}

Json stationToPayload(const PrinterStationView &s)
{
    Json m = Json::object();
    m["key"] = s.key.toStdString();
    m["label"] = s.label.toStdString();
    m["printer"] = s.printer ? Json(s.printer->toStdString()) : Json();
    // The limits are whole numbers, so rounding a clamped value cannot leave its range: 27.6
    // becomes 28 and 12.5 becomes 13.
    m["font_size"] = roundHalfAway(s.fontSize);
    // The cashier station is sent without margins and line spacing. The match is exact, case
    // included.
    if (s.key == QLatin1String("cashier"))
        return m;
    m["margin_top"] = roundHalfAway(s.marginTop);
    m["margin_bottom"] = roundHalfAway(s.marginBottom);
    m["margin_left"] = roundHalfAway(s.marginLeft);
    m["margin_right"] = roundHalfAway(s.marginRight);
    m["line_spacing"] = roundHalfAway(s.lineSpacing);
    return m;
}

} // namespace

Json PrintConfigUpdatePayload::toJson() const
{
    // The keys are the ones fromFields reads, so the two must be changed together.
    Json m = Json::object();
    m["stations"] = stations;
    m["categories"] = categories;
    m["items"] = items;
    m["general_report_layout"] = generalReportLayout;
    return m;
}

PrintConfigDocumentView PrintConfigMapper::fromSnapshot(const JsonSnapshot &snapshot)
{
    return fromFields(snapshot.snapshot());
}

PrintConfigDocumentView PrintConfigMapper::fromFields(const Json &map)
{
    const PosJsonReader top = PosJsonReader::tolerant(map);
    PrintConfigDocumentView doc;

    const Json *stations = top.value("stations");
    // An empty list counts like a missing one and also leads to olderStations.
    if (stations && stations->is_array() && !stations->empty()) {
        doc.stations.reserve(qsizetype(stations->size()));
        for (const Json &element : *stations) {
            requireObject(element, "stations");
            doc.stations.append(stationFrom(element));
        }
    } else {
        doc.stations = olderStations(top);
    }

    if (const Json *categories = top.array("categories")) {
        doc.categories.reserve(qsizetype(categories->size()));
        for (const Json &element : *categories)
            doc.categories.append(overrideFrom(element, "categories", false));
    }
    if (const Json *items = top.array("items")) {
        doc.items.reserve(qsizetype(items->size()));
        for (const Json &element : *items)
            doc.items.append(overrideFrom(element, "items", true));
    }
    doc.generalReportLayout = layoutFrom(top);
    return doc;
}

PrintConfigUpdatePayload PrintConfigMapper::buildUpdatePayload(const QList<PrinterCategoryEditState> &categories,
                                                               const GeneralReportLayoutView &generalReportLayout,
                                                               const QList<PrinterItemEditState> &items,
                                                               const QList<PrinterStationEditState> &stations)
{
    PrintConfigDocumentView doc;
    doc.stations.reserve(stations.size());
    for (const PrinterStationEditState &e : stations)
        doc.stations.append(stationFromEdit(e));
    // Clamping comes before validation, so the engine judges the values that will be sent, apart
    // from their rounding.
    doc.generalReportLayout = clampedLayout(generalReportLayout);
    // The document holds only stations and the layout at this point. Categories and items go into
    // the payload straight from their edit states.
    PosSettingsEngine::validatePrintConfigDocument(doc);

    PrintConfigUpdatePayload payload;
    for (const PrinterStationView &s : std::as_const(doc.stations))
        payload.stations.push_back(stationToPayload(s));
    for (const PrinterCategoryEditState &c : categories) {
        Json m = Json::object();
        m["id"] = c.id;
        m["print_station"] = c.printStation.toStdString();
        m["pos_printer"] = trimmedOrNull(c.posPrinter);
        payload.categories.push_back(std::move(m));
    }
    for (const PrinterItemEditState &i : items) {
        Json m = Json::object();
        m["id"] = i.id;
        // Unset is sent as null and an empty text stays empty, which keeps the two cases of
        // overrideFrom apart.
        m["print_station"] = i.printStation ? Json(i.printStation->toStdString()) : Json();
        m["pos_printer"] = trimmedOrNull(i.posPrinter);
        payload.items.push_back(std::move(m));
    }
    // Uses the clamped layout of the document, not the argument, which may still be out of range.
    payload.generalReportLayout = generalReportLayoutToMap(doc.generalReportLayout);
    return payload;
}

// Rounds but does not clamp, so a direct caller must pass a layout that is already within the
// limits.
Json PrintConfigMapper::generalReportLayoutToMap(const GeneralReportLayoutView &l)
{
    Json m = Json::object();
    m["paper_mm"] = l.paperMm;
    m["font_size_pt"] = roundHalfAway(l.fontSizePt);
    m["line_spacing"] = roundHalfAway(l.lineSpacing);
    m["margin_top"] = roundHalfAway(l.marginTop);
    m["margin_bottom"] = roundHalfAway(l.marginBottom);
    m["margin_left"] = roundHalfAway(l.marginLeft);
    m["margin_right"] = roundHalfAway(l.marginRight);
    return m;
}
