#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The colour of a menu variant or category from the text the server stores: an English or Arabic
// colour word, or a hexadecimal colour. None for blank text, "default" or anything unreadable.
std::optional<QColor> menuColorFromString(const QString &text);

// "#RRGGBB" (opaque) or "#AARRGGBB", the "#" optional.
std::optional<QColor> tryParseHexColor(const QString &text);
