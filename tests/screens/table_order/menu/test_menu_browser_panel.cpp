/*
 * Drives the menu browser panel as the screen does: give it a menu, then a state made of open
 * category, query, scanning flag and currency, and look at the page that results. The state
 * decides between the category grid, one open category and the search across all items, and an
 * empty result brings up a page with a text instead of a grid. Taps come back as signals, which
 * the tests record with spies. The last test covers the direction of the back arrow when the
 * language changes.
 */
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

class TestMenuBrowserPanel : public QObject
{
    Q_OBJECT

private:
    static std::shared_ptr<const MenuBrowserIndex> panelMenu()
    {
        QList<PosMenuCategoryView> categories;
        for (auto [id, name] : {std::pair{1, "Drinks"}, std::pair{2, "Grill"}}) {
            PosMenuCategoryView::Fields f;
            f.id = id;
            f.name = QString::fromLatin1(name);
            categories.append(PosMenuCategoryView(f));
        }
        QList<PosMenuItemView> items;
        // The ids count up from 10 in list order, so Cola is 10 at row 0 and Kebab 12 at row 2.
        int id = 10;
        for (auto [category, name, barcode] :
             {std::tuple{1, "Cola", "5449000000996"}, std::tuple{1, "Water", ""}, std::tuple{2, "Kebab", "77123"}}) {
            PosMenuItemView::Fields f;
            f.id = id++;
            f.categoryId = category;
            f.name = QString::fromLatin1(name);
            f.price = 1500;
            // An empty literal leaves the barcode unset instead of storing an empty text, so Water
            // is an item without a barcode.
            if (*barcode)
                f.barcode = QString::fromLatin1(barcode);
            items.append(PosMenuItemView(f));
        }
        return std::make_shared<const MenuBrowserIndex>(categories, items);
    }

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(); }
    // The panels are local to the tests, so they are already destroyed when the environment goes.
    void cleanup() { m_env.reset(); }

    void modes_data()
    {
        QTest::addColumn<std::optional<qint64>>("open");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rows");  // -1: the empty face
        using Open = std::optional<qint64>;
        const int grid = int(MenuBrowserPanel::Mode::CategoryGrid);
        const int open = int(MenuBrowserPanel::Mode::CategoryOpen);
        const int scan = int(MenuBrowserPanel::Mode::ScanSearch);
        QTest::newRow("category grid") << Open() << "" << true << grid << 2;
        // With scanning off and no open category the query filters the categories; with it on, as
        // in the rows below, it searches the items.
        QTest::newRow("categories filtered without scanning") << Open() << "gri" << false << grid << 1;
        QTest::newRow("no category matches") << Open() << "zz" << false << grid << -1;
        QTest::newRow("scan search by barcode part") << Open() << "7712" << true << scan << 1;
        // All three names contain the letter, so the count shows that the search is not held to
        // one category.
        QTest::newRow("scan search by name across categories") << Open() << "a" << true << scan << 3;
        // A query of spaces counts as blank, so scanning alone does not leave the category grid.
        QTest::newRow("cleared: the grid again") << Open() << "  " << true << grid << 2;
        QTest::newRow("open category") << Open(1) << "" << true << open << 2;
        // No category has this id; the panel still goes into the open mode, with the empty page.
        QTest::newRow("open empty category") << Open(9) << "" << true << open << -1;
    }
    void modes()
    {
        QFETCH(std::optional<qint64>, open);
        QFETCH(QString, query);
        QFETCH(bool, scanning);
        QFETCH(int, mode);
        QFETCH(int, rows);
        // Created without a parent and not deleted here: the panel puts it into its own widget
        // tree, as checked below, and so takes over its deletion.
        auto *field = new QLineEdit;
        MenuBrowserPanel panel(field, [](double amount) { return QString::number(amount, 'f', 0); });
        panel.resize(800, 600);
        panel.setMenu(panelMenu());
        panel.show();
        // The checks of isVisible() below hold only for widgets whose window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.showState({open, query, scanning, QStringLiteral("IQD")});
        QCOMPARE(int(panel.mode()), mode);
        auto *stack = panel.findChild<QStackedWidget *>();
        QWidget *empty = panel.findChild<QWidget *>(QStringLiteral("menuEmpty"));
        if (rows < 0) {
            QCOMPARE(stack->currentWidget(), empty);
            QVERIFY(!panel.findChild<QLabel *>(QStringLiteral("menuEmptyText"))->text().isEmpty());
        } else {
            MenuGridView *grid = mode == int(MenuBrowserPanel::Mode::CategoryGrid) ? panel.categoryGrid()
                                                                                 : panel.itemGrid();
            QCOMPARE(stack->currentWidget(), grid);
            QCOMPARE(grid->gridModel()->rowCount(), rows);
        }
        // The header with the way back belongs to an open category only, also when that category
        // is empty.
        QCOMPARE(panel.header()->isVisible(), mode == int(MenuBrowserPanel::Mode::CategoryOpen));
        QVERIFY(!field->placeholderText().isEmpty());
        QCOMPARE(field->parentWidget()->parentWidget(), &panel);
        if (const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR"); !dir.isEmpty()) {
            // The spaces are replaced in the file name only, since the call binds to the
            // right-hand text before the directory is joined to it.
            panel.grab().save(dir + QStringLiteral("/menu_panel_%1_en.png").arg(QTest::currentDataTag()).replace(u' ', u'_'));
            m_env->setLocale(PosLocale::ar);
            // The state is given again after the change of language, so that the second picture is
            // taken from a freshly filled panel.
            panel.showState({open, query, scanning, QStringLiteral("IQD")});
            panel.grab().save(dir + QStringLiteral("/menu_panel_%1_ar.png").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        }
    }

    void tapsReachTheScreen()
    {
        MenuBrowserPanel panel(new QLineEdit, {});
        panel.resize(800, 600);
        panel.setMenu(panelMenu());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy category(&panel, &MenuBrowserPanel::categoryTapped);
        MenuGridView *grid = panel.categoryGrid();
        // The rectangle of a row is in viewport coordinates, so the click has to go to the
        // viewport and not to the view.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel()->index(1)).center());
        QCOMPARE(category.size(), 1);
        QCOMPARE(category.at(0).at(0).toLongLong(), qint64(2));

        // The panel does not open the category on its own tap; the screen, here the test, has to
        // pass the new state.
        panel.showState({qint64(2), QString(), false, QStringLiteral("IQD")});
        QSignalSpy item(&panel, &MenuBrowserPanel::itemTapped);
        QSignalSpy back(&panel, &MenuBrowserPanel::backTapped);
        MenuGridView *items = panel.itemGrid();
        QTRY_VERIFY(items->isVisible());
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->gridModel()->index(0)).center());
        QCOMPARE(item.size(), 1);
        // The signal carries the row in the whole menu, not in the grid: Kebab is the first item
        // of its category but stands at row 2 of the index.
        QCOMPARE(item.at(0).at(0).toInt(), 2);
        // The middle of the header is clicked, not the arrow, because the whole bar leads back.
        QTest::mouseClick(panel.header(), Qt::LeftButton, {}, panel.header()->rect().center());
        QCOMPARE(back.size(), 1);
    }

    // The open category's back arrow points back the way the page reads, also after the language
    // (and with it the direction) changes.
    void backArrowPointsBack_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("afterSwitch");
        // In English back points left, in Arabic right, so the two rows expect the same two glyphs
        // in opposite order.
        QTest::newRow("English") << PosLocale::en << PosIcons::arrowBack << PosIcons::arrowForward;
        QTest::newRow("Arabic") << PosLocale::ar << PosIcons::arrowForward << PosIcons::arrowBack;
    }
    void backArrowPointsBack()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, glyph);
        QFETCH(QString, afterSwitch);
        m_env->setLocale(locale);
        MenuBrowserPanel panel(new QLineEdit, {});
        panel.setMenu(panelMenu());
        panel.showState({qint64(2), QString(), false, QStringLiteral("IQD")});
        auto *arrow = panel.header()->findChild<PosIconView *>(QStringLiteral("menuCategoryBack"));
        QVERIFY(arrow);
        QCOMPARE(arrow->glyph(), glyph);
        // No new state is given after the switch, so the arrow must follow the language by itself,
        // and the same widget has to stay in place for the pointer to hold.
        m_env->setLocale(locale == PosLocale::ar ? PosLocale::en : PosLocale::ar);
        QCOMPARE(arrow->glyph(), afterSwitch);
    }
};

POS_TEST(TestMenuBrowserPanel)
#include "test_menu_browser_panel.moc"
