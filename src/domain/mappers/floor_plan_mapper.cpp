/*
 * Turns floor plan JSON into value views and back. Reading goes from floorsFromEntity through
 * floorFromMap to tableFromMap and fills gaps with defaults. Views can then be copied, filtered by
 * section and written out by toSavePayload, which uses tableToJson for the tables.
 * buildTransferPicker starts from the same reading and groups the possible target tables by floor.
 * The functions keep no state between calls, so each one works only from its arguments.
 */
#include "domain/mappers/floor_plan_mapper.h"

#include "core/pos_json_reader.h"

namespace {

// Serves both as the section of floors that name none and as the match for a blank section, so the
// two cases fall together in filterSection.
const QString kDineIn = QStringLiteral("dine_in");

PosFloorTableView tableFromMap(const Json &map)
{
    const PosJsonReader r = PosJsonReader::tolerant(map);
    PosFloorTableView::Fields f;
    // Ids by the one rule of order and line ids ("5" is table 5); a plan holding one that does
    // not read was refused where it came in (PosMapperSupport::checkHoldableFloorPlan).
    f.id = r.id("id");
    // Texts are read by their text form, as the other entities read them: a label sent as the
    // number 12 is "12", not lost (and then saved back as "").
    f.label = r.text("label", QString());
    f.display = r.text("display");
    // A table without geometry becomes 100 by 100 at 0, 0. The corner radius has no default: it
    // stays empty, and tableToJson then leaves the key out.
    f.posX = r.number("pos_x", 0.0);
    f.posY = r.number("pos_y", 0.0);
    f.width = r.number("width", 100.0);
    f.height = r.number("height", 100.0);
    f.cornerRadius = r.number("corner_radius");
    f.isOpen = r.isTrue("is_open");
    f.occupiedBy = r.text("occupied_by", QString()).trimmed();
    f.total = r.number("total", 0.0);
    f.unprintedCount = r.wholeNumber("unprinted_count", 0);
    f.itemsCount = r.wholeNumber("items_count", 0);
    f.awaitingAccept = r.isTrue("awaiting_accept");
    f.pendingOrderId = r.id("pending_order_id");
    return PosFloorTableView(std::move(f));
}

PosFloorView floorFromMap(const Json &map)
{
    const PosJsonReader r = PosJsonReader::tolerant(map);
    PosFloorView::Fields f;
    f.id = r.id("id");
    f.name = r.text("name", QString());
    f.section = r.string("section", kDineIn);
    // Only an explicit false turns these off.
    f.showGrid = r.boolean("show_grid") != std::optional<bool>(false);
    // A missing key gives an empty optional, which is not equal to false, so the setting comes out
    // true. Testing the optional's value alone would turn the grid off for plans that do not send
    // the key.
    f.snapToGrid = r.boolean("snap_to_grid") != std::optional<bool>(false);
    f.gridSize = r.wholeNumber("grid_size", 48);
    f.planColor = r.string("plan_color", QStringLiteral("gray"));
    for (const Json &table : r.objectList("tables"))
        f.tables.append(tableFromMap(table));
    return PosFloorView(std::move(f));
}

QString sectionOrDineIn(const QString &section)
{
    // Only a blank section is replaced. Other text comes back untrimmed, so "delivery" with a
    // space before it does not match "delivery".
    return section.trimmed().isEmpty() ? kDineIn : section;
}

Json tableToJson(const PosFloorTableView &t)
{
    Json out = Json::object();
    // A table without an id is written with an explicit null, so the "id" key is there in both
    // cases.
    out["id"] = t.id() ? Json(*t.id()) : Json(nullptr);
    out["label"] = posJsonText(t.label());
    if (t.display() && !t.display()->trimmed().isEmpty())
        out["display"] = posJsonText(*t.display());
    out["pos_x"] = t.posX();
    out["pos_y"] = t.posY();
    out["width"] = t.width();
    out["height"] = t.height();
    if (t.cornerRadius())
        out["corner_radius"] = *t.cornerRadius();
    if (t.isOpen())
        out["is_open"] = true;
    if (!t.occupiedBy().isEmpty())
        out["occupied_by"] = posJsonText(t.occupiedBy());
    // Figures of 0 or less leave no key: a table with total 0 and 3 items writes "items_count" 3
    // and no "total".
    if (t.total() > 0)
        out["total"] = t.total();
    if (t.unprintedCount() > 0)
        out["unprinted_count"] = t.unprintedCount();
    if (t.itemsCount() > 0)
        out["items_count"] = t.itemsCount();
    return out;
}

} // namespace

