/*
 * Builds the Qt style sheet text for widgets that carry a posRole property, and for check boxes
 * and scroll bars. Small helpers turn a colour, or a text size and weight, into CSS declarations;
 * posKitStyleSheet puts them into a local table of selectors and bodies, then writes each row as
 * one rule. The scale reaches the text declarations alone, while paddings, borders, radii and
 * minimum sizes stay in fixed pixels. Nothing is kept between calls, so another scale needs
 * another call and the new text set again.
 */
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"

#include <QStringList>

namespace {

// One row of the table, before it becomes a rule. The braces are not part of either field: the
// loop at the end of posKitStyleSheet adds them, so a brace written in a row would break the rule
// and could spoil the ones after it. A widget may match several rows, and their declarations are
// then merged property by property.
struct KitRule
{
    // Points at a string literal, which lives as long as the program, so the row owns nothing
    // here. The text is later read as Latin-1. It may list several selectors with commas, but each
    // must be complete: a state such as :pressed belongs only to the selector it is written on,
    // which is why the row for pressed keys repeats it five times.
    const char *selector;
    // The declarations alone. In them min-width and min-height measure the content, and padding
    // and border come on top. An iconButton is thus 32 + 6 + 6 = 44 px wide at least, a textButton
    // 32 + 6 + 6 = 44 px high, and an oskChip 22 + 3 + 3 + 1 + 1 = 30 px high. Changing a padding
    // changes the area a finger can hit, so the two numbers have to be adjusted together.
    QString body;
};

// Gives a run of declarations without a selector, so it can be a whole body, as for errorTitle, or
// be inserted into a longer one. Where it is inserted it comes last, and the declaration before it
// must end in a semicolon, or the two run together and are lost. A colour set by the style sheet
// wins over the widget's palette, so a label whose colour is changed through its palette at run
// time needs kitFont instead.
QString kitText(double scale, double size, int weight, const QColor &color)
{
    // Designated initialisers have to follow the order in which the fields are declared, here
    // color, fontSize, fontWeight. Fields that are not named keep their defaults. The
    // languageBadge row does not come through here: it fills a PosTextStyle itself, because it
    // names its own font family.
    return PosTypography::arabic({.color = color, .fontSize = size, .fontWeight = weight}).toStyleSheet(scale);
}

// A text size and weight without a colour: the widget's palette gives it.
QString kitFont(double scale, double size, int weight)
{
    // The colour field is left at its default on purpose of the rows that use this, such as
    // metricValue, filterChip and actionTile. Switching one of them to kitText would fix its text
    // to a single colour in every state.
    return PosTypography::arabic({.fontSize = size, .fontWeight = weight}).toStyleSheet(scale);
}

// Opaque palette colours and the translucent ones from withAlpha both pass through here, so the
// conversion has to carry the alpha. Were it dropped, a ground meant as a 12 percent tint would
// come out as solid brand red, with red letters on it.
QString kitCss(const QColor &color)
{
    return posCssColor(color);
}

} // namespace

