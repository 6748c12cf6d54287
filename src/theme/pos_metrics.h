#pragma once

#include <QMargins>
#include <QSize>

// The spacing, padding and tap-height steps the screens are built from. A screen names a step
// instead of writing its pixels, so that gaps line up across screens and a step changes in one place.

// Gaps between the items of a row or column.
namespace PosSpace {
inline constexpr int none = 0;
inline constexpr int hairline = 2; // a caption under its value
inline constexpr int tight = 4;
inline constexpr int snug = 6;
inline constexpr int small = 8;    // chips, buttons of one row
inline constexpr int regular = 10; // fields of a form
inline constexpr int medium = 12;  // the blocks of a dialog
inline constexpr int wide = 14;
inline constexpr int large = 16;   // the sections of a panel
inline constexpr int page = 24;
} // namespace PosSpace

// Padding inside a box (left, top, right, bottom).
namespace PosPadding {
inline constexpr QMargins none{0, 0, 0, 0};
inline constexpr QMargins chip{12, 8, 12, 8};     // a pill, a small tinted box
inline constexpr QMargins box{12, 10, 12, 10};    // an info box, a list row
inline constexpr QMargins boxWide{14, 10, 14, 10};
inline constexpr QMargins panel{14, 12, 14, 12};  // a card's content
inline constexpr QMargins card{16, 16, 16, 16};
inline constexpr QMargins dialog{22, 18, 22, 18}; // a dialog panel on a desktop
inline constexpr QMargins page{24, 24, 24, 24};
} // namespace PosPadding

// Least heights of what a finger taps.
namespace PosTap {
inline constexpr int minimum = 44; // any control
inline constexpr int action = 46;  // the buttons of a dialog's or form's action row
inline constexpr int large = 48;   // a page's main action, a full-width bar button
} // namespace PosTap

// Heights of the bars across a page.
namespace PosBarHeight {
inline constexpr int appBar = 56; // a page's top bar with its title
} // namespace PosBarHeight

// Corners of painted boxes. A pill rounds by half its height instead.
namespace PosRadius {
inline constexpr int hairline = 2; // a thin bar's ends
inline constexpr int track = 3;    // a slider's track
inline constexpr int tag = 6;      // a small tag, a tool button
inline constexpr int control = 8;  // a button, a field, a small box
inline constexpr int tile = 10;    // a tile, a list card, a badge
inline constexpr int card = 12;    // a card, a menu tile
inline constexpr int panel = 14;   // a large card, a sheet
inline constexpr int dialog = 16;  // a dialog's panel
inline constexpr int picker = 20;  // a picker's panel, a section chip
} // namespace PosRadius

// Pixel sizes of text that a painter draws itself (before the interface text scale); text in
// widgets takes its size from the style sheet instead.
namespace PosTextSize {
inline constexpr int tiny = 9;      // a table chip's small print
inline constexpr int mini = 10;     // a toolbar button's caption, a compact chip's amount
inline constexpr int small = 11;    // a badge, a caption under a value
inline constexpr int caption = 12;
inline constexpr int body = 13;
inline constexpr int regular = 14;  // the interface's base size
inline constexpr int emphasis = 15; // a figure or a name that stands out
inline constexpr int heading = 16;  // a block's title, a count in a header, a chip's label at most
inline constexpr int figure = 17;   // a card's or a tile's amount
inline constexpr int large = 18;    // what a picker shows chosen
inline constexpr int title = 20;
inline constexpr int titleLarge = 22; // a large card's label at most
inline constexpr int headline = 26;   // a report's headline figure
} // namespace PosTextSize

// More padding steps that recur.
namespace PosPadding {
inline constexpr QMargins strip{8, 2, 8, 2};       // a bar of tabs or tools along an edge
inline constexpr QMargins pill{8, 4, 8, 4};        // a chip with an avatar, a list's inset
inline constexpr QMargins slimRow{12, 6, 12, 6};   // a one-line banner or header row
inline constexpr QMargins compactRow{10, 8, 10, 8}; // a row inside a card
inline constexpr QMargins section{16, 14, 16, 16}; // a titled section card
} // namespace PosPadding

