/*
 * Maps each colour role onto a palette entry, with a second overload that sets the opacity on the
 * result. Roles may share an entry: line and disabled both give cardBorder, waiting and infoStrong
 * both give strongBlue. Changing that palette colour therefore changes both meanings, while
 * changing a case here moves one role alone.
 */
#include "theme/pos_color_role.h"

#include "theme/pos_colors.h"

QColor posRoleColor(PosColorRole role)
{
    using namespace PosColors;
    // There is no default case, so a compiler that checks switches over enums can point out a role
    // added without a colour.
    switch (role) {
    case PosColorRole::pageGround: return pageBackground;
    case PosColorRole::surface: return white;
    case PosColorRole::softGround: return offWhite;
    case PosColorRole::chipGround: return chipGrey;
    case PosColorRole::line: return cardBorder;
    case PosColorRole::idleLine: return slateLine;
    case PosColorRole::offLine: return greyLine;
    case PosColorRole::text: return darkText;
    case PosColorRole::mutedText: return greyText;
    case PosColorRole::chipText: return darkGrey;
    case PosColorRole::onAccent: return white;
    case PosColorRole::accent: return brandRed;
    case PosColorRole::accentDeep: return brandRedDeep;
    case PosColorRole::danger: return dangerRed;
    case PosColorRole::dangerGround: return paleRed;
    case PosColorRole::dangerDeep: return deepRed;
    case PosColorRole::warning: return amber;
    case PosColorRole::attention: return activeAmber;
    case PosColorRole::attentionGround: return activeAmberBackground;
    case PosColorRole::attentionLine: return amberLine;
    case PosColorRole::success: return kitchenGreen;
    case PosColorRole::successStrong: return deepGreen;
    case PosColorRole::successGround: return paleGreen;
    case PosColorRole::successLine: return greenLine;
    case PosColorRole::successDeep: return darkGreen;
    case PosColorRole::pending: return orange;
    case PosColorRole::pendingGround: return paleOrange;
    case PosColorRole::pendingLine: return orangeLine;
    case PosColorRole::info: return blue;
    case PosColorRole::waiting: return strongBlue;
    // Plain black, the one role without a palette entry; its users pass an opacity to the other
    // overload.
    case PosColorRole::shade: return QColor(Qt::black);
    case PosColorRole::accentGround: return paleBrand;
    case PosColorRole::dangerSoft: return softRed;
    case PosColorRole::dangerInk: return inkRed;
    case PosColorRole::successSoft: return softGreen;
    case PosColorRole::successInk: return inkGreen;
    case PosColorRole::vacant: return freeGreen;
    case PosColorRole::infoGround: return paleBlue;
    case PosColorRole::infoSoft: return softBlue;
    case PosColorRole::infoLine: return blueLine;
    case PosColorRole::infoStrong: return strongBlue;
    case PosColorRole::infoInk: return inkBlue;
    case PosColorRole::disabled: return cardBorder;
    case PosColorRole::noticeGround: return paleAmber;
    case PosColorRole::noticeText: return brownAmber;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return darkText;
}

// The opacity replaces the colour's own alpha and is not multiplied with it: shade at 0.5 is
// half-transparent black.
QColor posRoleColor(PosColorRole role, double opacity)
{
    return PosColors::withAlpha(posRoleColor(role), opacity);
}