// A row matches the whole value of posRole: saveButton and saveButtonFull are two roles, and a
// value without a row matches nothing, so a misspelt role leaves the widget in its default look
// without any message. The type in the selector counts too: QFrame[...] also takes subclasses such
// as QLabel, *[...] takes any widget, but QPushButton[...] leaves a QToolButton alone. Qt matches
// the property when it polishes the widget; after a later change of posRole the widget must be
// unpolished and polished again before the new row shows.
QString posKitStyleSheet(double scale)
{
    using namespace PosColors;
    // Serves as a fill as well as an outline: the divider and orderDivider rows paint their whole
    // ground with it. A darker border therefore also darkens those separating lines.
    const QString border = kitCss(cardBorder);
    // Taken straight from the palette, not through posRoleColor. Pointing PosColorRole::accent at
    // another colour would leave accentText, accentFill and the selection ground as they are,
    // while rows that ask for a role, such as alertText or pendingText, follow the mapping.
    const QString red = kitCss(brandRed);
    // Ground of a pressed textButton and of a checked oskChip or oskAction. At an opacity of 0.12
    // over white, 88 percent of the white remains: brand red (233, 37, 46) shows as about (252,
    // 229, 230). On a darker ground the result is darker too, since what lies beneath shows
    // through.
    const QString redTint = kitCss(withAlpha(brandRed, 0.12));
    // For iconButton and cartIconButton, whose normal ground is transparent. A thin layer of the
    // dark text colour dims whatever the button lies on, so one value does for white bars and grey
    // panels alike. Over white, (17, 24, 39) at 0.08 shows as about (236, 237, 238).
    const QString pressed = kitCss(withAlpha(darkText, 0.08));
    // The same colour as the keys' outline, so a held key becomes one even area without a visible
    // edge. It is opaque, unlike the tint above, and replaces the keys' own ground: (243, 244,
    // 246) turns into (229, 231, 235) while the finger is down.
    const QString keyPressed = kitCss(cardBorder);

    // The order of rows matters where two selectors weigh the same, because then the later one
    // wins. A checked oskAction that is held down matches :pressed and :checked alike; :checked
    // stands later, so the red tint stays. The scroll handle's :pressed row must likewise follow
    // its :vertical and :horizontal rows, or the handle would not darken. A state added to a
    // selector makes it weigh more, so a checked oskChip gets red letters over the grey of its
    // base row wherever the two stand. Placeholders count afresh in each body, and one may be used
    // twice, as %2 is in that checked row.
    const QList<KitRule> rules = {
        // A check box is tapped, not clicked: a box a fingertip can hit.
        {"QCheckBox", QStringLiteral("min-height: 44px; spacing: 10px;")},
        {"QCheckBox::indicator", QStringLiteral("width: 26px; height: 26px;")},
        // A finger needs 44 px whatever the icon's size.
        {"QToolButton[posRole=\"iconButton\"]",
         QStringLiteral("background-color: transparent; border: none; border-radius: 10px; padding: 6px;"
                        " min-width: 32px; min-height: 32px;")},
        {"QToolButton[posRole=\"iconButton\"]:pressed", QStringLiteral("background-color: %1;").arg(pressed)},
        // The small icons of a cart line: no inner margin, 30 x 30 at least.
        {"QToolButton[posRole=\"cartIconButton\"]",
         QStringLiteral("background-color: transparent; border: none; border-radius: 6px; padding: 0px;"
                        " min-width: 30px; min-height: 30px;")},
        {"QToolButton[posRole=\"cartIconButton\"]:pressed", QStringLiteral("background-color: %1;").arg(pressed)},
        {"QPushButton[posRole=\"textButton\"]",
         QStringLiteral("background-color: transparent; border: none; border-radius: 8px; padding: 6px 10px;"
                        " min-height: 32px; %1")
             .arg(kitText(scale, 13, 700, brandRed))},
        {"QPushButton[posRole=\"textButton\"]:pressed", QStringLiteral("background-color: %1;").arg(redTint)},
        {"QPushButton[posRole=\"dangerText\"]",
         QStringLiteral("background-color: transparent; border: none; border-radius: 8px; padding: 6px 10px;"
                        " min-height: 32px; %1")
             .arg(kitText(scale, 13, 700, dangerRed))},
        {"QPushButton[posRole=\"dangerText\"]:pressed",
         QStringLiteral("background-color: %1;").arg(kitCss(withAlpha(dangerRed, 0.1)))},
        {"QPushButton[posRole=\"outlined\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 8px; padding: 10px 16px; %2")
             .arg(border, kitText(scale, 14, 700, darkText))},
        {"QPushButton[posRole=\"outlined\"]:pressed", QStringLiteral("background-color: %1;").arg(kitCss(chipGrey))},
        {"QFrame[posRole=\"kitCard\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 16px;").arg(border)},
        {"QFrame[posRole=\"dialogFrame\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 16px;").arg(border)},
        {"QFrame[posRole=\"pickerFrame\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 20px;").arg(border)},
        // Grounds and text colours only: the widget keeps its own size, font and frame.
        {"*[posRole=\"pageGround\"]", QStringLiteral("background-color: %1;").arg(kitCss(pageBackground))},
        {"*[posRole=\"surface\"]", QStringLiteral("background-color: #ffffff;")},
        {"*[posRole=\"mutedText\"]", QStringLiteral("color: %1;").arg(kitCss(greyText))},
        {"*[posRole=\"accentText\"]", QStringLiteral("color: %1;").arg(red)},
        {"*[posRole=\"bodyText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::text)))},
        {"*[posRole=\"alertText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::danger)))},
        {"*[posRole=\"successText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::success)))},
        {"*[posRole=\"attentionText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::attention)))},
        {"*[posRole=\"pendingText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::pending)))},
        {"*[posRole=\"chipText\"]", QStringLiteral("color: %1;").arg(kitCss(posRoleColor(PosColorRole::chipText)))},
        {"*[posRole=\"softGround\"]", QStringLiteral("background-color: %1;").arg(kitCss(posRoleColor(PosColorRole::softGround)))},
        {"*[posRole=\"chipGround\"]", QStringLiteral("background-color: %1;").arg(kitCss(posRoleColor(PosColorRole::chipGround)))},
        {"*[posRole=\"divider\"]", QStringLiteral("background-color: %1; border: none;").arg(border)},
        {"*[posRole=\"accentFill\"]", QStringLiteral("background-color: %1; border: none;").arg(red)},
        {"*[posRole=\"errorTitle\"]", kitText(scale, 19, 900, darkText)},
        {"*[posRole=\"errorBody\"]", kitText(scale, 14, 400, greyText)},
        {"*[posRole=\"errorDetail\"]", kitText(scale, 12, 400, greyText)},
        {"*[posRole=\"bannerTitle\"]", kitText(scale, 13, 700, darkText)},
        {"*[posRole=\"bannerDetail\"]", kitText(scale, 11, 400, greyText)},
        {"*[posRole=\"snackText\"]", kitText(scale, 14, 600, white)},

        {"QFrame[posRole=\"oskPanel\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 14px;").arg(border)},
        {"*[posRole=\"oskTitle\"]", kitText(scale, 13, 800, darkText)},
        {"QPushButton[posRole=\"oskChip\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 14px; padding: 3px 12px;"
                        " min-height: 22px; %3")
             .arg(kitCss(chipGrey), border, kitText(scale, 12, 700, greyText))},
        {"QPushButton[posRole=\"oskChip\"]:checked",
         QStringLiteral("background-color: %1; border: 1px solid %2; color: %2;").arg(redTint, red)},
        {"QPushButton[posRole=\"oskKey\"], QPushButton[posRole=\"oskKeyCompact\"], QPushButton[posRole=\"oskAction\"],"
         " QPushButton[posRole=\"numKey\"], QPushButton[posRole=\"numKeyCompact\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 8px; padding: 0px;")
             .arg(kitCss(chipGrey), border)},
        {"QPushButton[posRole=\"oskKey\"]", kitText(scale, 16, 600, darkText)},
        {"QPushButton[posRole=\"oskKeyCompact\"]", kitText(scale, 14, 600, darkText)},
        {"QPushButton[posRole=\"numKey\"]", kitText(scale, 20, 700, darkText)},
        {"QPushButton[posRole=\"numKeyCompact\"]", kitText(scale, 16, 700, darkText)},
        {"QPushButton[posRole=\"oskKey\"]:pressed, QPushButton[posRole=\"oskKeyCompact\"]:pressed,"
         " QPushButton[posRole=\"oskAction\"]:pressed, QPushButton[posRole=\"numKey\"]:pressed,"
         " QPushButton[posRole=\"numKeyCompact\"]:pressed",
         QStringLiteral("background-color: %1;").arg(keyPressed)},
        {"QPushButton[posRole=\"oskAction\"]:checked",
         QStringLiteral("background-color: %1; border: 1px solid %2;").arg(redTint, red)},
        {"QFrame[posRole=\"numPad\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 14px;").arg(border)},
        {"*[posRole=\"numTitle\"]", kitText(scale, 12, 600, greyText)},

        // Fusion draws the handle in the button colour, white on the white of a dialog or panel:
        // a grey handle on a pale track shows that there is more below, and how much.
        {"QScrollBar:vertical",
         QStringLiteral("background: %1; border: none; width: %2px; margin: 0px;").arg(kitCss(chipGrey)).arg(PosSize::scrollBar)},
        {"QScrollBar:horizontal",
         QStringLiteral("background: %1; border: none; height: %2px; margin: 0px;").arg(kitCss(chipGrey)).arg(PosSize::scrollBar)},
        {"QScrollBar::handle:vertical",
         QStringLiteral("background: %1; border-radius: %2px; margin: 2px; min-height: %3px;")
             .arg(kitCss(scrollHandle)).arg(PosRadius::track).arg(PosSize::scrollHandle)},
        {"QScrollBar::handle:horizontal",
         QStringLiteral("background: %1; border-radius: %2px; margin: 2px; min-width: %3px;")
             .arg(kitCss(scrollHandle)).arg(PosRadius::track).arg(PosSize::scrollHandle)},
        {"QScrollBar::handle:pressed", QStringLiteral("background: %1;").arg(kitCss(greyText))},
        // No arrow buttons: the handle and a finger on the content scroll.
        {"QScrollBar::add-line, QScrollBar::sub-line",
         QStringLiteral("border: none; background: none; width: 0px; height: 0px;")},
        {"QScrollBar::add-page, QScrollBar::sub-page", QStringLiteral("background: none;")},

        {"QLineEdit[posRole=\"fieldEditor\"], QPlainTextEdit[posRole=\"fieldEditor\"]",
         QStringLiteral("background: transparent; border: none; selection-background-color: %1;"
                        " selection-color: #ffffff; lineedit-password-character: 8226; %2")
             .arg(red, kitText(scale, 14, 500, darkText))},
        {"*[posRole=\"fieldLabel\"]", kitText(scale, 12, 700, darkText)},
        {"*[posRole=\"fieldHelper\"]", kitText(scale, 10, 400, greyText)},

        {"QFrame[posRole=\"headerPanel\"]", QStringLiteral("background-color: #ffffff; border: none;")},
        {"*[posRole=\"headerTitle\"]", kitText(scale, 20, 900, darkText)},
        {"*[posRole=\"headerTitleLarge\"]", kitText(scale, 24, 900, darkText)},
        {"*[posRole=\"headerName\"]", kitText(scale, 11, 500, greyText)},
        {"*[posRole=\"headerNameLarge\"]", kitText(scale, 13, 500, greyText)},
        {"QFrame[posRole=\"userChip\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 14px;")
             .arg(kitCss(chipGrey), border)},
        {"*[posRole=\"userChipName\"]", kitText(scale, 11, 700, darkGrey)},
        {"*[posRole=\"pickerTitle\"]", kitText(scale, 18, 900, darkText)},
        {"*[posRole=\"languageBadge\"]",
         PosTextStyle{.color = darkText, .fontSize = 13, .fontWeight = 700, .fontFamily = QStringLiteral("Noto Sans")}
             .toStyleSheet(scale)},
        {"*[posRole=\"languageName\"]", kitText(scale, 15, 700, darkText)},

        {"*[posRole=\"dialogTitlePhone\"]", kitText(scale, 15, 900, darkText)},
        {"*[posRole=\"dialogTitleCompact\"]", kitText(scale, 16, 900, darkText)},
        {"*[posRole=\"dialogTitleDesktop\"]", kitText(scale, 17, 900, darkText)},
        {"*[posRole=\"dialogSubtitle\"]", kitText(scale, 11, 600, greyText)},
        {"*[posRole=\"dialogSubtitleDesktop\"]", kitText(scale, 12, 600, greyText)},
        {"*[posRole=\"dialogHeadTitle\"]", kitText(scale, 12, 700, greyText)},
        {"*[posRole=\"dialogHeadName\"]", kitText(scale, 16, 900, darkText)},
        {"*[posRole=\"dialogBandTitle\"]", kitText(scale, 12, 700, withAlpha(white, 0.9))},
        {"*[posRole=\"dialogBandName\"]", kitText(scale, 17, 900, white)},
        {"*[posRole=\"optionTitle\"]", kitText(scale, 13, 800, darkText)},
        {"*[posRole=\"optionSubtitle\"]", kitText(scale, 11, 400, greyText)},
        {"*[posRole=\"setupPrompt\"]", kitText(scale, PosTextSize::heading, 500, darkText)},
        {"*[posRole=\"actionTile\"]", kitFont(scale, 14, 900)},
        {"*[posRole=\"toolbarButton\"]", kitFont(scale, 10, 800)},
        {"*[posRole=\"guestsCaption\"]", kitText(scale, 10, 700, greyText)},
        {"*[posRole=\"guestsCount\"]", kitText(scale, 17, 900, darkText)},
        {"*[posRole=\"guestsCountPhone\"]", kitText(scale, 15, 900, darkText)},
        {"*[posRole=\"toolbarUserName\"]", kitText(scale, 11, 900, darkText)},
        {"*[posRole=\"toolbarUserRole\"]", kitText(scale, 9, 600, greyText)},
        {"*[posRole=\"cartFilled\"]", kitFont(scale, 14, 800)},

        {"*[posRole=\"settingsPage\"]", QStringLiteral("background-color: #ffffff;")},
        {"QFrame[posRole=\"settingsHeaderBar\"]",
         QStringLiteral("background-color: #ffffff; border: none; border-bottom: 1px solid %1;").arg(border)},
        {"QFrame[posRole=\"settingsFooterBar\"]",
         QStringLiteral("background-color: #ffffff; border: none; border-top: 1px solid %1;").arg(border)},
        {"*[posRole=\"sidebarLabel\"]", kitText(scale, 13, 600, darkText)},
        {"*[posRole=\"sidebarLabelSelected\"]", kitText(scale, 13, 800, brandRed)},
        {"*[posRole=\"sidebarLabelDense\"]", kitText(scale, 12, 600, darkText)},
        {"*[posRole=\"sidebarLabelDenseSelected\"]", kitText(scale, 12, 800, brandRed)},
        {"*[posRole=\"sectionLabel\"]", kitText(scale, 10, 800, greyText)},
        {"QFrame[posRole=\"userCard\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
             .arg(kitCss(chipGrey), border)},
        {"*[posRole=\"userCardName\"]", kitText(scale, 12, 700, darkText)},
        {"*[posRole=\"pageTitle\"]", kitText(scale, 18, 900, darkText)},
        {"*[posRole=\"pageSubtitle\"]", kitText(scale, 12, 600, greyText)},
        {"QFrame[posRole=\"settingsPanel\"], QFrame[posRole=\"metricBox\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 12px;").arg(border)},
        {"*[posRole=\"panelTitle\"]", kitText(scale, 14, 800, darkText)},
        {"*[posRole=\"panelSubtitle\"]", kitText(scale, 12, 400, greyText)},
        {"*[posRole=\"summaryCaption\"]", kitText(scale, 12, 600, greyText)},
        {"*[posRole=\"summaryValue\"]", kitText(scale, 28, 900, darkText)},
        {"*[posRole=\"summaryNote\"]", kitText(scale, 12, 400, greyText)},
        {"*[posRole=\"summaryPeriod\"]", kitText(scale, 12, 700, brandRed)},
        {"*[posRole=\"metricLabel\"]", kitText(scale, 11, 600, greyText)},
        {"*[posRole=\"metricValue\"]", kitFont(scale, 18, 900)},
        {"*[posRole=\"bannerText\"]", kitFont(scale, 13, 500)},
        {"*[posRole=\"emptyText\"]", kitText(scale, 13, 600, greyText)},
        {"*[posRole=\"tableHead\"]", kitText(scale, 11, 800, greyText)},
        // The save button paints itself (its colours are the brand's); the style sheet gives its font.
        {"*[posRole=\"saveButton\"], *[posRole=\"saveButtonFull\"]", kitFont(scale, 15, 800)},

        {"*[posRole=\"fieldError\"]", kitText(scale, 11, 600, dangerRed)},
        {"QLineEdit[posRole=\"dateFieldEditor\"]",
         QStringLiteral("background: transparent; border: none; selection-background-color: %1;"
                        " selection-color: #ffffff; %2")
             .arg(red, kitText(scale, 13, 800, darkText))},
        {"QFrame[posRole=\"filterCard\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 14px;").arg(border)},
        {"QFrame[posRole=\"filterLockedCard\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
             .arg(kitCss(withAlpha(brandRed, 0.06)), kitCss(withAlpha(brandRed, 0.25)))},
        {"*[posRole=\"filterCaption\"]", kitText(scale, 11, 600, greyText)},
        {"*[posRole=\"filterValue\"]", kitText(scale, 14, 800, darkText)},
        {"*[posRole=\"filterChip\"]", kitFont(scale, 13, 700)},
        {"*[posRole=\"modeOption\"]", kitText(scale, 13, 700, darkText)},
        {"*[posRole=\"modeOptionSelected\"]", kitText(scale, 13, 800, brandRed)},
        {"QFrame[posRole=\"periodLabelBox\"]",
         QStringLiteral("background-color: #ffffff; border: 1px solid %1; border-radius: 10px;").arg(border)},
        {"*[posRole=\"periodLabel\"]", kitText(scale, 12, 700, darkText)},
        {"*[posRole=\"settingsWarning\"]", kitText(scale, 12, 700, activeAmber)},
        {"QLabel[posRole=\"keyChip\"]",
         QStringLiteral("background-color: %1; border-radius: 6px; padding: 2px 6px; font-family: monospace; %2")
             .arg(kitCss(chipGrey), kitText(scale, 11, 600, darkGrey))},
        {"QLabel[posRole=\"accentChip\"]",
         QStringLiteral("background-color: %1; border-radius: 9px; padding: 2px 8px; %2")
             .arg(kitCss(withAlpha(brandRed, 0.1)), kitText(scale, 11, 800, brandRed))},
        {"QLabel[posRole=\"greenChip\"]",
         QStringLiteral("background-color: %1; border-radius: 9px; padding: 2px 8px; %2")
             .arg(kitCss(withAlpha(kitchenGreen, 0.12)), kitText(scale, 11, 800, QColor(0x04, 0x78, 0x57)))},
        {"*[posRole=\"signInTitle\"]", kitText(scale, 26, 900, brandRed)},
        {"*[posRole=\"signInTitlePhone\"]", kitText(scale, 22, 900, brandRed)},
        {"*[posRole=\"signInSubtitle\"]", kitText(scale, 14, 500, greyText)},
        {"*[posRole=\"signInRestaurant\"]", kitText(scale, 15, 800, brandRed)},
        {"*[posRole=\"formError\"]", kitText(scale, 13, 600, dangerRed)},
        {"QFrame[posRole=\"infoBox\"]",
         QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;").arg(kitCss(offWhite), border)},

        {"QFrame[posRole=\"orderToolbar\"]",
         QStringLiteral("background-color: #ffffff; border: none; border-bottom: 1px solid %1;").arg(border)},
        {"QFrame[posRole=\"orderToolbarRow\"]",
         QStringLiteral("background-color: #ffffff; border: none; border-bottom: 1px solid %1;").arg(border)},
        {"QFrame[posRole=\"orderBusyBox\"]",
         QStringLiteral("background-color: %1; border: none; border-radius: 8px;").arg(kitCss(chipGrey))},
        {"QFrame[posRole=\"tableSegment\"]",
         QStringLiteral("background-color: %1; border: none;").arg(kitCss(offWhite))},
        {"QFrame[posRole=\"tableBadge\"]", QStringLiteral("background-color: %1; border: none; border-radius: 8px;").arg(red)},
        {"*[posRole=\"tableBadgeText\"]", kitText(scale, 14, 800, white)},
        {"*[posRole=\"tableBadgeTextCompact\"]", kitText(scale, 12, 800, white)},
        {"*[posRole=\"tableTitle\"]", kitText(scale, 13, 800, darkText)},
        {"*[posRole=\"tableTitleCompact\"]", kitText(scale, 12, 800, darkText)},
        {"*[posRole=\"tableOrderNumber\"]", kitText(scale, 10, 800, brandRed)},
        {"*[posRole=\"tableSubtitle\"]", kitText(scale, 10, 500, greyText)},
        {"QFrame[posRole=\"softLockBanner\"]",
         QStringLiteral("background-color: %1; border: none;").arg(kitCss(posRoleColor(PosColorRole::noticeGround)))},
        {"*[posRole=\"softLockText\"]", kitText(scale, 12, 600, posRoleColor(PosColorRole::noticeText))},
        {"*[posRole=\"orderSnackText\"]", kitText(scale, 13, 600, white)},
        {"QFrame[posRole=\"orderRegion\"]", QStringLiteral("background-color: %1; border: none;").arg(kitCss(pageBackground))},
        {"QFrame[posRole=\"orderDrawer\"]", QStringLiteral("background-color: #ffffff; border: none;")},
        {"QFrame[posRole=\"orderDivider\"]", QStringLiteral("background-color: %1; border: none;").arg(border)},
        {"*[posRole=\"orderDrawerTitle\"]", kitText(scale, 15, 800, darkText)},
        {"QFrame[posRole=\"cartFooter\"]",
         QStringLiteral("background-color: #ffffff; border: none; border-top: 1px solid %1;").arg(border)},
        {"*[posRole=\"cartTotalLabel\"]", kitText(scale, 12, 600, greyText)},
        {"*[posRole=\"cartTotalAmount\"]", kitText(scale, 13, 800, darkText)},
        {"*[posRole=\"cartGrandLabel\"]", kitText(scale, 14, 800, darkText)},
        {"*[posRole=\"cartGrandAmount\"]", kitText(scale, 20, 900, brandRed)},
        {"*[posRole=\"cartHint\"]", kitText(scale, 11, 700, brandRed)},
        {"*[posRole=\"cartNoteText\"]", kitText(scale, 12, 500, darkText)},
        {"*[posRole=\"cartNoteHint\"]", kitText(scale, 12, 500, greyText)},
        {"*[posRole=\"cartActionButton\"]", kitFont(scale, 12, 800)},
        {"QFrame[posRole=\"cartPendingPill\"]",
         QStringLiteral("background-color: %1; border: none; border-radius: 9px;").arg(kitCss(withAlpha(amber, 0.16)))},
        {"*[posRole=\"cartPendingPillText\"]", kitText(scale, 11, 800, posRoleColor(PosColorRole::attention))},

        {"*[posRole=\"tenderCaption\"]", kitText(scale, 12, 700, greyText)},
        {"*[posRole=\"tenderDue\"]", kitText(scale, 14, 900, brandRed)},
        {"*[posRole=\"tenderValueMuted\"]", kitText(scale, 14, 900, greyText)},
        {"*[posRole=\"tenderValueOk\"]", kitText(scale, 14, 900, kitchenGreen)},
        {"*[posRole=\"tenderValueShort\"]", kitText(scale, 14, 900, dangerRed)},
        {"*[posRole=\"tenderChangeCaption\"]", kitText(scale, 12, 800, greyText)},
        {"*[posRole=\"tenderChangeCaptionCompact\"]", kitText(scale, 11, 800, greyText)},
        {"*[posRole=\"tenderChangeMuted\"]", kitText(scale, 15, 900, greyText)},
        {"*[posRole=\"tenderChangeOk\"]", kitText(scale, 15, 900, kitchenGreen)},
        {"*[posRole=\"tenderChangeShort\"]", kitText(scale, 15, 900, dangerRed)},
        {"*[posRole=\"tenderNote\"]", kitText(scale, 10, 700, greyText)},
        {"*[posRole=\"tenderNoteDanger\"]", kitText(scale, 10, 700, dangerRed)},
        {"*[posRole=\"tenderSurplus\"]", kitText(scale, 11, 700, greyText)},
        {"*[posRole=\"settleSummaryText\"]", kitText(scale, 13, 600, darkText)},
        {"*[posRole=\"receiptHint\"]", kitText(scale, 12, 600, greyText)},
        {"*[posRole=\"receiptPartialHint\"]", kitText(scale, 12, 700, brandRed)},
        {"*[posRole=\"receiptSection\"]", kitText(scale, 13, 800, darkText)},
        {"*[posRole=\"receiptChoice\"]", kitFont(scale, 14, 800)},
    };

    // Takes one finished rule for each row, in table order. The scale is already worked into the
    // bodies by now, so the remaining steps only assemble text.
    QStringList out;
    out.reserve(rules.size());
    // Selector and body go into a single arg call, which fills both places in one pass; a percent
    // sign inside either text is then left as it is, whereas a second chained call would search
    // the inserted text again. The surface row, for example, becomes *[posRole="surface"] {
    // background-color: #ffffff; } on a line of its own.
    for (const KitRule &rule : rules)
        out << QStringLiteral("%1 { %2 }").arg(QString::fromLatin1(rule.selector), rule.body);
    // Line breaks mean nothing to the style sheet parser between rules. The one at the end lets
    // further rules be appended directly, with their first selector on a new line. Rules appended
    // after this text win over rows of equal weight in it, and rules placed before it lose to
    // them.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
