#pragma once

#include <QString>

#include <optional>

// "colour · size" of an order line; a blank or "default" colour and a blank size are left out.
std::optional<QString> formatOrderLineVariantSubtitle(const std::optional<QString> &color,
                                                      const std::optional<QString> &size);
