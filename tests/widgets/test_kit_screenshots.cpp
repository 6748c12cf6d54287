/*
 * Five builders each fill an empty window with widgets of the kit and return the pairs whose order
 * is to be checked. TestKitScreenshots lists them by name, and addRows makes 20 rows of them: five
 * scenes in two locales and two sizes. A builder runs anew for each of its rows, before the window
 * is shown, so anything that needs a visible window goes into afterShown. Texts mix Arabic and
 * Latin on purpose of the shots, since direction and width are what they put to the test.
 */
#include "core/pos_api_exception.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "theme/pos_physical_keyboard.h"
#include "theme/pos_theme.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_current_user_chip.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_language_picker_dialog.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/kit_shot_scenes.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Renders every piece of the kit in English and Arabic at a phone and a desktop size into PNG
// files for a person to look at, with the checks of kit_shot_scenes.h. Registered by hand in
// CMakeLists.txt, to run under xvfb-run.
namespace {

// Checkable but not checked, so the shot shows the chip in its unselected state.
QWidget *shotChip(const QString &text, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    setPosRole(chip, PosRoles::oskChip);
    chip->setCheckable(true);
    return chip;
}

// The failures: a card with a retry, a banner with a long server text and a retry, a compact card
// from a message.
ShotScene shotErrors(QWidget *window, ShotSize size)
{
    QWidget *page = shotColumn(window, 0);
    // The cast is unchecked and relies on shotColumn giving its page a QVBoxLayout; another layout
    // type there would break the builders that do this.
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    // make_exception_ptr wraps the exception without a throw. The long message has to find room in
    // a window 400 pixels wide, and the empty callback is the retry, which nothing presses here.
    auto *banner = PosAppErrorState::fromError(
        std::make_exception_ptr(PosApiException(
            503, Json{{"message", "The kitchen printer service is restarting, please wait a moment and try again"}})),
        [] {}, PosErrorLayout::banner, page);
    column->addWidget(banner);
    // The tags in the message are meant to appear as typed: server text must not be drawn as
    // markup, which the plain text check in render looks at.
    auto *card = PosAppErrorState::fromError(
        std::make_exception_ptr(PosApiException(401, Json{{"message", "<b>Token</b> expired"}})), [] {},
        PosErrorLayout::fullPage, page);
    column->addWidget(card, 1);
    // The third card is added on desktop only, where it shares the height left under the banner
    // with the card above; on the phone that card has it alone.
    if (size == ShotSize::desktop)
        column->addWidget(PosAppErrorState::fromMessage(QStringLiteral("Connection refused"), page), 1);
    // The icon is looked up by object name. If the banner stops naming it "icon", findChild gives
    // null and render fails the row at its check for null pairs.
    return shotPairs({{static_cast<QWidget *>(banner->findChild<PosIconView *>(QStringLiteral("icon"))), banner->retryButton()}});
}

// The shell header with every part, a row of chips as its strip and a failure snack bar.
ShotScene shotHeader(QWidget *window, ShotSize)
{
    QWidget *page = shotColumn(window, 0);
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    // The name holds Arabic and Latin text in one line, so the title is laid out with runs in both
    // directions whichever way the window faces.
    auto *header = new PosShellPageHeader(QStringLiteral("shell.cashier"),
                                          PosPermissions({}, QStringLiteral("owner"), QStringLiteral("Sara Hussein")),
                                          QStringLiteral("مطعم فيلمورا — Velmora Grill, Erbil"), page);
    header->setShiftSummaryEnabled(true);
    header->setActions({PosKit::iconButton(PosIcons::search, PosColors::darkText, 22, QStringLiteral("Search"))});
    auto *strip = new QWidget;
    auto *flow = new PosFlowLayout(strip);
    for (const QString &floor : {QStringLiteral("Ground floor"), QStringLiteral("الطابق الأول"),
                                 QStringLiteral("Terrace"), QStringLiteral("VIP"), QStringLiteral("Garden ×2")}) {
        QWidget *chip = shotChip(floor, strip);
        flow->addWidget(chip);
    }
    header->setBottom(strip);
    column->addWidget(header);
    column->addStretch(1);
    // The isolate keeps the number a left-to-right run of its own, so its groups of digits hold
    // their order in the Arabic shot too.
    PosSnackBar::showFailure(window,
                             QStringLiteral("Could not reach the server: ") + PosBidi::isolateLtr(QStringLiteral("+964 770 123 4567")),
                             600000);
    // Two pairs are checked: the title must lead the language button, and the user chip must lead
    // the logout control.
    return shotPairs({{static_cast<QWidget *>(header->titleLabel()), header->languageButton()},
                      {static_cast<QWidget *>(header->userChip()), header->logoutControl()}});
}

// The language picker open over a page.
ShotScene shotLanguagePicker(QWidget *window, ShotSize)
{
    QWidget *page = shotColumn(window);
    auto *button = new PosLanguageButton(page);
    page->layout()->addWidget(button);
    auto *picker = new PosLanguagePickerDialog(PosLocaleController::instance().locale());
    picker->openOver(page);
    // The pair comes from the dialog's frame, not from the page. render maps both widgets to the
    // window, so the picker has to live inside the window's widget tree and not as a top-level
    // window of its own.
    return shotPairs({{static_cast<QWidget *>(picker->frame()->findChild<QLabel *>(QStringLiteral("title"))), picker->frame()->findChild<QToolButton *>(QStringLiteral("close"))}});
}

// The text field with its keyboard open, a field with the Arabic layout and the number pad.
ShotScene shotKeyboards(QWidget *window, ShotSize size)
{
    // Static because the field below is given its address and lives on after this function
    // returns; the rows of this scene share the one object.
    static PosPhysicalKeyboard noKeyboard; // no key typed on this terminal yet
    QWidget *page = shotColumn(window);
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    const PosL10n &l10n = PosLocaleController::instance().l10n();
    auto *note = new PosTextFieldWithKeyboard(
        {.maxLines = 3, .minLines = 2, .maxLength = 500,
         .decoration = {.label = l10n.t(QStringLiteral("order.tableNote")), .hint = QStringLiteral("…")},
         .keyboardTitle = l10n.t(QStringLiteral("order.tableNote")), .compactKeyboard = false},
        page, &noKeyboard);
    note->setText(QStringLiteral("No onions, extra bread — طاولة ٥"));
    column->addWidget(note);
    // On the phone the scene stays empty: the keyboard is not opened and no pair is compared,
    // leaving the checks of size, bounds and plain text.
    ShotScene scene;
    if (size == ShotSize::desktop) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        auto *pad = new PosNumericOnScreenKeyboard(l10n.t(QStringLiteral("order.amountReceived")), false, page);
        // The pad keeps 340 pixels and the Arabic keyboard takes the rest of the row: 1280 less
        // two margins of 16, the pad and the spacing of 16 leaves 892.
        pad->setFixedWidth(340);
        row->addWidget(pad, 0, Qt::AlignTop);
        auto *arabic = new PosOnScreenKeyboard(page);
        arabic->setTitle(QStringLiteral("Arabic layout"));
        arabic->setKeyboardLayout(PosOnScreenKeyboardLayout::arabic);
        // The note's own keyboard is built with compactKeyboard off, so the desktop shot holds
        // both forms.
        arabic->setCompact(true);
        row->addWidget(arabic, 1, Qt::AlignTop);
        column->addLayout(row);
        // The click waits until render has shown the window. The pointer is captured by value, as
        // the local variable is gone by then, while the field lives until the window is deleted.
        scene.afterShown = [note] { note->toggleButton()->click(); };
        scene.leadingTrailing.append(std::make_pair(QPointer<QWidget>(note->editor()), QPointer<QWidget>(note->toggleButton())));
    }
    column->addStretch(1);
    return scene;
}

