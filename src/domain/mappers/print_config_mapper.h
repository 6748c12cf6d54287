#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/view_models/print_config_document_view.h"

#include <QList>

// The body of the print-configuration update, part by part in the save form.
struct PrintConfigUpdatePayload
{
    Json stations = Json::array();
    Json categories = Json::array();
    Json items = Json::array();
    Json generalReportLayout = Json::object();

    // {"stations", "categories", "items", "general_report_layout"} in this order.
    Json toJson() const;
};

// The server's print-configuration document to the editor's view, and the editor's rows back to
// the save payload.
class PrintConfigMapper
{
public:
    static PrintConfigDocumentView fromSnapshot(const JsonSnapshot &snapshot);
    // A list element that is not an object, a section or item without a numeric "id", or a size,
    // margin, spacing or paper that is present and not a number raises PosJsonTypeError.
    static PrintConfigDocumentView fromFields(const Json &map);
    // Clamps, validates (PosSettingsEngine; PosDomainException) and builds the payload.
    static PrintConfigUpdatePayload buildUpdatePayload(const QList<PrinterCategoryEditState> &categories,
                                                       const GeneralReportLayoutView &generalReportLayout,
                                                       const QList<PrinterItemEditState> &items,
                                                       const QList<PrinterStationEditState> &stations);
    // Rounded to integers, not clamped: the caller clamps first.
    static Json generalReportLayoutToMap(const GeneralReportLayoutView &layout);
};
