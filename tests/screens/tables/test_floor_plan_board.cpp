/*
 * Checks the floor plan in two layers. The first tests call FloorPlanBoard directly with a list of
 * tables and a box size, and compare the layout (kind, columns, board, scale, card rectangles) and
 * the card contents with worked numbers. The later ones put the same kind of tables into a shown
 * FloorPlanCanvas and look at its update counters, its grabbed pixels and its tap signal. The
 * canvas is expected to use the same layout, so a change to the margins, limits or scale in the
 * model moves the numbers in both halves.
 */
#include "screens/tables/floor_plan_board.h"
#include "screens/tables/floor_plan_canvas.h"
#include "support/screenshot_checks.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QPointingDevice>
#include <QScrollBar>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Every table made here has the same id and label, so tests with several of them tell the cards
// apart by index only.
PosFloorTableView boardTable(double x, double y, double w = 100, double h = 100)
{
    PosFloorTableView::Fields f;
    f.id = 1;
    f.label = QStringLiteral("T");
    f.posX = x;
    f.posY = y;
    f.width = w;
    f.height = h;
    return PosFloorTableView(f);
}

// No size is set, since the card tests hand the size to cardFor themselves.
PosFloorTableView boardState(bool open, bool waiting, qint64 unprinted, double total = 0,
                             const QString &occupant = QString(), std::optional<double> radius = std::nullopt)
{
    PosFloorTableView::Fields f;
    f.id = 7;
    f.label = QStringLiteral("12");
    f.isOpen = open;
    f.awaitingAccept = waiting;
    f.unprintedCount = unprinted;
    f.total = total;
    f.occupiedBy = occupant;
    f.cornerRadius = radius;
    return PosFloorTableView(f);
}

} // namespace

