#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// The variant pickers' heads: the weight options on a band shading into the accent red, the colour
// and size picker on a white caption over its grey body; both a small title above the item's name
// in larger type, beside the badge.
void checkPickerHead(const QImage &image, PosDialogFrame *frame, QWidget *window, bool band)
{
    QVERIFY(frame);
    auto *title = frame->findChild<QLabel *>(QStringLiteral("title"));
    auto *name = frame->findChild<PosElidedLabel *>(QStringLiteral("subtitle"));
    auto *badge = frame->findChild<QWidget *>(QStringLiteral("badge"));
    QVERIFY(title && name && badge && title->isVisible() && name->isVisible());
    const QRect titleBox = PosScreenshots::boxIn(title, window);
    const QRect nameBox = PosScreenshots::boxIn(name, window);
    const QRect badgeBox = PosScreenshots::boxIn(badge, window);
    QVERIFY2(titleBox.bottom() < nameBox.top(), "the title stands above the item's name");
    for (const QRect &text : {titleBox, nameBox})
        QVERIFY2(window->layoutDirection() == Qt::RightToLeft ? text.right() < badgeBox.left() : text.left() > badgeBox.right(),
                 "the head's texts stand beside the badge");
    QVERIFY2(QFontInfo(title->font()).pixelSize() < QFontInfo(name->font()).pixelSize(), "the name is larger than the title");
    const QRect frameBox = PosScreenshots::boxIn(frame, window);
    const QColor head = image.pixelColor(frameBox.center().x(), titleBox.top() - 2);
    const QColor body = image.pixelColor(frameBox.left() + 6, frameBox.bottom() - frameBox.height() / 3);
    if (band) {
        QVERIFY2(head.red() > 180 && head.green() < 80 && head.blue() < 80, qPrintable(head.name()));
    } else {
        QCOMPARE(head, QColor(Qt::white));
        QVERIFY2(body != QColor(Qt::white), qPrintable(body.name()));
    }
}

} // namespace

// The menu browser's faces and the variant picker in English and Arabic at a desktop and a phone
// size, and the variant pickers in every language at the tills' windows, as PNG files for a person
// to look at. Geometry only: every tile lies within its grid's width, nothing sticks out of the
// window, the pickers' heads are drawn as their kinds ask. Registered by hand, under xvfb-run.
class TestTableOrderMenuScreenshots : public QObject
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
        QTest::addColumn<QString>("face");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (const char *face : {"categories", "category", "scan", "colour-size", "weight-options"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), face)
                        << language << size << QString::fromLatin1(face);
        // The variant pickers in every language at the windows of a 1366x768 and an 800x600 screen.
        for (PosLocale locale : PosLocales::all)
            for (const QSize &size : {QSize(1120, 691), QSize(800, 560)})
                for (const char *face : {"colour-size", "weight-options"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(PosLocales::code(locale)), size.width(), size.height(), face)
                        << PosLocales::code(locale) << size << QString::fromLatin1(face);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, face);
        TableOrderScreenRig rig;
        rig.f.restaurant.seedShopCases();
        standin::Restaurant::MenuFlags flags;
        flags.barcodeScanning = true;
        flags.weightSelling = true;
        rig.setMenuFlags(flags);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = PosLocales::fromCode(language);
        TableOrderScreen *screen = rig.open(how);
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        // On phones the menu lives in the drawer.
        if (size.width() < 600)
            screen->openMenuDrawer();
        if (face == QLatin1String("category"))
            screen->menuActions()->openCategory(standin::Restaurant::Shop::category);
        else if (face == QLatin1String("scan"))
            QTest::keyClicks(screen->searchField(), QStringLiteral("62"));
        else if (face == QLatin1String("colour-size")) {
            screen->searchField()->setText(QStringLiteral("4000000005030"));
            QTest::keyClick(screen->searchField(), Qt::Key_Return);
        }
        else if (face == QLatin1String("weight-options")) {
            screen->menuActions()->openCategory(standin::Restaurant::Shop::category);
            const QList<PosMenuItemView> &items = screen->controller()->menu().menuIndex()->items();
            for (int row = 0; row < items.size(); ++row)
                if (items.at(row).id() == standin::Restaurant::Shop::weightOptionsItem)
                    screen->menuActions()->tapMenuItem(row);
        }
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("table-order-menu-%1-%2-%3x%4.png")
                                               .arg(face, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        auto *panel = rig.find<MenuBrowserPanel>(QStringLiteral("menuBrowser"));
        QVERIFY(panel && panel->isVisible());
        for (MenuGridView *grid : {panel->categoryGrid(), panel->itemGrid()}) {
            if (!grid->isVisible())
                continue;
            const QRect area = grid->viewport()->rect();
            for (int r = 0; r < grid->gridModel()->rowCount(); ++r) {
                const QRect tile = grid->visualRect(grid->gridModel()->index(r));
                QVERIFY2(tile.left() >= area.left() && tile.right() <= area.right(),
                         qPrintable(QStringLiteral("tile %1 at %2..%3 of %4").arg(r).arg(tile.left()).arg(tile.right()).arg(area.width())));
            }
        }
        if (face == QLatin1String("colour-size") || face == QLatin1String("weight-options")) {
            auto *picker = window->findChild<VariantPickerFrame *>();
            QVERIFY(picker);
            QVERIFY(window->rect().contains(PosScreenshots::boxIn(picker, window)));
            checkPickerHead(image, picker->frame(), window, face == QLatin1String("weight-options"));
        }
    }

};

// Registered under xvfb-run by hand, not as an offscreen test of its own.
#define POS_TABLE_ORDER_MENU_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_TABLE_ORDER_MENU_SCREENSHOT_TEST(TestTableOrderMenuScreenshots)
#include "test_table_order_menu_screenshots.moc"