// A settings page made of the kit's blocks.
ShotScene shotSettings(QWidget *window, ShotSize size)
{
    QWidget *page = shotColumn(window, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row, 1);
    // Read at build time, after render has set the locale; the amounts below are composed for this
    // direction and would not follow a later change.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    // The sidebar takes 240 pixels, which would leave only 160 for the content on a phone 400
    // wide, so the phone shows the content alone.
    if (size == ShotSize::desktop) {
        auto *sidebar = new QWidget(page);
        sidebar->setFixedWidth(240);
        auto *nav = new QVBoxLayout(sidebar);
        nav->addWidget(PosSettingsUi::userCard(QStringLiteral("Sara Hussein"), QStringLiteral("owner")));
        nav->addWidget(PosSettingsUi::sectionLabel(QStringLiteral("Reports")));
        nav->addWidget(PosSettingsUi::sidebarTile(PosIcons::summary, QStringLiteral("Daily report"), [] {}, true));
        // A long Arabic label in a sidebar of fixed width: it must fit or be cut without widening
        // the column, in the English shot as well.
        nav->addWidget(PosSettingsUi::sidebarTile(PosIcons::inbox, QStringLiteral("طلبات التطبيق والتوصيل للمطعم"), [] {}, false));
        nav->addWidget(PosSettingsUi::sidebarTile(PosIcons::schedule, QStringLiteral("Shift and tax"), [] {}, false, true));
        nav->addStretch(1);
        row->addWidget(sidebar);
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(PosSettingsUi::introText(QStringLiteral("Amounts are rounded to 250 dinars. المبالغ مقربة.")));
    column->addWidget(PosSettingsUi::summaryHeader(
        QStringLiteral("3 open tables"), QStringLiteral("Total sales"),
        PosBidi::isolateAmount(QStringLiteral("1,212,500"), QStringLiteral("د.ع"), direction), std::nullopt,
        QStringLiteral("Today's shift")));
    // The isolates keep each amount together. In a right-to-left line a bare leading minus would
    // be drawn on the far side of the digits, so -312,500 would seem to end with its sign.
    column->addWidget(PosSettingsUi::metricsRow(
        {{PosColors::kitchenGreen, QStringLiteral("Cash"), PosBidi::isolateAmount(QStringLiteral("900,000"), QString(), direction)},
         {PosColors::brandRed, QStringLiteral("Debt"), PosBidi::isolateAmount(QStringLiteral("-312,500"), QString(), direction)},
         {PosColors::amber, QStringLiteral("Orders"), QStringLiteral("48")}}));
    auto *heads = new QWidget;
    auto *headRow = new QHBoxLayout(heads);
    // Equal stretch gives both heads the same share of the panel's spare width.
    headRow->addWidget(PosSettingsUi::tableHead(QStringLiteral("Item")), 1);
    headRow->addWidget(PosSettingsUi::tableHead(QStringLiteral("Amount"), true), 1);
    column->addWidget(PosSettingsUi::panel(heads, QMargins(16, 16, 16, 16), QStringLiteral("Station sales"),
                                           QStringLiteral("Per print station")));
    column->addWidget(PosSettingsUi::emptyState(PosIcons::inbox, QStringLiteral("No debt accounts yet")));
    column->addWidget(PosSettingsUi::errorState(QStringLiteral("HTTP 500: server error")));
    // The page header must stay first in this list, because it is fetched again by its position
    // below.
    auto *right = PosSettingsUi::settingsListPage(
        {PosSettingsUi::pageHeader(PosIcons::summary, nullptr, QStringLiteral("Sales by day, shift and register"),
                                   QStringLiteral("Reports")),
         PosSettingsUi::settingsScrollPage(content),
         PosSettingsUi::saveFooter(size == ShotSize::phone, QStringLiteral("Save"), [] {}, true)});
    // With no spacing and no margin, the page gets 1280 less 240, so 1040 pixels, on desktop and
    // the full 400 on the phone.
    row->addWidget(right, 1);
    // Relies on settingsListPage laying out its parts in the order given, as widgets; widget() is
    // null for an item that holds a layout.
    QWidget *header = right->layout()->itemAt(0)->widget();
    return shotPairs({{static_cast<QWidget *>(header->findChild<PosIconView *>(QStringLiteral("icon"))),
                       header->findChild<PosElidedLabel *>(QStringLiteral("title"))}});
}

} // namespace

class TestKitScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void render_data()
    {
        // The names become the start of the row names and of the image files, such as
        // settings_en_desktop.png, so renaming a scene renames its pictures.
        PosShotScenes::addRows({{QStringLiteral("errors"), shotErrors},       {QStringLiteral("header"), shotHeader},
                                {QStringLiteral("language"), shotLanguagePicker}, {QStringLiteral("keyboards"), shotKeyboards},
                                {QStringLiteral("settings"), shotSettings}});
    }
    // QtTest pairs this slot with render_data by name; the shared function can use QFETCH because
    // it reads the row now running, not members of this class.
    void render() { PosShotScenes::render(); }
};

// Expands to POS_TEST unchanged, so the suite is registered in code just as the others are.
#define POS_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SCREENSHOT_TEST(TestKitScreenshots)
#include "test_kit_screenshots.moc"
