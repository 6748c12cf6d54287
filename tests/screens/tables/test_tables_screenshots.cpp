#include "data/cache/pos_floor_plan_live_sync.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_realtime_client.h"
#include "screens/tables/floor_strip.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/shift_tables_summary_dialog.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The overview (absolute board on a desktop, phone grid on a small window) and the shift summary,
// rendered in English and Arabic at 1366x768 and 480x800 as PNG files in the build tree for a
// person to look at. Geometry only: nothing sticks out of the window, the floor strip reads left to
// right in both languages, the header's title stands at the leading side, the cards lie inside the
// board. Registered by hand, under xvfb-run.
class TestTablesScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    static QRect shotBox(const QWidget *w, const QWidget *window) { return QRect(w->mapTo(window, QPoint()), w->size()); }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("summary");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (bool summary : {false, true})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(),
                                  summary ? "summary" : "overview")
                        << language << size << summary;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, summary);
        const bool arabic = language == QLatin1String("ar");
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        TablesScreenRig rig;
        // A lived-in floor: open tables with amounts and a waiter, unprinted lines, an online order
        // waiting, and settled ones for the summary.
        rig.f.openOrder(1, {{101, 2.0}, {401, 1.0}});
        rig.f.restaurant.dispatch(1, std::nullopt, rig.f.owner());
        rig.f.openOrder(3, {{101, 1.0}});
        rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 5, {{401, 2.0, std::nullopt}});
        rig.settledOrder(2);
        rig.settledOrder(7);
        // The owner's full row of header actions needs more than a phone's width (the shared header
        // keeps them on one row): the small window shows a cashier's screen.
        const PosPermissions perms = size.width() < 600
                                         ? TablesScreenRig::staff({QStringLiteral("pos.tables"), QStringLiteral("pos.tables.reopen")})
                                         : TablesScreenRig::owner();
        TablesOverviewScreen *screen = rig.open(rig.inputs(perms), size);
        QCOMPARE(rig.window->size(), size);
        QWidget *window = rig.window.get();
        if (summary) {
            screen->openShiftSummary();
            QTRY_VERIFY(!PosOverlay::openIn(screen).isEmpty());
            auto *dialog = qobject_cast<ShiftTablesSummaryDialog *>(PosOverlay::openIn(screen).last()->content());
            QVERIFY(dialog);
            QTRY_VERIFY(!dialog->isLoading());
            PosScreenshots::settle();
            const QRect box = shotBox(dialog, window);
            QVERIFY2(QRect(QPoint(), window->size()).adjusted(15, 15, -15, -15).contains(box),
                     qPrintable(QStringLiteral("dialog at %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        }
        PosScreenshots::settle();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("tables-%1-%2-%3x%4.png")
                                               .arg(summary ? QStringLiteral("summary") : QStringLiteral("overview"), language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));
        QCOMPARE(PosScreenshots::outside(window), QStringList());

        // The strip reads left to right in both languages.
        const QList<QRect> tabs = screen->floorStrip()->tabRects();
        QCOMPARE(tabs.size(), 2);
        QVERIFY(tabs[0].right() < tabs[1].left());
        QVERIFY(shotBox(screen->floorStrip(), window).right() <= window->width());
        // The header's title at the leading side.
        const QRect title = shotBox(screen->header()->titleLabel(), window);
        if (arabic)
            QVERIFY2(title.center().x() > window->width() / 2, "title not at the right in Arabic");
        else
            QVERIFY2(title.center().x() < window->width() / 2, "title not at the left in English");
        // The board: the grid on the small window, the first card inside the canvas.
        FloorPlanCanvas *canvas = screen->canvas();
        QCOMPARE(canvas->boardLayout().kind == FloorPlanBoard::Kind::grid, size.width() < 600);
        QVERIFY(canvas->viewport()->rect().contains(canvas->chipRectInViewport(0)));
    }

    // Live tiles from web-table alerts read as the real-time client reads them: one at the edge of
    // what a till holds (10^15 dinars, 2^53 items) shows inside its card; one of a total of 1e300
    // and -5 items is not raised, and its table stays as the plan has it.
    void liveTileShots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void liveTileShots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        m_env->setLocale(language == QLatin1String("ar") ? PosLocale::ar : PosLocale::en);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs(), size);
        const QList<qint64> ids = rig.tableIds();
        QVERIFY(ids.size() >= 3);
        const Json edge{{"table_id", ids[1]}, {"order_id", 88}, {"web_table_alert", true}, {"items_count", 9007199254740992}, {"total", 1e15}};
        const Json hostile{{"table_id", ids[2]}, {"order_id", 89}, {"web_table_alert", true}, {"items_count", -5}, {"total", 1e300}};
        for (const Json &payload : {edge, hostile})
            if (const auto alert = PosRealtimeClient::readOrderEvent(payload, 7).alert)
                PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(rig.bundle->globalCache, alert->itemsCount.value_or(0),
                                                                            alert->tableId, alert->total.value_or(0));
        rig.settle();
        QVERIFY(screen->canvas()->tables().at(1).awaitingAccept());
        QCOMPARE(screen->canvas()->tables().at(1).total(), 1e15);
        QVERIFY(!screen->canvas()->tables().at(2).awaitingAccept());
        QCOMPARE(screen->canvas()->tables().at(2).total(), 0.0);
        PosScreenshots::settle();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("tables-live-tiles-%1-%2x%3.png").arg(language).arg(size.width()).arg(size.height()));
        QVERIFY(rig.window->grab().save(file));
        QCOMPARE(PosScreenshots::outside(rig.window.get()), QStringList());
        for (const auto &[tableId, patch] : PosFloorPlanLiveSync::instance().patches())
            PosFloorPlanLiveSync::instance().clearPatch(tableId);
    }

    // The editor: chips by state on the grid, one table selected, the sidebar at the physical left
    // (the whole width on a phone), the board inset beside it; scrolled down the sidebar shows
    // the selected table's controls.
    void editorShots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolled");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(800, 600), QSize(480, 800)})
                for (bool scrolled : {false, true})
                    QTest::addRow("%s-%dx%d%s", qPrintable(language), size.width(), size.height(),
                                  scrolled ? "-table" : "")
                        << language << size << scrolled;
    }
    void editorShots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, scrolled);
        const bool arabic = language == QLatin1String("ar");
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        TablesScreenRig rig;
        rig.f.openOrder(1, {{101, 2.0}, {401, 1.0}});
        rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 5, {{401, 2.0, std::nullopt}});
        TablesOverviewScreen *screen = rig.open(rig.inputs(), size);
        QWidget *window = rig.window.get();
        QTest::mouseClick(screen->optionsButton(), Qt::LeftButton);
        rig.settle();
        const PosFloorTableView first = screen->controller()->currentFloor().tables().value(0);
        screen->editor()->moveTable(0, first.posX(), first.posY());
        rig.settle();
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        FloorPlanCanvas *canvas = screen->canvas();
        const int expected = size.width() < 600 ? size.width() : size.width() < 960 ? std::min(int(0.38 * size.width()), 320) : size.width() < 1200 ? 320 : 360;
        QTRY_COMPARE(canvas->leftInset(), expected);
        QWidget *pad = sidebar->findChild<QWidget *>(QStringLiteral("nudgePad"));
        if (scrolled)
            sidebar->scrollArea()->ensureWidgetVisible(pad, 0, 0);
        PosScreenshots::settle();
        const QImage image = window->grab().toImage();
        QVERIFY(image.save(QDir(PosScreenshots::directory())
                               .filePath(QStringLiteral("tables-editor-%1-%2x%3%4.png")
                                             .arg(language)
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(scrolled ? QStringLiteral("-table") : QString()))));
        QCOMPARE(PosScreenshots::outside(window), QStringList());

        // The sidebar on the physical left in both languages, as wide as the layout asks.
        const QRect bar = shotBox(sidebar, window);
        QCOMPARE(bar.left(), 0);
        QCOMPARE(bar.width(), expected);
        QVERIFY(bar.bottom() <= window->height());
        // The board beside it, its first card out from under it when there is room.
        QVERIFY(!canvas->homeMode());
        QCOMPARE(canvas->selectedIndex(), std::optional<int>(0));
        const QRect view = shotBox(canvas->viewport(), window);
        QCOMPARE(view.left(), expected);
        if (expected < size.width())
            QVERIFY(canvas->viewport()->rect().contains(canvas->chipRectInViewport(0)));
        // The nudge pad's ← on the right in Arabic; every control a finger can hit.
        const QRect left = shotBox(sidebar->findChild<QWidget *>(QStringLiteral("nudgeLeft")), window);
        const QRect right = shotBox(sidebar->findChild<QWidget *>(QStringLiteral("nudgeRight")), window);
        QCOMPARE(left.center().x() > right.center().x(), arabic);
        for (const QString &name : {QStringLiteral("sidebarClose"), QStringLiteral("addTable"), QStringLiteral("addFloor"),
                                    QStringLiteral("editFloorName"), QStringLiteral("deleteFloor"),
                                    QStringLiteral("applyName"), QStringLiteral("widthMinus"), QStringLiteral("widthPlus"),
                                    QStringLiteral("nudgeUp"), QStringLiteral("nudgeDown"), QStringLiteral("removeTable"),
                                    QStringLiteral("refreshPlan"), QStringLiteral("save"), QStringLiteral("showGrid")}) {
            const QWidget *control = sidebar->findChild<QWidget *>(name);
            QVERIFY2(control && control->isVisibleTo(sidebar), qPrintable(name));
            QVERIFY2(control->height() >= 44 && control->width() >= 44, qPrintable(name));
            QVERIFY2(control->mapTo(sidebar, QPoint()).x() >= 0
                         && control->mapTo(sidebar, QPoint(control->width(), 0)).x() <= sidebar->width(),
                     qPrintable(name));
        }
        // The section titles are not cut: each fits its width on one or more lines.
        for (QLabel *label : sidebar->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(sidebar) || label->text().isEmpty())
                continue;
            QVERIFY2(label->height() >= label->heightForWidth(label->width()) || !label->wordWrap(),
                     qPrintable(label->text()));
        }
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_TABLES_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_TABLES_SCREENSHOT_TEST(TestTablesScreenshots)

#include "test_tables_screenshots.moc"
