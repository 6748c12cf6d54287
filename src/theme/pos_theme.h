#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// Widget roles that the application style sheet draws: set with setPosRole before the widget is shown.
namespace PosRoles {
inline constexpr char property[] = "posRole";
inline constexpr char appBar[] = "appBar";             // white bar, dark text, no shadow
inline constexpr char appBarTitle[] = "appBarTitle";   // centred title label of an app bar
inline constexpr char card[] = "card";                 // white, radius 14, 1 px border inside
inline constexpr char filledButton[] = "filled";       // brand-red push button
inline constexpr char navigationBar[] = "navBar";      // white bottom bar
inline constexpr char navigationItem[] = "navItem";    // checkable tool button in a navigation bar

// The shared UI kit (widgets/): panels, texts and controls drawn alike on every page.
inline constexpr char iconButton[] = "iconButton";     // flat tool button with an icon of the icon font, 44 px to tap
inline constexpr char cartIconButton[] = "cartIconButton"; // the compact icon of a cart line, 30 px to tap
inline constexpr char textButton[] = "textButton";     // flat push button, brand-red bold caption
inline constexpr char dangerTextButton[] = "dangerText"; // flat push button, danger-red caption
inline constexpr char outlinedButton[] = "outlined";   // white push button, line-grey outline
inline constexpr char kitCard[] = "kitCard";           // white, radius 16, 1 px line-grey border
inline constexpr char dialogFrame[] = "dialogFrame";   // white dialog panel, radius 16
inline constexpr char pickerFrame[] = "pickerFrame";   // white dialog panel, radius 20
inline constexpr char pageGround[] = "pageGround";     // the light grey ground of a page, behind its cards
inline constexpr char surface[] = "surface";           // a plain white ground
inline constexpr char mutedText[] = "mutedText";       // secondary text in grey; the label keeps its own font
inline constexpr char accentText[] = "accentText";     // text in the accent red; the label keeps its own font
// More text colours by meaning; like the two above, colour only.
inline constexpr char bodyText[] = "bodyText";
inline constexpr char alertText[] = "alertText";         // a failure, a loss, a void
inline constexpr char successText[] = "successText";     // takings, a paid total
inline constexpr char attentionText[] = "attentionText"; // a note to heed, dark amber
inline constexpr char pendingText[] = "pendingText";     // hospitality, a pending invoice
inline constexpr char chipText[] = "chipText";           // dark grey on a light pill
// More grounds; colour only, as pageGround and surface.
inline constexpr char softGround[] = "softGround";       // a shaded head row
inline constexpr char chipGround[] = "chipGround";       // a light grey box
inline constexpr char divider[] = "divider";             // a hairline in the line grey
inline constexpr char accentFill[] = "accentFill";       // a small bar in the accent red
inline constexpr char errorTitle[] = "errorTitle";
inline constexpr char errorBody[] = "errorBody";
inline constexpr char errorDetail[] = "errorDetail";
inline constexpr char bannerTitle[] = "bannerTitle";
inline constexpr char bannerDetail[] = "bannerDetail";
inline constexpr char snackText[] = "snackText";
inline constexpr char oskPanel[] = "oskPanel";
inline constexpr char oskTitle[] = "oskTitle";
inline constexpr char oskChip[] = "oskChip";
inline constexpr char oskKey[] = "oskKey";
inline constexpr char oskKeyCompact[] = "oskKeyCompact";
inline constexpr char oskAction[] = "oskAction";
inline constexpr char numPad[] = "numPad";
inline constexpr char numTitle[] = "numTitle";
inline constexpr char numKey[] = "numKey";
inline constexpr char numKeyCompact[] = "numKeyCompact";
inline constexpr char fieldEditor[] = "fieldEditor";   // editor inside a painted field frame
inline constexpr char fieldLabel[] = "fieldLabel";
inline constexpr char fieldHelper[] = "fieldHelper";
inline constexpr char headerPanel[] = "headerPanel";
inline constexpr char headerTitle[] = "headerTitle";
inline constexpr char headerTitleLarge[] = "headerTitleLarge";
inline constexpr char headerName[] = "headerName";
inline constexpr char headerNameLarge[] = "headerNameLarge";
inline constexpr char userChip[] = "userChip";
inline constexpr char userChipName[] = "userChipName";
inline constexpr char pickerTitle[] = "pickerTitle";
inline constexpr char languageBadge[] = "languageBadge";
inline constexpr char languageName[] = "languageName";
inline constexpr char dialogTitlePhone[] = "dialogTitlePhone";
inline constexpr char dialogTitleCompact[] = "dialogTitleCompact";
inline constexpr char dialogTitleDesktop[] = "dialogTitleDesktop";
inline constexpr char dialogSubtitle[] = "dialogSubtitle";
inline constexpr char dialogSubtitleDesktop[] = "dialogSubtitleDesktop";
inline constexpr char dialogHeadTitle[] = "dialogHeadTitle"; // a caption head's small title
inline constexpr char dialogHeadName[] = "dialogHeadName";   // the name under it
inline constexpr char dialogBandTitle[] = "dialogBandTitle"; // the same on a red band
inline constexpr char dialogBandName[] = "dialogBandName";
inline constexpr char optionTitle[] = "optionTitle";
inline constexpr char optionSubtitle[] = "optionSubtitle";
inline constexpr char setupPrompt[] = "setupPrompt"; // a page's one centred request
inline constexpr char actionTile[] = "actionTile";
inline constexpr char toolbarButton[] = "toolbarButton";
inline constexpr char guestsCaption[] = "guestsCaption";
inline constexpr char guestsCount[] = "guestsCount";
inline constexpr char guestsCountPhone[] = "guestsCountPhone";
inline constexpr char toolbarUserName[] = "toolbarUserName";
inline constexpr char toolbarUserRole[] = "toolbarUserRole";
inline constexpr char cartFilled[] = "cartFilled";
inline constexpr char settingsPage[] = "settingsPage";
inline constexpr char settingsHeaderBar[] = "settingsHeaderBar"; // white, light bottom border
inline constexpr char settingsFooterBar[] = "settingsFooterBar"; // white, light top border
inline constexpr char sidebarLabel[] = "sidebarLabel";
inline constexpr char sidebarLabelSelected[] = "sidebarLabelSelected";
inline constexpr char sidebarLabelDense[] = "sidebarLabelDense";
inline constexpr char sidebarLabelDenseSelected[] = "sidebarLabelDenseSelected";
inline constexpr char sectionLabel[] = "sectionLabel";
inline constexpr char userCard[] = "userCard";
inline constexpr char userCardName[] = "userCardName";
inline constexpr char pageTitle[] = "pageTitle";
inline constexpr char pageSubtitle[] = "pageSubtitle";
inline constexpr char settingsPanel[] = "settingsPanel";
inline constexpr char panelTitle[] = "panelTitle";
inline constexpr char panelSubtitle[] = "panelSubtitle";
inline constexpr char summaryCaption[] = "summaryCaption";
inline constexpr char summaryValue[] = "summaryValue";
inline constexpr char summaryNote[] = "summaryNote";
inline constexpr char summaryPeriod[] = "summaryPeriod";
inline constexpr char metricBox[] = "metricBox";
inline constexpr char metricLabel[] = "metricLabel";
inline constexpr char metricValue[] = "metricValue";
inline constexpr char bannerText[] = "bannerText";
inline constexpr char emptyText[] = "emptyText";
inline constexpr char tableHead[] = "tableHead";
inline constexpr char saveButton[] = "saveButton";
inline constexpr char saveButtonFull[] = "saveButtonFull";
inline constexpr char fieldError[] = "fieldError";           // the error line under a field, danger red
inline constexpr char dateFieldEditor[] = "dateFieldEditor"; // a typed date: bold, centred
inline constexpr char filterCard[] = "filterCard";           // white, light-grey border, radius 14
inline constexpr char filterLockedCard[] = "filterLockedCard"; // accent-tinted card of a fixed register
inline constexpr char filterCaption[] = "filterCaption";
inline constexpr char filterValue[] = "filterValue";
inline constexpr char filterChip[] = "filterChip";           // font of a painted choice chip
inline constexpr char modeOption[] = "modeOption";
inline constexpr char modeOptionSelected[] = "modeOptionSelected";
inline constexpr char periodLabelBox[] = "periodLabelBox";   // grey-bordered box of a period's text
inline constexpr char periodLabel[] = "periodLabel";
inline constexpr char settingsWarning[] = "settingsWarning"; // a line that needs attention, dark amber
inline constexpr char keyChip[] = "keyChip";                 // a small grey monospace code box
inline constexpr char accentChip[] = "accentChip";           // a small accent-tinted pill
inline constexpr char greenChip[] = "greenChip";             // a small green-tinted pill

// The sign-in pages: activation, login and the change-restaurant dialog.
inline constexpr char signInTitle[] = "signInTitle";           // accent red, heaviest, 26
inline constexpr char signInTitlePhone[] = "signInTitlePhone"; // the same at 22
inline constexpr char signInSubtitle[] = "signInSubtitle";
inline constexpr char signInRestaurant[] = "signInRestaurant"; // the bound restaurant, accent red
inline constexpr char formError[] = "formError";               // a form's failure line, danger red
inline constexpr char infoBox[] = "infoBox";                   // light panel around an explanation
// The table-order screen.
inline constexpr char orderToolbar[] = "orderToolbar";             // white band, light line below
inline constexpr char orderToolbarRow[] = "orderToolbarRow";       // the phone toolbar's upper row, line below
inline constexpr char orderBusyBox[] = "orderBusyBox";             // light box of the busy mark
inline constexpr char tableSegment[] = "tableSegment";             // pale box of the table segment
inline constexpr char tableBadge[] = "tableBadge";                 // accent red square with the label
inline constexpr char tableBadgeText[] = "tableBadgeText";
inline constexpr char tableBadgeTextCompact[] = "tableBadgeTextCompact";
inline constexpr char tableTitle[] = "tableTitle";
inline constexpr char tableTitleCompact[] = "tableTitleCompact";
inline constexpr char tableOrderNumber[] = "tableOrderNumber";
inline constexpr char tableSubtitle[] = "tableSubtitle";
inline constexpr char softLockBanner[] = "softLockBanner";         // light amber band
inline constexpr char softLockText[] = "softLockText";
inline constexpr char orderSnackText[] = "orderSnackText";
inline constexpr char orderRegion[] = "orderRegion";               // a body region of the screen
inline constexpr char orderDrawer[] = "orderDrawer";               // the phone's menu drawer
inline constexpr char orderDrawerTitle[] = "orderDrawerTitle";
// The cart's footer.
inline constexpr char cartFooter[] = "cartFooter";                 // white, light line above
inline constexpr char cartTotalLabel[] = "cartTotalLabel";         // small grey
inline constexpr char cartTotalAmount[] = "cartTotalAmount";       // bold
inline constexpr char cartGrandLabel[] = "cartGrandLabel";         // bold
inline constexpr char cartGrandAmount[] = "cartGrandAmount";       // large, heaviest, accent red
inline constexpr char cartHint[] = "cartHint";                     // small accent red
inline constexpr char cartNoteText[] = "cartNoteText";
inline constexpr char cartNoteHint[] = "cartNoteHint";
inline constexpr char cartActionButton[] = "cartActionButton";     // 12, extra bold
inline constexpr char cartPendingPill[] = "cartPendingPill";       // light amber pill of a line's pending part
inline constexpr char cartPendingPillText[] = "cartPendingPillText";
inline constexpr char orderDivider[] = "orderDivider";             // 1 px light grey line
inline constexpr char tenderCaption[] = "tenderCaption";         // caption of a payment summary box
inline constexpr char tenderDue[] = "tenderDue";                 // the amount due, accent red
inline constexpr char tenderValueMuted[] = "tenderValueMuted";   // change not known yet
inline constexpr char tenderValueOk[] = "tenderValueOk";         // change that covers the bill, green
inline constexpr char tenderValueShort[] = "tenderValueShort";   // short of the bill, danger red
// The dual-currency change box: caption w800, the figure one size up but on compact windows.
inline constexpr char tenderChangeCaption[] = "tenderChangeCaption";
inline constexpr char tenderChangeCaptionCompact[] = "tenderChangeCaptionCompact";
inline constexpr char tenderChangeMuted[] = "tenderChangeMuted";
inline constexpr char tenderChangeOk[] = "tenderChangeOk";
inline constexpr char tenderChangeShort[] = "tenderChangeShort";
inline constexpr char tenderNote[] = "tenderNote";
inline constexpr char tenderNoteDanger[] = "tenderNoteDanger";
inline constexpr char tenderSurplus[] = "tenderSurplus";
inline constexpr char settleSummaryText[] = "settleSummaryText"; // the confirmation's bill lines
inline constexpr char receiptHint[] = "receiptHint";
inline constexpr char receiptPartialHint[] = "receiptPartialHint";
inline constexpr char receiptSection[] = "receiptSection";
inline constexpr char receiptChoice[] = "receiptChoice";         // font of a painted language chip or currency tile
} // namespace PosRoles

void setPosRole(QWidget *widget, const char *role);

enum class PosColorRole;
// The colour-only text role of the style sheet for a painted colour's meaning; null for a
// meaning that no text takes.
const char *posTextRole(PosColorRole role);

// The application theme: Fusion style, one palette and one style sheet. Text sizes in the style
// sheet and the application font follow the interface text scale.
class PosTheme
{
public:
    static constexpr int baseFontPixelSize = 14;
    static constexpr int navigationBarHeight = 64;
    static constexpr int filledButtonMinHeight = 44;

    const QPalette &palette() const { return m_palette; }
    const QFont &font() const { return m_font; }
    const QString &styleSheet() const { return m_styleSheet; }
    double textScale() const { return m_textScale; }

    // Sets the Fusion style (once), the palette, the application font and the style sheet.
    void applyTo(QApplication &app) const;

private:
    friend PosTheme buildPosTheme(double textScale);
    PosTheme() = default;

    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
    double m_textScale = 1.0;
};

// Registers the bundled fonts on first use.
PosTheme buildPosTheme(double textScale = 1.0);

// The rules of the shared UI kit's roles, part of the one application style sheet.
QString posKitStyleSheet(double textScale);
