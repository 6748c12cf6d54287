#pragma once

#include "core/json.h"

#include <QMetaType>
#include <QRectF>
#include <QString>

#include <optional>

// Types that several test tables carry. Declared once, since suites compile several test files as
// one unit.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QRectF>)
