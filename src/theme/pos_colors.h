#pragma once

#include <QColor>

// The fixed colours of the interface.
namespace PosColors {
inline const QColor brandRed{0xE9, 0x25, 0x2E};       // seed, accent, filled buttons
inline const QColor brandRedDeep{0xC4, 0x1E, 0x26};   // where a band shading to the brand red starts
inline const QColor pageBackground{0xF4, 0xF5, 0xF7};
inline const QColor darkText{0x11, 0x18, 0x27};
inline const QColor greyText{0x6B, 0x72, 0x80};       // unselected navigation labels
inline const QColor cardBorder{0xE5, 0xE7, 0xEB};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor dangerRed{0xDC, 0x26, 0x26};      // destructive actions, failure snack bars
inline const QColor amber{0xF5, 0x9E, 0x0B};          // offline and time-out warnings
inline const QColor kitchenGreen{0x10, 0xB9, 0x81};   // kitchen dispatch, cash
inline const QColor activeAmber{0xB4, 0x53, 0x09};    // a toolbar mode that is on
inline const QColor activeAmberBackground{0xFF, 0xFB, 0xEB};
inline const QColor offWhite{0xF9, 0xFA, 0xFB};       // toolbar segments, disabled backgrounds
inline const QColor chipGrey{0xF3, 0xF4, 0xF6};       // pills, keys
inline const QColor darkGrey{0x37, 0x41, 0x51};       // names on light pills
inline const QColor slateLine{0xCB, 0xD5, 0xE1};      // switch tracks, the plan's grid
inline const QColor greyLine{0xD1, 0xD5, 0xDB};       // a switched-off stripe
inline const QColor paleRed{0xFE, 0xF2, 0xF2};        // ground of a failure banner
inline const QColor amberLine{0xFD, 0xE6, 0x8A};      // border of a note band
inline const QColor deepGreen{0x15, 0x80, 0x3D};      // a paid invoice
inline const QColor paleGreen{0xF0, 0xFD, 0xF4};
inline const QColor greenLine{0xBB, 0xF7, 0xD0};
inline const QColor darkGreen{0x04, 0x78, 0x57};      // a free table in the editor, text of a green pill
inline const QColor orange{0xD9, 0x77, 0x06};         // a pending invoice
inline const QColor paleOrange{0xFF, 0xF7, 0xED};
inline const QColor orangeLine{0xFE, 0xD7, 0xAA};
inline const QColor blue{0x3B, 0x82, 0xF6};           // information, delivery
inline const QColor strongBlue{0x25, 0x63, 0xEB};     // a table waiting for acceptance
inline const QColor deepRed{0xB9, 0x1C, 0x1C};        // an open table in the editor
inline const QColor paleBrand{0xFD, 0xEC, 0xEC};      // ground of a banner in the brand's colour
inline const QColor scrollHandle{0x86, 0x8E, 0x9B};   // a scroll bar's handle: 3:1 on white

// The table tiles of the transfer picker and the void dialog's picked chip.
inline const QColor softRed{0xFE, 0xE2, 0xE2};        // an open table's tile, a picked destructive chip
inline const QColor inkRed{0x99, 0x1B, 0x1B};         // text on soft red
inline const QColor softGreen{0xDC, 0xFC, 0xE7};      // a free table's tile
inline const QColor inkGreen{0x14, 0x53, 0x2D};       // text on soft green
inline const QColor freeGreen{0x16, 0xA3, 0x4A};      // a free table's edge
inline const QColor paleBlue{0xEF, 0xF6, 0xFF};       // a free delivery slot's tile
inline const QColor softBlue{0xBF, 0xDB, 0xFE};       // an open delivery slot's tile
inline const QColor blueLine{0x93, 0xC5, 0xFD};       // a free delivery slot's edge
inline const QColor inkBlue{0x1E, 0x3A, 0x8A};        // text on blue grounds

// The colour with the given opacity (0 … 1).
inline QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}
} // namespace PosColors

// The table-order screen's notice band.
namespace PosColors {
inline const QColor paleAmber{0xFE, 0xF3, 0xC7};  // ground of a notice band
inline const QColor brownAmber{0x92, 0x40, 0x0E}; // its text and icon
} // namespace PosColors