// The home-mode boards through their model: which board a box gets, the bounds and clamps, the
// scale, and what each card shows by state and size. Then the painted canvas: only changed cards
// repaint, and taps map back through the scale, by mouse and by touch.
class TestFloorPlanBoard : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // The environment is made before the first test and dropped after the last one, so that it
    // outlives every canvas; its language is fixed because the expected amounts are written the
    // English way, such as 12,375.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void boardChoice_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("columns");
        QTest::newRow("359") << 359.0 << true << 3;
        // The step to four columns makes the cells smaller: at 359 a cell is (359 - 16 - 16) / 3 =
        // 109 wide, at 360 it is (360 - 16 - 24) / 4 = 80.
        QTest::newRow("360") << 360.0 << true << 4;
        QTest::newRow("599") << 599.0 << true << 4;
        // From 600 on the tables stand at their own positions, and the column count is 0.
        QTest::newRow("600") << 600.0 << false << 0;
    }
    void boardChoice()
    {
        QFETCH(double, width);
        QFETCH(bool, grid);
        QFETCH(int, columns);
        // The second table is narrow and very high, so a grid card that took its size from the
        // table would show up at once.
        const QList<PosFloorTableView> tables{boardTable(0, 0), boardTable(500, 0, 20, 500)};
        const FloorPlanBoard::Layout layout = FloorPlanBoard::layoutFor(tables, QSizeF(width, 700));
        QCOMPARE(layout.kind == FloorPlanBoard::Kind::grid, grid);
        QCOMPARE(layout.columns, columns);
        if (grid) {
            // Every card takes its cell whatever the table's size: 8 px margins and gaps, 0.92.
            const double cell = (width - 16 - 8 * (columns - 1)) / columns;
            QCOMPARE(layout.chips[1].size(), QSizeF(cell, cell / 0.92));
            QCOMPARE(layout.chips[1].left(), 8 + cell + 8);
        }
    }

    void bounds_data()
    {
        QTest::addColumn<QList<PosFloorTableView>>("tables");
        QTest::addColumn<QSizeF>("board");
        QTest::addColumn<QRectF>("first");
        // Without tables the bounds are 480 x 320 and the margin of 16 on each side is added to
        // them, giving 512 x 352. With tables, 480 x 320 is instead the least size of the whole
        // board, margins included, as the next rows show.
        QTest::newRow("empty") << QList<PosFloorTableView>{} << QSizeF(512, 352) << QRectF();
        // The width of 20 is raised to 48 and the height of 500 cut to 200; with the margins that
        // is 80 x 232, which the least board size lifts to 480 x 320.
        QTest::newRow("narrow and wide held") << QList<PosFloorTableView>{boardTable(0, 0, 20, 500)} << QSizeF(480, 320)
                                              << QRectF(16, 16, 48, 200);
        // Positions count from the leftmost and topmost table, so a lone table far out still lands
        // at the margin and leaves no empty board before it.
        QTest::newRow("far table at the corner") << QList<PosFloorTableView>{boardTable(1000, 700)}
                                                 << QSizeF(480, 320) << QRectF(16, 16, 100, 100);
        // The far edges are 2068 + 100 = 2168 and 1268 + 100 = 1368; two margins of 16 make 2200 x
        // 1400. The scale test and the tap test use the same plan.
        QTest::newRow("large plan") << QList<PosFloorTableView>{boardTable(0, 0), boardTable(2068, 1268, 100, 100)}
                                    << QSizeF(2200, 1400) << QRectF(16, 16, 100, 100);
        const double inf = std::numeric_limits<double>::infinity();
        // The size that is not finite falls to the least width of 48, and 1e300 to the greatest
        // height of 200. A single NaN or infinity let through would spread by arithmetic into the
        // board size and every card's place.
        QTest::newRow("not finite") << QList<PosFloorTableView>{boardTable(std::nan(""), inf, -inf, 1e300)}
                                    << QSizeF(480, 320) << QRectF(16, 16, 48, 200);
    }
    void bounds()
    {
        QFETCH(QList<PosFloorTableView>, tables);
        QFETCH(QSizeF, board);
        QFETCH(QRectF, first);
        const FloorPlanBoard::Layout layout = FloorPlanBoard::layoutFor(tables, QSizeF(1366, 700));
        QCOMPARE(layout.kind, FloorPlanBoard::Kind::absolute);
        QCOMPARE(layout.board, board);
        // The empty plan has a null rectangle here, and there is no first card to take from its
        // list.
        if (!first.isNull())
            QCOMPARE(layout.chips.first(), first);
        if (tables.isEmpty())
            QCOMPARE(FloorPlanBoard::bounds(tables), QRectF(0, 0, 480, 320));
        for (const QRectF &r : layout.chips)
            QVERIFY(std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()));
    }

    void scale_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("area");
        // The 2200 x 1400 board: 0.5 is raised to 0.55 and the board scrolls; large boxes keep 1.
        QTest::newRow("1100x700") << QSizeF(1100, 700) << 0.55 << QSizeF(1210, 770);
        QTest::newRow("1200 wide") << QSizeF(1200, 700) << 1.0 << QSizeF(2200, 1400);
        // The fit would be 960 / 2200 = 0.436, raised to 0.55. The scaled board is 1210 x 770, but
        // the area is never smaller than the box, so its height is 1000 and the board starts (1000
        // - 770) / 2 = 115 down.
        QTest::newRow("960x1000") << QSizeF(960, 1000) << 0.55 << QSizeF(1210, 1000);
    }
    void scale()
    {
        QFETCH(QSizeF, box);
        QFETCH(double, scale);
        QFETCH(QSizeF, area);
        const QList<PosFloorTableView> tables{boardTable(0, 0), boardTable(2068, 1268)};
        const FloorPlanBoard::Layout layout = FloorPlanBoard::layoutFor(tables, box);
        QCOMPARE(layout.scale, scale);
        QCOMPARE(layout.area, area);
        // Centred: the scaled board's corner lies half the spare room in.
        QCOMPARE(layout.origin.y(), (area.height() - 1400 * scale) / 2);
        // A point on a card maps back to that card through the scale.
        const QRectF second = layout.toArea(layout.chips[1]);
        QCOMPARE(layout.hitTest(second.center()), 1);
        // The card ends 16 short of the board's edge, which is 8.8 px at a scale of 0.55, so a
        // point 2 px past its corner lies on the board's margin and must hit no card.
        QCOMPARE(layout.hitTest(second.bottomRight() + QPointF(2, 2)), -1);
    }

    // The same stored radius gives different results in the editor and on a card: a missing one is
    // 8 in the editor, but 10 on a wide card and 8 on a compact one. A negative or NaN radius is 0
    // in the editor, while the card shows its usual 10 or 8. All of them stop at 48.
    void cornerRadius_data()
    {
        QTest::addColumn<std::optional<double>>("radius");
        QTest::addColumn<double>("editor");
        QTest::addColumn<double>("wideCard");
        QTest::addColumn<double>("compactCard");
        QTest::newRow("none") << std::optional<double>() << 8.0 << 10.0 << 8.0;
        QTest::newRow("60") << std::optional<double>(60) << 48.0 << 48.0 << 48.0;
        QTest::newRow("negative") << std::optional<double>(-5) << 0.0 << 10.0 << 8.0;
        QTest::newRow("nan") << std::optional<double>(std::nan("")) << 0.0 << 10.0 << 8.0;
    }
    void cornerRadius()
    {
        QFETCH(std::optional<double>, radius);
        QFETCH(double, editor);
        QFETCH(double, wideCard);
        QFETCH(double, compactCard);
        const PosFloorTableView t = boardState(false, false, 0, 0, QString(), radius);
        QCOMPARE(FloorPlanBoard::tableCornerRadius(t, false), editor);
        // A width of 120 gives the wide card and 100 the compact one; the line between them is
        // 110.
        QCOMPARE(FloorPlanBoard::cardFor(t, QSizeF(120, 100)).radius, wideCard);
        QCOMPARE(FloorPlanBoard::cardFor(t, QSizeF(100, 100)).radius, compactCard);
    }

    // The rows come in pairs around the limits of height, so a limit that is moved fails in one
    // row and not in its neighbour. The amount text is expected even where the amount is hidden:
    // hiding is told by the flag alone.
    void card_data()
    {
        QTest::addColumn<PosFloorTableView>("table");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QString>("badgeText");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<bool>("occupant");
        QTest::addColumn<int>("elevation");
        const auto qr = int(FloorPlanBoard::Badge::qr);
        const auto pill = int(FloorPlanBoard::Badge::unprinted);
        const auto none = int(FloorPlanBoard::Badge::none);
        // Waiting wins over open for the colour, and the QR badge wins over the four unprinted
        // items, so the badge has no text. The amount is rounded to whole units, 12374.5 to
        // 12,375.
        QTest::newRow("open and waiting") << boardState(true, true, 4, 12374.5) << QSizeF(120, 100)
                                          << FloorPlanBoard::waitingColor << qr << QString() << true
                                          << QStringLiteral("12,375") << false << 3;
        // A free table keeps its badge for unprinted items but shows no amount, and it lies one
        // step lower than an open one, 2 instead of 3.
        QTest::newRow("free with unprinted") << boardState(false, false, 3) << QSizeF(120, 100)
                                             << FloorPlanBoard::freeColor << pill << QStringLiteral("3") << false
                                             << QStringLiteral("0") << false << 2;
        // On a wide card the occupant needs a height of 64; with one pixel less, in the next row,
        // only the amount is left. An open table with a total of 0 still shows its 0.
        QTest::newRow("open") << boardState(true, false, 0, 0, QStringLiteral("Omar")) << QSizeF(120, 64)
                              << FloorPlanBoard::openColor << none << QString() << true << QStringLiteral("0") << true
                              << 3;
        QTest::newRow("wide 63 high") << boardState(true, false, 0, 5000, QStringLiteral("Omar")) << QSizeF(120, 63)
                                      << FloorPlanBoard::openColor << none << QString() << true
                                      << QStringLiteral("5,000") << false << 3;
        QTest::newRow("wide 53 high") << boardState(true, false, 0, 5000) << QSizeF(120, 53)
                                      << FloorPlanBoard::openColor << none << QString() << false
                                      << QStringLiteral("5,000") << false << 3;
        // A compact card needs a height of 44 for the amount, less than the 53 at which a wide
        // card still hides it; the occupant is shown at 52 but not yet at 44.
        QTest::newRow("compact 43") << boardState(true, false, 0, 5000, QStringLiteral("Omar")) << QSizeF(100, 43)
                                    << FloorPlanBoard::openColor << none << QString() << false
                                    << QStringLiteral("5,000") << false << 3;
        QTest::newRow("compact 44") << boardState(true, false, 0, 5000, QStringLiteral("Omar")) << QSizeF(100, 44)
                                    << FloorPlanBoard::openColor << none << QString() << true
                                    << QStringLiteral("5,000") << false << 3;
        QTest::newRow("compact 52") << boardState(true, false, 0, 5000, QStringLiteral("Omar")) << QSizeF(100, 52)
                                    << FloorPlanBoard::openColor << none << QString() << true
                                    << QStringLiteral("5,000") << true << 3;
    }
    void card()
    {
        QFETCH(PosFloorTableView, table);
        QFETCH(QSizeF, size);
        QFETCH(QColor, color);
        QFETCH(int, badge);
        QFETCH(QString, badgeText);
        QFETCH(bool, amount);
        QFETCH(QString, amountText);
        QFETCH(bool, occupant);
        QFETCH(int, elevation);
        const FloorPlanBoard::Card c = FloorPlanBoard::cardFor(table, size);
        QCOMPARE(c.color, color);
        QCOMPARE(int(c.badge), badge);
        QCOMPARE(c.badgeText, badgeText);
        QCOMPARE(c.showAmount, amount);
        QCOMPARE(c.amount, amountText);
        QCOMPARE(c.showOccupant, occupant);
        QCOMPARE(c.elevation, elevation);
        QCOMPARE(c.compact, size.width() < 110);
        // With the sizes used here the upper limits decide: 0.32 x 120 = 38.4 is held to 22, and
        // 0.26 x 100 = 26 to 14.
        QCOMPARE(c.labelSize, c.compact ? std::min(0.26 * size.width(), 14.0) : std::min(0.32 * size.width(), 22.0));
    }

    // A new list with one changed card repaints that card only; an equal list repaints nothing.
    void canvasRepaintsChangedCards()
    {
        FloorPlanCanvas canvas;
        canvas.resize(1366, 700);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QList<PosFloorTableView> tables;
        for (int i = 0; i < 12; ++i) {
            PosFloorTableView::Fields f;
            f.id = i + 1;
            f.label = QString::number(i + 1);
            f.posX = (i % 4) * 130;
            f.posY = (i / 4) * 130;
            f.isOpen = i % 3 == 0;
            f.total = 1000 * i;
            tables.append(PosFloorTableView(f));
        }
        canvas.setTables(tables);
        // Painting happens in the event loop, some time after setTables, so the first full drawing
        // is awaited before the counters are read as a base.
        QTRY_VERIFY(canvas.paintedChips() >= 12);
        const int frames = canvas.cachedFrames();
        // Frames are shared between cards that look alike: twelve cards in two states must need no
        // more than four of them.
        QVERIFY(frames > 0 && frames <= 4);
        const int chipUpdates = canvas.chipUpdates();
        const int fullUpdates = canvas.fullUpdates();
        canvas.setTables(tables);
        // The counters are compared straight after setTables, without waiting, so they must count
        // updates when they are asked for and not when they are painted.
        QCOMPARE(canvas.chipUpdates(), chipUpdates);
        QCOMPARE(canvas.fullUpdates(), fullUpdates);
        // Card 5 was free with 5000 and becomes open with 4500; two changed fields of one card
        // still count as one update.
        tables[5] = tables[5].copyWith({.isOpen = true, .total = 4500.0});
        canvas.setTables(tables);
        QCOMPARE(canvas.chipUpdates(), chipUpdates + 1);
        QCOMPARE(canvas.fullUpdates(), fullUpdates);
    }

    // Each card is painted whole at every scale of the board, its four corners rounded alike (a
    // board drawn below full size had its cards' frames cut to their top-left part: the right and
    // bottom edges square and without their border).
    void canvasPaintsCardsWholeAtEveryScale_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("scale");
        QTest::newRow("full size") << QSize(900, 600) << 1.0;
        // The lowest card ends at 200 + 96 = 296, so the board is 296 + 32 = 328 high, and the
        // height of the box sets the scale: 250 / 328, about 0.76.
        QTest::newRow("a short box") << QSize(900, 250) << 250.0 / 328;
        // 150 / 328 = 0.46 is raised to 0.55. The board is then about 180 high in a box of 150,
        // and the third card reaches beyond the lower edge.
        QTest::newRow("at the smallest scale") << QSize(900, 150) << 0.55;
    }
    void canvasPaintsCardsWholeAtEveryScale()
    {
        QFETCH(QSize, box);
        QFETCH(double, scale);
        FloorPlanCanvas canvas;
        canvas.resize(box);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QList<PosFloorTableView> tables{boardTable(0, 0, 120, 120), boardTable(200, 0, 120, 120), boardTable(200, 200, 96, 96)};
        canvas.setTables(tables);
        QVERIFY(qFuzzyCompare(canvas.boardLayout().scale, scale));
        // The grab paints the viewport at that moment, so there is no need to wait for a paint
        // event.
        const QImage image = canvas.viewport()->grab().toImage();
        int checked = 0;
        for (int i = 0; i < tables.size(); ++i) {
            const QRect chip = canvas.chipRectInViewport(i);
            if (!canvas.viewport()->rect().contains(chip))
                continue; // scrolled out of sight at this size
            ++checked;
            // A sixth of the width in, at half height, lies clear of the rounded corners and shows
            // the plain colour of the card.
            QCOMPARE(image.pixelColor(chip.left() + chip.width() / 6, chip.center().y()), FloorPlanBoard::freeColor);
            const QList<QPoint> square = PosScreenshots::squareCorners(image, chip);
            // The first square corner goes into the message by value(0), which gives a default
            // point on an empty list, where first() would not be allowed.
            QVERIFY2(square.isEmpty(), qPrintable(QStringLiteral("card %1 at %2,%3 %4x%5 square at %6,%7")
                                                      .arg(i)
                                                      .arg(chip.x())
                                                      .arg(chip.y())
                                                      .arg(chip.width())
                                                      .arg(chip.height())
                                                      .arg(square.value(0).x())
                                                      .arg(square.value(0).y())));
        }
        // The two upper cards fit at every scale, so a pass with fewer than two looked at would
        // have proved nothing.
        QVERIFY(checked >= 2);
    }

    void canvasTapsMapThroughScale_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("touch") << true;
    }
    void canvasTapsMapThroughScale()
    {
        QFETCH(bool, touch);
        FloorPlanCanvas canvas;
        canvas.resize(900, 600);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QList<PosFloorTableView> tables{boardTable(0, 0), boardTable(2068, 1268)};
        canvas.setTables(tables);
        QCOMPARE(canvas.boardLayout().scale, 0.55);
        QList<int> tapped;
        connect(&canvas, &FloorPlanCanvas::tableTapped,
                [&tapped](const PosFloorTableView &, int index) { tapped.append(index); });
        // At 0.55 the board is 1210 wide and the second card's centre lies near 1174, outside a
        // window of 900. It has to be scrolled in first, and its rectangle read only afterwards,
        // since that is given in viewport coordinates.
        canvas.ensureChipVisible(1);
        const QPoint centre = canvas.chipRectInViewport(1).center();
        QVERIFY(canvas.viewport()->rect().contains(centre));
        if (touch) {
            // The device is static so that it is made once and not again with each run of the
            // touch row.
            static QPointingDevice *device = QTest::createTouchDevice();
            const QPoint inWindow = canvas.viewport()->mapTo(&canvas, centre);
            // Touch events go to the window, hence the point mapped from the viewport to the
            // canvas, which is the window itself. Each statement sends its event when its
            // temporary sequence is destroyed, so press and release arrive as two events.
            QTest::touchEvent(canvas.windowHandle(), device).press(0, inWindow);
            QTest::touchEvent(canvas.windowHandle(), device).release(0, inWindow);
        } else {
            QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, centre);
        }
        QTRY_COMPARE(tapped, QList<int>{1});
        // A drag scrolls and opens nothing.
        const int before = canvas.horizontalScrollBar()->value();
        QTest::mousePress(canvas.viewport(), Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(canvas.viewport(), QPoint(500, 300));
        QTest::mouseRelease(canvas.viewport(), Qt::LeftButton, {}, QPoint(500, 300));
        QCOMPARE(tapped.size(), 1);
        // The card brought into view lies at the far right, so a drag to the right by 100 has room
        // to scroll back. Only a view that shows the whole width, with a maximum of 0, may stay
        // where it is.
        QVERIFY(canvas.horizontalScrollBar()->value() != before || canvas.horizontalScrollBar()->maximum() == 0);
    }
};

POS_TEST(TestFloorPlanBoard)

#include "test_floor_plan_board.moc"
