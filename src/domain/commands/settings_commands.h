#pragma once

// Sign-in, restaurant settings and the floor plan.

#include "core/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct LoginCommand
{
    // Normalised by the engine.
    const QString email;
    const QString password;
    const std::optional<QString> restaurantSlug;
    const std::optional<qint64> restaurantId;
    // The terminal's name.
    const QString deviceName;
};

// Every field is optional; none leaves the setting unchanged.
struct UpdatePosSettingsCommand
{
    const std::optional<QString> shiftStart;
    const std::optional<QString> shiftEnd;
    const std::optional<double> usdRate;
    const std::optional<double> eurRate;
    // Upper-case currency code → rate.
    const std::optional<QMap<QString, double>> exchangeRates;
    const std::optional<bool> taxStateEnabled;
    const std::optional<double> taxStateRate;
    const std::optional<QString> taxStateLabel;
    const std::optional<bool> taxServiceEnabled;
    const std::optional<double> taxServiceRate;
    const std::optional<QString> taxServiceLabel;
    const std::optional<QStringList> itemNotePresets;
    const std::optional<Json> receiptLayout;
};

struct SaveFloorPlanCommand
{
    // The save payload of FloorPlanMapper::toSavePayload: an array of floor objects.
    const Json floors = Json::array();
};