// The settings sections' own steps: report blocks, the invoice detail, lists with a trailing action.
namespace PosPadding {
inline constexpr QMargins blockHead{16, 14, 16, 12};  // a report block's title row
inline constexpr QMargins blockFoot{16, 4, 16, 14};   // a report block's last line
inline constexpr QMargins band{16, 8, 16, 8};         // a line across a panel
inline constexpr QMargins blockBody{16, 12, 16, 14};  // a panel's body under its head
inline constexpr QMargins sectionBody{16, 14, 16, 14};
inline constexpr QMargins headline{18, 18, 18, 16};   // a report's headline figure
inline constexpr QMargins cell{8, 8, 8, 8};           // a head cell of a laid-out table
inline constexpr QMargins nameCell{8, 7, 8, 7};       // a name cell of a laid-out table
inline constexpr QMargins square{12, 12, 12, 12};     // a message pane
inline constexpr QMargins trailingRow{12, 6, 6, 6};   // a list row that ends in a button
inline constexpr QMargins accentCard{14, 16, 14, 14};  // a card under its accent stripe
} // namespace PosPadding

namespace PosSpace {
inline constexpr int lineGap = 5;      // between the lines of an invoice
inline constexpr int badgeGap = 20;    // under a large badge
inline constexpr int groupGap = 22;    // between two groups of a section
inline constexpr int handleIndent = 36; // a row's indent past its drag handle
} // namespace PosSpace

// One-off paddings of the sign-in, shell and tables screens.
namespace PosPadding {
inline constexpr QMargins toast{12, 10, 6, 10}; // the new-order toast's row, inside its shadow
} // namespace PosPadding

// The table-order screen's insets that no shared token has.
namespace PosPadding {
inline constexpr QMargins lineCard{10, 6, 10, 5};     // a cart line's card
inline constexpr QMargins linePill{6, 1, 7, 1};       // the tinted pill on a cart line
inline constexpr QMargins searchRow{12, 10, 12, 6};   // the menu's search field under the toolbar
inline constexpr QMargins drawerHeader{16, 8, 8, 8};  // the phone menu drawer's title row
inline constexpr QMargins badgeSides{2, 0, 2, 0};     // a badge beside its caption
inline constexpr QMargins toolColumn{4, 0, 4, 0};     // a toolbar button's icon over caption
inline constexpr QMargins toolSegment{10, 0, 10, 0};  // a toolbar segment's content
inline constexpr QMargins lineBelow{0, 0, 0, 1};      // room for a frame's bottom line
inline constexpr QMargins gapAbove{0, 4, 0, 0};       // a line set off from the one above
inline constexpr QMargins bandVertical{0, 8, 0, 8};   // a full-width band's top and bottom
} // namespace PosPadding

// The kit's dialog frame and the dialogs it places.
namespace PosTap {
inline constexpr int actionTight = 42; // a payment dialog's action row on a compact window, under its pad
} // namespace PosTap
namespace PosPadding {
inline constexpr QMargins billBox{14, 14, 14, 14}; // the bill summed up in a dialog's tinted box
} // namespace PosPadding

// The settings kit's bars, summary card and empty panel.
namespace PosPadding {
inline constexpr QMargins settingsBar{16, 12, 16, 12};     // a settings header or full-width save bar
inline constexpr QMargins settingsBarSlim{16, 10, 16, 10}; // the save bar beside the sidebar
inline constexpr QMargins summaryCard{16, 16, 16, 14};     // a summary card under its accent
inline constexpr QMargins emptyPanel{24, 32, 24, 32};      // a panel saying there is nothing yet
} // namespace PosPadding

