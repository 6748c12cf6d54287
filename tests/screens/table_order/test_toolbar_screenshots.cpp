/*
 * Builds one scene, a toolbar strip with an open dialog over it, and hands it to the shared
 * screenshot runner as the row "table_order". The scene function receives the window and a size,
 * fills a page with either the compact or the full strip, and then opens a dialog whose body comes
 * from a helper. It returns pairs of widgets from the strip and the dialog to the runner.
 */
#include "l10n/pos_bidi_isolate.h"
#include "screens/table_order/table_order_dialog_option.h"
#include "screens/table_order/table_order_toolbar.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "widgets/kit_shot_scenes.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

// The toolbar's segments and the dialog options, shot alone in a bare window the way the kit's
// pieces are. Registered by hand in CMakeLists.txt, to run under xvfb-run.
namespace {

// The body is returned without a parent and goes straight to the dialog frame. Its layouts make
// the option widgets its children, so they live and die with it.
QWidget *shotOptionsBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new TableOrderDialogActionButton(QStringLiteral("Cash"), QStringLiteral("payments"),
                                                    PosColors::kitchenGreen));
    row->addWidget(new TableOrderDialogActionButton(QStringLiteral("دين"), QStringLiteral("account_balance_wallet"),
                                                    PosColors::brandRed));
    column->addLayout(row);
    column->addWidget(new TableOrderDialogOption(QStringLiteral("Table 12 → Table 4"),
                                                 QStringLiteral("Move the selected lines"), PosIcons::people));
    // The empty second text shows an option that has a title only.
    column->addWidget(new TableOrderDialogOption(QStringLiteral("طاولة ٧"), QString(), PosIcons::people));
    // The amount is isolated so that its digits and the Arabic currency keep their order inside an
    // English sentence.
    column->addWidget(new TableOrderDialogOption(
        QStringLiteral("A very long option title that has to wrap onto a second line and then be cut short"),
        QStringLiteral("Total ") + PosBidi::isolateAmount(QStringLiteral("12,375"), QStringLiteral("د.ع"), QGuiApplication::layoutDirection()),
        PosIcons::people));
    return body;
}

// The toolbar strip in every look, and a dialog of the kit over it.
ShotScene shotTableOrder(QWidget *window, ShotSize size)
{
    QWidget *page = shotColumn(window, 0);
    // The cast is unchecked, so the page from shotColumn must have a QVBoxLayout as its layout.
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    const bool phone = size == ShotSize::phone;
    const double width = phone ? 48 : 82;
    QList<QWidget *> segments;
    segments << new TableOrderToolbarUserSegment(QStringLiteral("Sara Hussein"), QStringLiteral("owner"), phone ? 110 : 150);
    segments << new TableOrderToolbarGuestsSegment({.count = 4, .onMinus = [] {}, .onPlus = [] {}, .phone = phone});
    // Takes the options by value and fills in what all buttons share. An enabled button without a
    // handler gets an empty one, since a missing handler alone would make it look disabled; the
    // "Print" button keeps none.
    const auto button = [&](const char *glyph, const QString &label, TableOrderToolbarButton::Options o) {
        o.icon = QString::fromLatin1(glyph);
        o.label = label;
        o.width = width;
        o.phone = phone;
        if (!o.onTap && o.enabled)
            o.onTap = [] {};
        return new TableOrderToolbarButton(o);
    };
    segments << button("soup_kitchen", QStringLiteral("Send to kitchen"), {.kitchenAccent = true});
    segments << button("delete", QStringLiteral("إلغاء الطلب"), {.danger = true});
    // The phone strip leaves these two out, giving five segments instead of seven, so the active
    // and disabled looks appear only in the wider shot.
    if (!phone) {
        segments << button("redeem", QStringLiteral("Hospitality"), {.active = true});
        segments << button("print", QStringLiteral("Print"), {.enabled = false});
    }
    // Added last in both sizes, so segments.last() below is always this button.
    segments << button("payments", QStringLiteral("Settle"), {.primary = true});
    auto *strip = new TableOrderToolbarStrip(segments, page);
    // Widget heights are whole pixels, so any fraction in the layout's value is dropped.
    strip->setFixedHeight(phone ? 56 : int(PosLayout::of(window).orderToolbarHeight()));
    column->addWidget(strip);
    // The stretch takes the spare height and keeps the strip at the top of the page.
    column->addStretch(1);

    // A negative amount is used here, and isolating it keeps the minus sign with its digits beside
    // the Arabic currency.
    auto *dialog = new PosDialogFrame(QStringLiteral("Settle table 12"),
                                        QStringLiteral("Total: ") + PosBidi::isolateAmount(QStringLiteral("-5,000"), QStringLiteral("د.ع"), QGuiApplication::layoutDirection()),
                                        QStringLiteral("payments"), shotOptionsBody(), nullptr, 520);
    dialog->open(page);
    return shotPairs({{segments.first(), segments.last()}, {static_cast<QWidget *>(dialog->findChild<PosIconView *>(QStringLiteral("badge"))), dialog->closeButton()}});
}

} // namespace

class TestToolbarScreenshots : public QObject
{
    Q_OBJECT

private slots:
    // A further scene would be another name and function pair in this list; render then runs once
    // for each row added.
    void render_data() { PosShotScenes::addRows({{QStringLiteral("table_order"), shotTableOrder}}); }
    void render() { PosShotScenes::render(); }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_TOOLBAR_SCREENSHOT_TEST(Class) POS_TEST(Class)
// The wrapper expands to plain POS_TEST, so the class is registered the same way and only the
// spelling in the source differs.
POS_TOOLBAR_SCREENSHOT_TEST(TestToolbarScreenshots)

#include "test_toolbar_screenshots.moc"
