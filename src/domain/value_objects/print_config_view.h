#pragma once

#include "core/json.h"

#include <QList>

// The print configuration lists as edited, handed to validation.
struct PrintConfigView
{
    const QList<Json> stations;
    const QList<Json> categories;
    const QList<Json> items;
};

// The same lists, validated and normalised.
struct PrintConfigValidationResult
{
    const QList<Json> stations;
    const QList<Json> categories;
    const QList<Json> items;
};