// Sizes of single parts of the tables, shell, cashier, online-order and settings screens and of the
// kit that no step above has, each named by the part it sizes.
namespace PosSize {
inline constexpr int busyDisc = 40;         // the online orders' pull-to-refresh disc
inline constexpr int stepBadge = 28;        // a register-setup card's numbered badge
inline constexpr int setupColumn = 520;     // the register setup's form column, at most
inline constexpr int setupSave = 50;        // the register setup's save button
inline constexpr int listRow = 56;          // a settings list row with a trailing action
inline constexpr int loadingBand = 24;      // the invoice detail's loading band
inline constexpr int numberColumn = 24;     // the number in front of a numbered row
inline constexpr int sliderRow = 36;        // a slider in a settings row
inline constexpr int receiptPreview = 340;  // the receipt preview box
inline constexpr int titleBarWidth = 4;     // the accent bar in front of a block's title
inline constexpr int titleBarHeight = 18;
inline constexpr int statDivider = 40;      // a divider standing between two figures
inline constexpr int foldHead = 64;         // a folding report block's head
inline constexpr int taxTile = 76;          // a tax-mode tile
inline constexpr int stepperValue = 44;     // the value between a stepper's minus and plus
inline constexpr int boardStripWidth = 320; // the width the floor's strips and summary rows ask for
inline constexpr int cardAction = 40;       // a button on an online-order card
inline constexpr int qtyBadge = 24;         // the quantity in front of an order line
inline constexpr int messageCard = 420;     // a full-page error card, at most
inline constexpr int languageBadge = 42;    // a language tile's letters badge
inline constexpr int sliderWidth = 80;      // a step slider, at least
inline constexpr int segmentWidth = 40;     // one option of a segmented choice, at least
inline constexpr int tileWidth = 200;       // a flag or radio tile's wished width
inline constexpr int flagTileWidth = 100;   // a flag tile, at least
inline constexpr int flagTileHeight = 72;
inline constexpr int radioTile = 52;        // a radio tile's least height
inline constexpr int sliderValue = 32;      // the value beside a labelled slider
inline constexpr int summaryIcon = 48;      // the shift summary's error icon
inline constexpr int summaryEmptyIcon = 44; // the shift summary's icon over an empty list
inline constexpr int summaryTabWidth = 160; // an area tab or section chip of the shift summary, wished
inline constexpr int summaryTab = 48;       // an area tab's height
inline constexpr int summaryChip = 72;      // a section chip's height
inline constexpr int summaryRow = 60;       // a summary row, at least
inline constexpr int drawerTotalWidth = 200; // the drawer card's total line, wished
inline constexpr int drawerTotal = 28;
inline constexpr int editorChrome = 16;    // what a text editor keeps around its lines
inline constexpr int scrollBar = 10;        // a scroll bar's thickness, its handle inset by 2
inline constexpr int scrollHandle = 32;     // a scroll bar handle's least length
} // namespace PosSize
// The table-order dialogs' and pickers' one-off sizes.
namespace PosTap {
inline constexpr int stepSquare = 52; // a quantity field's minus and plus buttons, both ways
} // namespace PosTap
namespace PosDialogSize {
inline constexpr int rateBoxHeight = 56;       // the exchange-rate box beside the foreign amount
inline constexpr int recallFieldWidth = 200;   // the invoice number field of the recall dialog
inline constexpr QSize sectionMark{4, 16};     // the coloured bar before a floor's name in the transfer picker
inline constexpr int emptyNoteHeight = 80;     // the transfer picker's line saying no table matches
} // namespace PosDialogSize
// The table-order screen's regions: the toolbar, the cart and its lines, the snack.
namespace PosLine {
inline constexpr int hairline = 1; // a divider's thickness, and the gap left for one
} // namespace PosLine
namespace PosSpace {
inline constexpr int pillGap = 3; // a cart line pill's clock and count
} // namespace PosSpace
namespace PosOrderSize {
inline constexpr int tableBadge = 38;        // the table's badge in the toolbar
inline constexpr int tableBadgeCompact = 32; // the same on a compact window
inline constexpr int languageSegment = 52;   // the toolbar's language button with its margins
inline constexpr int busyBox = 40;           // the toolbar's busy ring and its box
inline constexpr int guestStep = 28;         // the toolbar's minus and plus of the guests
inline constexpr int lineIcon = 17;          // a cart line's small icons
inline constexpr int lineIconTap = 30;       // and the least they take (the style sheet's too)
inline constexpr int busyBar = 2;            // the cart's running bar under its header
inline constexpr int errorBackWidth = 160;   // the way back under a failed load
inline constexpr int snackWidth = 340;       // the screen's snack on a desktop
inline constexpr int snackPhoneBottom = 20;  // its gap above a phone's bottom edge
inline constexpr int dialogStep = 52;        // a dialog's quantity steps on a desktop
} // namespace PosOrderSize
// The settings sidebar's bar icons.
namespace PosSettingsNavSize {
inline constexpr int barIcon = 22;     // the back and refresh icons
} // namespace PosSettingsNavSize
// Corners of the tables, shell and online-order screens that no step above has.
namespace PosRadius {
inline constexpr int updateCard = 18; // the forced update's card; each ring of its shadow a pixel wider
inline constexpr int segment = 11;    // the online orders' selected segment inside its rounded track
} // namespace PosRadius
// The customer display's text, read from a step or two away.
namespace PosDisplayTextSize {
inline constexpr int title = 38;
inline constexpr int line = 26;     // a line's name, the empty cart's message
inline constexpr int subtitle = 17; // a line's options under its name
inline constexpr int figure = 24;   // a line's total, the subtotal and the discount
inline constexpr int total = 36;
} // namespace PosDisplayTextSize
// Icons of single buttons and bars.
namespace PosSize {
inline constexpr int shellNavIcon = 24; // a destination of the shell's bottom bar
inline constexpr int languageIcon = 22; // the language button in a page's bar
inline constexpr int logoutIcon = 18;   // the page header's sign-out button with its caption
inline constexpr int downloadIcon = 20; // the forced update's download button
} // namespace PosSize
// The kit's dialog frame: the window's margin around it and its own padding (phone, compact,
// desktop), its badge and close icon.
namespace PosPadding {
inline constexpr QMargins dialogInsetPhone{10, 12, 10, 12};
inline constexpr QMargins dialogInsetCompact{16, 20, 16, 20};
inline constexpr QMargins dialogInsetDesktop{32, 40, 32, 40};
inline constexpr QMargins dialogCompact{18, 14, 18, 14};
inline constexpr QMargins dialogDesktop{22, 18, 22, 16};
} // namespace PosPadding
namespace PosSpace {
inline constexpr int dialogActions = 20; // above a dialog's action row on a desktop
} // namespace PosSpace
namespace PosSize {
inline constexpr int dialogBadge = 40;
inline constexpr int dialogBadgeCompact = 34;
inline constexpr int dialogBadgeGlyph = 22;
inline constexpr int dialogBadgeGlyphCompact = 20;
inline constexpr int dialogClose = 22;
} // namespace PosSize
// The shift summary's painted pieces: the drawer's chips, the rows and their badges and tags, the
// area tabs.
namespace PosShiftSummarySize {
inline constexpr int chip = 36;       // a drawer chip's height
inline constexpr int chipIcon = 20;
inline constexpr int chipInset = 12;  // a drawer chip's sides
inline constexpr int rowBase = 44;    // a row with its details line alone
inline constexpr int rowTop = 10;     // above a row's details line
inline constexpr int detailsLine = 22;
inline constexpr int timeLine = 18;   // the settled time under the details
inline constexpr int tagLine = 22;    // the tags under them
inline constexpr int tag = 18;        // a tag's height
inline constexpr int tagInset = 7;    // a tag's sides
inline constexpr int badgeWidth = 56; // a row's label badge
inline constexpr int badgeHeight = 40;
inline constexpr int tabIcon = 22;    // an area tab's icon
inline constexpr int emptyGlyph = 40; // the icon over an empty list, in its box
inline constexpr int errorGlyph = 44; // the icon over a failed load, in its box
} // namespace PosShiftSummarySize
// Corners of the settings screens that no step has.
namespace PosRadius {
inline constexpr int periodChip = 22; // a report period's chip
} // namespace PosRadius
