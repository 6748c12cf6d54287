#pragma once

#include <QColor>

// The fixed colours of the interface.
namespace PosColors {
inline const QColor brandRed{0xE9, 0x25, 0x2E};       // seed, accent, filled buttons
inline const QColor pageBackground{0xF4, 0xF5, 0xF7};
inline const QColor darkText{0x11, 0x18, 0x27};
inline const QColor greyText{0x6B, 0x72, 0x80};       // unselected navigation labels
inline const QColor cardBorder{0xE5, 0xE7, 0xEB};
inline const QColor white{0xFF, 0xFF, 0xFF};
} // namespace PosColors
