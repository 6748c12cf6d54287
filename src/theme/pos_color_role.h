#pragma once

#include <QColor>

// What a painted colour means. Painters, icons and rings ask for a meaning; posRoleColor is the
// one place that maps it onto the palette, as the style sheet's roles do for widgets.
enum class PosColorRole {
    // Grounds.
    pageGround,    // behind the cards of a page
    surface,       // cards, panels, dialogs
    softGround,    // toolbar segments, disabled grounds
    chipGround,    // pills, keys, idle chips
    // Lines.
    line,          // card borders, dividers
    idleLine,      // switch tracks, the plan's grid
    offLine,       // a switched-off stripe
    // Text and icons.
    text,
    mutedText,     // secondary text, idle icons
    chipText,      // names on light pills
    onAccent,      // text and icons on an accent or dark fill
    // States.
    accent,        // the brand: filled buttons, selection, amounts due
    accentDeep,    // where a band shading to the accent starts
    danger,        // destructive actions, failures
    dangerGround,
    dangerDeep,    // an open table in the editor
    warning,       // offline and time-out warnings
    attention,     // a mode that is on, a note to heed
    attentionGround,
    attentionLine,
    success,       // kitchen dispatch, cash, running
    successStrong, // a paid invoice
    successGround,
    successLine,
    successDeep,   // a free table in the editor, text of a green pill
    pending,       // a pending invoice
    pendingGround,
    pendingLine,
    info,          // information, delivery
    waiting,       // a table waiting for acceptance
    // Shadows and the dimming behind a sheet: black, at an opacity.
    shade,
    accentGround,  // a banner in the brand's colour
    // Table tiles and picked destructive chips.
    dangerSoft,    // an open table's tile, a picked destructive chip
    dangerInk,     // text on dangerSoft
    successSoft,   // a free table's tile
    successInk,    // text on successSoft
    vacant,        // a free table's edge
    infoGround,    // a free delivery slot's tile
    infoSoft,      // an open delivery slot's tile
    infoLine,      // a free delivery slot's edge
    infoStrong,    // an open delivery slot's edge, the delivery heading
    infoInk,       // text on info grounds
    // The table-order screen's regions.
    disabled,      // the icon of a control that cannot be tapped now
    noticeGround,  // the band telling that another terminal is on the table
    noticeText,
};

QColor posRoleColor(PosColorRole role);

// The role's colour with the given opacity (0 … 1).
QColor posRoleColor(PosColorRole role, double opacity);
