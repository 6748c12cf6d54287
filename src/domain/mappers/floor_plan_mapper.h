#pragma once

#include "core/json.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/view_models/pos_floor_view.h"
#include "domain/view_models/transfer_table_picker_view.h"

#include <QList>
#include <QString>

#include <functional>

// Floor plan answer ↔ floor views, the editor's save payload and the line-transfer picker.
class FloorPlanMapper
{
public:
    using LabelFormatter = std::function<QString(const QString &label)>;

    // The floors in the order of "floors". Values of the wrong kind take their defaults and
    // elements that are not objects are skipped: the tables overview keeps showing what it can.
    static QList<PosFloorView> floorsFromEntity(const PosFloorPlanEntity &plan);
    // The editor's working copy.
    static QList<PosFloorView> deepCopyFloors(const QList<PosFloorView> &floors);
    // A blank section, asked for or on a floor, counts as "dine_in".
    static QList<PosFloorView> filterSection(const QList<PosFloorView> &floors, const QString &section);
    // The layout only: the live state of a table is written only where it is set, and the
    // online-order state never.
    static Json toSavePayload(const QList<PosFloorView> &floors);
    // The tables lines can go to: every table with an id above 0 but the current one.
    static TransferTablePickerView buildTransferPicker(const QString &defaultTitle, qint64 currentTableId,
                                                       const LabelFormatter &formatLabel,
                                                       const PosFloorPlanEntity &plan);
};