QList<PosFloorView> FloorPlanMapper::floorsFromEntity(const PosFloorPlanEntity &plan)
{
    QList<PosFloorView> floors;
    for (const Json &floor : plan.snapshot().reader().objectList("floors"))
        floors.append(floorFromMap(floor));
    return floors;
}

QList<PosFloorView> FloorPlanMapper::deepCopyFloors(const QList<PosFloorView> &floors)
{
    // The views hold no shared mutable state; a detached copy of each list is a full copy.
    QList<PosFloorView> out;
    out.reserve(floors.size());
    for (const PosFloorView &floor : floors) {
        QList<PosFloorTableView> tables;
        tables.reserve(floor.tables().size());
        for (const PosFloorTableView &t : floor.tables())
            tables.append(PosFloorTableView(t.fields()));
        // These fields still carry the source floor's own table list, which the rebuilt one
        // replaces before the view is made.
        PosFloorView::Fields f = floor.fields();
        f.tables = std::move(tables);
        out.append(PosFloorView(std::move(f)));
    }
    return out;
}

QList<PosFloorView> FloorPlanMapper::filterSection(const QList<PosFloorView> &floors, const QString &section)
{
    const QString wanted = sectionOrDineIn(section);
    QList<PosFloorView> out;
    for (const PosFloorView &floor : floors) {
        // Both sides get the same treatment, so asking for "dine_in" also finds floors with a
        // blank section, and the other way round.
        if (sectionOrDineIn(floor.section()) == wanted)
            out.append(floor);
    }
    return out;
}

Json FloorPlanMapper::toSavePayload(const QList<PosFloorView> &floors)
{
    Json payload = Json::array();
    for (const PosFloorView &floor : floors) {
        Json tables = Json::array();
        for (const PosFloorTableView &t : floor.tables())
            tables.push_back(tableToJson(t));
        Json out = Json::object();
        out["id"] = floor.id() ? Json(*floor.id()) : Json(nullptr);
        out["name"] = posJsonText(floor.name());
        // Written as the view holds it: a blank section stays blank here and is not turned into
        // "dine_in".
        out["section"] = posJsonText(floor.section());
        out["show_grid"] = floor.showGrid();
        out["snap_to_grid"] = floor.snapToGrid();
        out["grid_size"] = floor.gridSize();
        out["plan_color"] = posJsonText(floor.planColor());
        out["tables"] = std::move(tables);
        payload.push_back(std::move(out));
    }
    return payload;
}

// Walks the floors once and fills three results: sections by floor, a flat list of delivery
// tables, and labels keyed by the id as text. A table that is skipped appears in none of them.
TransferTablePickerView FloorPlanMapper::buildTransferPicker(const QString &defaultTitle, qint64 currentTableId,
                                                             const LabelFormatter &formatLabel,
                                                             const PosFloorPlanEntity &plan)
{
    QList<TransferFloorSectionView> sections;
    QList<PosTablePickerView> delivery;
    QMap<QString, QString> labelsById;

    for (const PosFloorView &floor : floorsFromEntity(plan)) {
        QList<PosTablePickerView> tables;
        for (const PosFloorTableView &t : floor.tables()) {
            // Lines go to a table by its key, its id above 0: a table without one is no target.
            if (!t.id() || *t.id() < 1 || *t.id() == currentTableId)
                continue;
            // The same text is the key in labelsById and the id in the picker view, so a chosen
            // table's label can be looked up by it.
            const QString idText = QString::number(*t.id());
            const QString label = t.label().trimmed();
            // Calling an empty std::function throws, so without a formatter the trimmed label is
            // used.
            const QString displayLabel = formatLabel ? formatLabel(label) : label;
            // An empty result from the formatter is replaced by the label in this map only. The
            // picker view below gets displayLabel as it is.
            labelsById.insert(idText, displayLabel.isEmpty() ? label : displayLabel);
            tables.append(PosTablePickerView(idText, label, displayLabel, t.isOpen()));
        }
        // A floor whose only table is the current one would otherwise give a heading with nothing
        // under it.
        if (tables.isEmpty())
            continue;
        // Tables of all delivery floors run together in one list, without their floor names. The
        // comparison is exact, so a floor with a blank section goes to the named sections.
        if (floor.section() == QLatin1String("delivery")) {
            delivery.append(tables);
        } else {
            const QString name = floor.name().trimmed();
            // Moving is fine here because the list is created anew for each floor and not read
            // again after this.
            sections.append(TransferFloorSectionView(name.isEmpty() ? defaultTitle : name, std::move(tables)));
        }
    }
    return TransferTablePickerView(std::move(sections), std::move(delivery), std::move(labelsById));
}
