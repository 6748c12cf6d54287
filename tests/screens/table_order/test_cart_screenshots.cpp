#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "screens/table_order/line_note_prompt.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/void_line_dialog.h"
#include "support/plain_text_check.h"
#include "support/reach_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// A table whose cart shows every kind of line: sent and printed, sent with a part pending, free,
// noted, a weight line, with a discount and the service charge.
void seedCartScene(TableOrderScreenRig &rig)
{
    standin::Restaurant &r = rig.f.restaurant;
    const qint64 table = TableOrderScreenRig::tableId;
    const qint64 orderId = rig.f.openOrder(table, {{101, 2}, {102, 1}, {202, 3}, {103, 1.25}});
    r.dispatch(table, orderId, rig.f.owner());
    const Json items = rig.f.serverOrder(table)["items"];
    r.updateLine(table, items[0]["id"].get<qint64>(), 3, std::nullopt);
    r.updateLine(table, items[2]["id"].get<qint64>(), std::nullopt, QStringLiteral("بدون بصل، حار"));
    r.setLineHospitality(table, items[1]["id"].get<qint64>(), true, rig.f.owner());
    r.applyDiscount(table, QStringLiteral("fixed"), 5000, std::nullopt);
    r.updateOrder(table, std::nullopt, QStringLiteral("Window seat, birthday"), std::nullopt);
}

// How far the first ink of a text field lies from its border at the reading start of `direction`:
// the kit's field frame around the editor when there is one, else the editor's own border.
// Measured on the window's picture; -1 when the field shows no ink.
int readingStartInset(const QImage &image, QPlainTextEdit *editor, const QWidget *window, Qt::LayoutDirection direction)
{
    const QWidget *box = editor->parentWidget() && editor->parentWidget()->inherits("PosFieldFrame") ? editor->parentWidget()
                                                                                                     : editor;
    const QRect r = PosScreenshots::boxIn(box, window);
    // The fill below the first line, where nothing is written.
    const QColor fill = image.pixelColor(r.center().x(), r.bottom() - 4);
    const auto ink = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) > 90;
    };
    // Three pixels in from every edge: the outline and its rounded corners are not the text.
    constexpr int edge = 3;
    int first = -1;
    int last = -1;
    for (int y = r.top() + edge; y <= r.bottom() - edge; ++y)
        for (int x = r.left() + edge; x <= r.right() - edge; ++x)
            if (ink(x, y)) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    if (first < 0)
        return -1;
    return direction == Qt::RightToLeft ? r.right() - last : first - r.left();
}

// The chips' rows, each as the gaps left before its first chip and after its last in the holder.
QList<std::pair<int, int>> chipRowGaps(const QList<PosStyledButton *> &chips)
{
    QMap<int, std::pair<int, int>> rows; // top -> (least left, most right)
    for (const PosStyledButton *chip : chips) {
        const QRect g = chip->geometry();
        auto it = rows.find(g.top());
        if (it == rows.end())
            rows.insert(g.top(), {g.left(), g.right()});
        else
            *it = {std::min(it->first, g.left()), std::max(it->second, g.right())};
    }
    QList<std::pair<int, int>> out;
    const int width = chips.isEmpty() ? 0 : chips.first()->parentWidget()->width();
    for (const auto &[left, right] : std::as_const(rows))
        out << std::pair<int, int>{left, width - 1 - right};
    return out;
}

// A word in the script of the page, so that it starts where the hint does.
QString typedNote(PosLocale locale)
{
    return PosLocales::isRightToLeft(locale) ? QStringLiteral("بدون بصل") : QStringLiteral("No onions");
}

} // namespace

