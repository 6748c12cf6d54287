#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the user typed for a settings update. A field left unset leaves its setting as it is.
// Rates are texts as typed; PosSettingsEngine checks them.
struct PosSettingsUpdateInput
{
    std::optional<QString> shiftStart;
    std::optional<QString> shiftEnd;
    std::optional<QString> usdRate;
    std::optional<QString> eurRate;
    // Currency code to rate text, in the editor's order.
    std::optional<QList<std::pair<QString, QString>>> exchangeRates;
    std::optional<bool> taxStateEnabled;
    std::optional<QString> taxStateRate;
    std::optional<QString> taxStateLabel;
    std::optional<bool> taxServiceEnabled;
    std::optional<QString> taxServiceRate;
    std::optional<QString> taxServiceLabel;
    std::optional<QStringList> itemNotePresets;
    // The 27-key receipt-layout map.
    std::optional<Json> receiptLayout;

    bool operator==(const PosSettingsUpdateInput &) const = default;
};
