#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/entities/pos_settings_entity.h"
#include "domain/value_objects/pos_receipt_layout.h"

#include <QString>

// The layout editor's sample receipt: its heading and the payload the preview renders.
struct ReceiptSampleView
{
    QString restaurantName;
    Json payload = Json::object();

    bool operator==(const ReceiptSampleView &) const = default;
};

// Any layout map (the receipt layout, the general report layout, a payload's "layout") to a
// PosReceiptLayout with defaults, allowed choices and clamps, and back to its 27-key map.
class ReceiptLayoutMapper
{
public:
    // Anything but an object gives the default layout. Only a "paper_mm" that is present, not null
    // and not a number raises PosJsonTypeError; every other mistyped value takes its default.
    static PosReceiptLayout fromMap(const Json &value);
    static PosReceiptLayout fromSettings(const PosSettingsEntity &settings);
    static PosReceiptLayout fromGeneralReportSettings(const PosSettingsEntity &settings);
    // Exactly the 27 keys in their fixed order.
    static Json toMap(const PosReceiptLayout &layout);

    // A copy of the print payload with "layout" set to toMap of the layout: an existing entry
    // keeps its place, a new one comes last.
    static Json applyLayoutFields(const Json &payload, const PosReceiptLayout &layout);
};

class ReceiptSampleMapper
{
public:
    static ReceiptSampleView fromSnapshot(const JsonSnapshot &snapshot);
    // The payload without its old "layout", then the given layout laid in (so it stands last).
    static ReceiptSampleView withLayout(const ReceiptSampleView &view, const PosReceiptLayout &layout);
};
