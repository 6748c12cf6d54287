/*
 * Checks the menu grid against generated menus: tiles must fit the viewport at several window
 * sizes, the scroll position must survive a change of key, and a click must report the item behind
 * the tile. Each test builds an index, puts it and a list of rows into a model, and hands that
 * model to a view. The view is then shown and waited for, because column counts, tile rectangles
 * and scroll ranges are only meaningful after layout.
 */
#include "screens/table_order/menu/menu_grid_view.h"
#include "support/test_registry.h"
#include "theme/pos_layout.h"

#include <QScrollBar>
#include <QStyle>
#include <QtTest>

class TestMenuGridView : public QObject
{
    Q_OBJECT

private:
    // Ids start at 1 and follow the list order, so the item at index row r has id r + 1.
    // tapGivesIdAndRow() relies on that.
    static std::shared_ptr<const MenuBrowserIndex> gridMenu(int itemCount)
    {
        QList<PosMenuCategoryView> categories;
        QList<PosMenuItemView> items;
        for (int c = 1; c <= 12; ++c) {
            PosMenuCategoryView::Fields f;
            f.id = c;
            f.name = QStringLiteral("Category %1 with a rather long name that wraps").arg(c);
            categories.append(PosMenuCategoryView(f));
        }
        for (int i = 1; i <= itemCount; ++i) {
            PosMenuItemView::Fields f;
            f.id = i;
            // Spreads the items over categories 1 to 3 only: item 1 goes to 2, item 2 to 3, item 3
            // to 1. Categories 4 to 12 stay empty.
            f.categoryId = 1 + i % 3;
            // Arabic and Latin text in one name, so a tile has to lay out both directions.
            f.name = QString::fromUtf8("صنف رقم %1 Item").arg(i);
            f.price = 1000 * i;
            items.append(PosMenuItemView(f));
        }
        return std::make_shared<const MenuBrowserIndex>(categories, items);
    }

    // Every item of a generated menu, in order; the view takes the model.
    static MenuGridModel *allItemsModel(int itemCount, MenuGridModel::Kind kind = MenuGridModel::Kind::Items)
    {
        auto *model = new MenuGridModel(kind,
                                        [](MenuGridModel::Kind, int row) { return QString::number(row); });
        model->setIndex(gridMenu(itemCount));
        QList<int> rows;
        // The 12 is the number of categories gridMenu() builds; change the two together, or rows
        // will point past the categories or leave some out.
        for (int i = 0; i < (kind == MenuGridModel::Kind::Items ? itemCount : 12); ++i)
            rows.append(i);
        model->setRows(rows);
        return model;
    }

private slots:
    void tilesStayWithinTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("categories");
        QTest::newRow("desktop") << 1366 << 768 << false;
        QTest::newRow("phone") << 480 << 800 << false;
        QTest::newRow("narrow") << 300 << 600 << false;
        QTest::newRow("categories, desktop") << 960 << 700 << true;
        QTest::newRow("categories, drawer") << 330 << 700 << true;
    }
    void tilesStayWithinTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, categories);
        MenuGridModel *model = allItemsModel(60, categories ? MenuGridModel::Kind::Categories : MenuGridModel::Kind::Items);
        MenuGridView view(model);
        view.resize(width, height);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const PosLayout layout = PosLayout::of(&view);
        // The expected width leaves out the scroll bar's extent whether or not the bar is showing,
        // so the column count does not depend on the content's height.
        const int available = view.maximumViewportSize().width() - view.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
        // A narrow window still gets one column, even if the layout's count comes out as 0.
        QCOMPARE(view.columns(), qMax(1, categories ? layout.categoryCrossAxisCount(available)
                                                    : layout.itemCrossAxisCount(available)));
        QCOMPARE(view.focusPolicy(), Qt::NoFocus);
        QSet<int> lefts;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QRect rect = view.visualRect(model->index(row));
            // QRect::right() is the last pixel inside the rectangle, so a tile filling a 300 pixel
            // viewport ends at 299 and the comparison is strict.
            QVERIFY2(rect.left() >= 0 && rect.right() < view.viewport()->width(),
                     qPrintable(QStringLiteral("row %1 at %2..%3 of %4").arg(row).arg(rect.left()).arg(rect.right())
                                    .arg(view.viewport()->width())));
            lefts.insert(rect.left());
        }
        // Tiles in one column share a left edge, so the number of distinct edges is the number of
        // columns really used: 60 tiles in 4 columns give 4. With fewer rows than columns, the row
        // count is the limit.
        QCOMPARE(lefts.size(), qMin(view.columns(), model->rowCount()));
        // Pictures are written only when the variable is set. The folder must already exist, as
        // saving does not create it.
        if (const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR"); !dir.isEmpty())
            view.grab().save(dir + QStringLiteral("/menu_grid_%1x%2.png").arg(width).arg(height));
    }

    void scrollKeptPerKey()
    {
        MenuGridModel *model = allItemsModel(90);
        MenuGridView view(model);
        view.resize(480, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.switchScrollKey(1);
        // A scroll bar clamps to its maximum, so the 90 items in a 400 pixel high view are needed
        // to make 300 reachable.
        view.verticalScrollBar()->setValue(300);
        // Key 2 has no stored position and must restore to 0. Switching and restoring are separate
        // calls, and the value is checked only after both.
        view.switchScrollKey(2);
        view.restoreScroll();
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        view.switchScrollKey(1);
        view.restoreScroll();
        QCOMPARE(view.verticalScrollBar()->value(), 300);
    }

    void tapGivesIdAndRow()
    {
        const auto index = gridMenu(6);
        auto *model = new MenuGridModel(MenuGridModel::Kind::Items, {});
        model->setIndex(index);
        // View row 1 shows index row 2, whose item has id 3. The signal must carry that id and the
        // index row 2, not the view row 1.
        model->setRows({4, 2});
        MenuGridView view(model);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy tapped(&view, &MenuGridView::tileTapped);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(1)).center());
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0).at(0).toLongLong(), qint64(3));
        QCOMPARE(tapped.at(0).at(1).toInt(), 2);
    }
};

POS_TEST(TestMenuGridView)
#include "test_menu_grid_view.moc"