// The cart beside the menu, docked at the bottom and on a phone, and its three dialogs, in English
// and Arabic, as PNG files for a person to look at. Geometry only: nothing outside the window, the
// line controls at the reading end of their card, the quantity fields left to right.
class TestCartScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("scene");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1366, 768), QSize(700, 800), QSize(480, 800)})
                QTest::addRow("%s-%dx%d-cart", qPrintable(language), size.width(), size.height())
                    << language << size << QStringLiteral("cart");
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (const QString &scene : {QStringLiteral("qty"), QStringLiteral("void"), QStringLiteral("note")})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), qPrintable(scene))
                        << language << size << scene;
        }
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, scene);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        seedCartScene(rig);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        TableOrderScreen *screen = rig.open(how);
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->lineList()->cards().size(), 4);
        QWidget *window = rig.window.get();
        CartLineCard *first = panel->lineList()->cards().first();
        if (scene == QLatin1String("qty"))
            first->qtyButton()->click();
        if (scene == QLatin1String("void"))
            first->deleteButton()->click();
        if (scene == QLatin1String("note"))
            first->noteButton()->click();
        QLineEdit *qtyField = nullptr;
        if (scene == QLatin1String("qty")) {
            QTRY_VERIFY(window->findChild<LineQtyPickerDialog *>());
            qtyField = window->findChild<LineQtyPickerDialog *>()->field();
        } else if (scene == QLatin1String("void")) {
            QTRY_VERIFY(window->findChild<VoidLineDialog *>());
            qtyField = window->findChild<VoidLineDialog *>()->qtyField();
        } else if (scene == QLatin1String("note")) {
            QTRY_VERIFY(window->findChild<ItemNotePickerSheet *>());
        }
        PosScreenshots::settle();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("cart-%1-%2-%3x%4.png")
                                               .arg(scene, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        if (qtyField) {
            QCOMPARE(qtyField->layoutDirection(), Qt::LeftToRight);
            return;
        }
        if (scene != QLatin1String("cart"))
            return;
        // The control row ends at the reading end of its card.
        const QRect card = PosScreenshots::boxIn(first, window);
        const QRect qty = PosScreenshots::boxIn(first->qtyButton(), window);
        const QRect del = PosScreenshots::boxIn(first->deleteButton(), window);
        if (arabic)
            QVERIFY2(del.left() - card.left() < 24 && del.right() < qty.left(), "controls at the left edge");
        else
            QVERIFY2(card.right() - del.right() < 24 && del.left() > qty.right(), "controls at the right edge");
        TableOrderCartFooter *footer = panel->footer();
        QVERIFY(footer->isVisible());
        QVERIFY(!footer->totalsShown().isEmpty());
        // The grand total row and the footer's last part lie inside the window.
        const QRect footerBox = PosScreenshots::boxIn(panel->footer()->parentWidget(), window);
        QVERIFY(footerBox.bottom() <= window->height());
        if (screen->body()->placement() == TableOrderBody::Placement::phone)
            QVERIFY(footer->buttonsShown().isEmpty());
    }

    // The line's note sheet, the plain note prompt and the void dialog over the table, in every
    // language at the windows of a 1366x768 and an 800x600 screen: the typed-text field keeps the
    // same inset from its border at its reading start for its hint and for typed text, in either
    // direction; the chips stand in centred rows; the void's notice carries its icon.
    void noteFields_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dialog");
        for (PosLocale locale : PosLocales::all)
            for (const QSize &size : {QSize(1120, 691), QSize(800, 560)})
                for (const char *dialog : {"note-sheet", "note-prompt", "void"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(PosLocales::code(locale)), size.width(), size.height(), dialog)
                        << locale << size << QString::fromLatin1(dialog);
    }
    void noteFields()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(QString, dialog);
        TableOrderScreenRig rig;
        seedCartScene(rig);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        rig.open(how);
        QWidget *window = rig.window.get();
        bool ended = false;
        const QStringList presets = {QStringLiteral("بدون بصل"), QStringLiteral("حار"), QStringLiteral("Extra cheese"),
                                     QStringLiteral("Well done")};
        const auto run = [](QWidget *context, QString which, QStringList presets, bool *done) -> QCoro::Task<void> {
            if (which == QLatin1String("note-sheet"))
                co_await ItemNotePickerSheet::show(context, QString(), QStringLiteral("Lamb kebab"), presets);
            else if (which == QLatin1String("note-prompt"))
                co_await LineNotePrompt::show(context, QString());
            else
                co_await VoidLineDialog::show(context, QStringLiteral("Lamb kebab"), 3);
            *done = true;
        };
        QCoro::Task<void> running = run(window, dialog, presets, &ended);
        QPlainTextEdit *field = nullptr;
        QList<PosStyledButton *> chips;
        VoidLineDialog *voidDialog = nullptr;
        if (dialog == QLatin1String("note-sheet")) {
            QTRY_VERIFY(window->findChild<ItemNotePickerSheet *>());
            field = window->findChild<ItemNotePickerSheet *>()->freeTextField();
            chips = window->findChild<ItemNotePickerSheet *>()->chips();
        } else if (dialog == QLatin1String("note-prompt")) {
            QTRY_VERIFY(window->findChild<LineNotePrompt *>());
            field = window->findChild<LineNotePrompt *>()->field();
        } else {
            QTRY_VERIFY(window->findChild<VoidLineDialog *>());
            voidDialog = window->findChild<VoidLineDialog *>();
            field = voidDialog->reasonField();
            chips = voidDialog->presetChips();
        }
        // No caret at the reading start.
        field->clearFocus();
        PosScreenshots::settle();
        const QString name = QStringLiteral("%1-%2-%3x%4").arg(dialog, PosLocales::code(locale)).arg(size.width()).arg(size.height());
        const QImage hinted = window->grab().toImage();
        QVERIFY(hinted.save(QDir(PosScreenshots::directory()).filePath(QStringLiteral("cart-") + name + QStringLiteral(".png"))));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        QVERIFY(!PosOverlay::openIn(window).isEmpty());
        const QStringList unreachable = PosReach::unreachable(PosOverlay::openIn(window).last()->content());
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QLatin1Char('\n'))));

        const Qt::LayoutDirection direction = window->layoutDirection();
        for (const auto &[before, after] : chipRowGaps(chips))
            QVERIFY2(std::abs(before - after) <= 1,
                     qPrintable(QStringLiteral("a row of chips %1 px from one side, %2 px from the other").arg(before).arg(after)));
        if (voidDialog) {
            auto *icon = voidDialog->findChild<QWidget *>(QStringLiteral("voidKitchenNoticeIcon"));
            auto *warning = voidDialog->findChild<QLabel *>(QStringLiteral("voidKitchenWarning"));
            QVERIFY(icon && icon->isVisible() && warning);
            const QRect iconBox = PosScreenshots::boxIn(icon, window);
            const QRect textBox = PosScreenshots::boxIn(warning, window);
            QVERIFY2(direction == Qt::RightToLeft ? iconBox.left() > textBox.right() : iconBox.right() < textBox.left(),
                     "the notice's icon stands at its reading start");
        }
        const int hintInset = readingStartInset(hinted, field, window, direction);
        field->setPlainText(typedNote(locale));
        field->clearFocus();
        PosScreenshots::settle();
        const QImage typed = window->grab().toImage();
        QVERIFY(typed.save(
            QDir(PosScreenshots::directory()).filePath(QStringLiteral("cart-") + name + QStringLiteral("-typed.png"))));
        const int textInset = readingStartInset(typed, field, window, direction);
        // The kit's fields keep 12 inside their border; a glyph's own side bearing takes a little.
        QVERIFY2(hintInset >= 8 && textInset >= 8 && std::abs(hintInset - textInset) <= 3,
                 qPrintable(QStringLiteral("hint %1 px, text %2 px from the border at the reading start").arg(hintInset).arg(textInset)));

        PosOverlay::closeAll(window);
        QTRY_VERIFY(ended);
    }

    // The table as the owner and as a cashier at the windows of an 800x600 screen: at least three
    // lines of the cart and the subtotal in sight as the screen opens, the table note whole above
    // the buttons (the footer may scroll to it), every control of the footer in a finger's reach.
    void cartAt800_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("owner");
        for (PosLocale locale : PosLocales::all)
            for (const QSize &size : {QSize(800, 600), QSize(800, 560)})
                for (const bool owner : {true, false})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(PosLocales::code(locale)), size.width(), size.height(),
                                  owner ? "owner" : "cashier")
                        << locale << size << owner;
    }
    void cartAt800()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, owner);
        TableOrderScreenRig rig;
        rig.seedTallestFooter();
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        if (!owner)
            how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.tables"), QStringLiteral("pos.tables.settle"),
                                                    QStringLiteral("pos.print.all"), QStringLiteral("pos.tables.void"),
                                                    QStringLiteral("pos.tables.transfer")});
        rig.open(how);
        QWidget *window = rig.window.get();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->lineList()->cards().size(), 6);
        PosScreenshots::settle();
        QVERIFY(window->grab().toImage().save(QDir(PosScreenshots::directory())
                                                  .filePath(QStringLiteral("cart-table-%1-%2x%3-%4.png")
                                                                .arg(PosLocales::code(locale))
                                                                .arg(size.width())
                                                                .arg(size.height())
                                                                .arg(owner ? QStringLiteral("owner") : QStringLiteral("cashier")))));
        QStringList misses;
        // Lines whole in the list's sight as the screen opens.
        const int whole = TableOrderScreenRig::wholeLinesInSight(panel->lineList());
        if (whole < 3)
            misses << QStringLiteral("%1 whole cart lines in sight").arg(whole);
        TableOrderCartFooter *footer = panel->footer();
        auto *upper = footer->findChild<QScrollArea *>(QStringLiteral("cartFooterUpper"));
        QVERIFY(upper);
        const QRect upperSight(upper->viewport()->mapTo(window, QPoint()), upper->viewport()->size());
        const QRect panelSight = PosScreenshots::boxIn(panel, window) & window->rect();
        const QList<QLabel *> labels = footer->findChildren<QLabel *>(QStringLiteral("cartTotalLabel"));
        QVERIFY(!labels.isEmpty());
        const QRect subtotal = PosScreenshots::boxIn(labels.first(), window);
        if (!upperSight.contains(subtotal) || !panelSight.contains(subtotal))
            misses << QStringLiteral("the subtotal at %1 is not whole in sight").arg(PosReach::boxText(subtotal));
        // The note, scrolled to by a finger when the footer scrolls, shows whole above the buttons.
        CartTableNoteTile *note = footer->noteTile();
        QVERIFY(note);
        for (QScrollArea *area : PosReach::holders(note))
            area->ensureWidgetVisible(note, 0, 0);
        const QRect noteBox = PosScreenshots::boxIn(note, window);
        QRect noteSight = panelSight;
        for (QScrollArea *area : PosReach::holders(note))
            noteSight &= QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
        if (!noteSight.contains(noteBox))
            misses << QStringLiteral("the table note at %1 is not whole in sight (%2)")
                          .arg(PosReach::boxText(noteBox), PosReach::boxText(noteSight));
        for (TableOrderToolbarAction action : footer->buttonsShown()) {
            const QRect button = PosScreenshots::boxIn(footer->button(action), window);
            if (button.top() <= noteBox.bottom())
                misses << QStringLiteral("%1 at %2 over the table note").arg(TableOrderToolbarActions::name(action), PosReach::boxText(button));
        }
        misses += PosReach::unreachable(panel);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_CART_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_CART_SCREENSHOT_TEST(TestCartScreenshots)

#include "test_cart_screenshots.moc"
