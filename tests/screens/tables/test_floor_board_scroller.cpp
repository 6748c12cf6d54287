/*
 * Checks a FloorBoardScroller through the two scroll bars of the area it is built on: the tests
 * feed it a board size and pointer positions, then read the bars. The order matters: the area is
 * shown first so that its viewport has a size, the scroller is built on it, the board size sets
 * the ranges, and only then is anything scrolled. Each data row makes its own area and scroller,
 * so no scroll position carries over from one to the next.
 */
#include "screens/tables/floor_board_scroller.h"
#include "support/test_registry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStyleHints>
#include <QtTest>

// Dragging the board about: a press that passes the drag distance scrolls by the pointer's way
// (and is no tap), one that does not stays a tap; a finger scrolls by each step; ranges follow the
// board; a rectangle out of view is centred. Against a real scroll area 200 x 100.
class TestFloorBoardScroller : public QObject
{
    Q_OBJECT

    // Shown, so that its viewport takes the size.
    static void showArea(QAbstractScrollArea &area)
    {
        // A frame or a visible bar would take room from the viewport, and every expected range and
        // offset below counts on exactly 200 x 100.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(200, 100);
        area.show();
        QCOMPARE(area.viewport()->size(), QSize(200, 100));
    }

    // A board of 1000 x 500, scrolled to 300, 100.
    static void scrollBoard(QAbstractScrollArea &area, FloorBoardScroller &scroller)
    {
        // The size comes first because a scroll bar holds a value to its range of the moment; 300
        // and 100 fit only once the ranges reach 800 and 400.
        scroller.setBoardSize(QSizeF(1000, 500));
        area.horizontalScrollBar()->setValue(300);
        area.verticalScrollBar()->setValue(100);
    }

    static QPoint scrolled(const QAbstractScrollArea &area)
    {
        return QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
    }

private slots:
    void rangesFollowTheBoard_data()
    {
        QTest::addColumn<QSizeF>("board");
        QTest::addColumn<QPoint>("maximum");
        QTest::newRow("larger both ways") << QSizeF(1000, 500) << QPoint(800, 400);
        // 300.2 becomes 301 and 100.5 becomes 101, less the view of 200 x 100 that leaves 101 and
        // 1, so the last part of a pixel can still be reached.
        QTest::newRow("fractional size rounds up") << QSizeF(300.2, 100.5) << QPoint(101, 1);
        QTest::newRow("smaller than the view") << QSizeF(120, 60) << QPoint(0, 0);
    }
    void rangesFollowTheBoard()
    {
        QFETCH(QSizeF, board);
        QFETCH(QPoint, maximum);
        QAbstractScrollArea area;
        showArea(area);
        FloorBoardScroller scroller(&area);
        scroller.setBoardSize(board);
        QCOMPARE(QPoint(area.horizontalScrollBar()->maximum(), area.verticalScrollBar()->maximum()), maximum);
        QCOMPARE(area.horizontalScrollBar()->pageStep(), 200);
        QCOMPARE(area.verticalScrollBar()->pageStep(), 100);
    }

    void mouseDrag_data()
    {
        // The drag distance is a setting of the platform, so the rows are built from it instead of
        // a fixed number of pixels.
        const int d = QApplication::styleHints()->startDragDistance();
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("no move: a tap") << QList<QPoint>{} << QPoint(300, 100) << false;
        QTest::newRow("short of the distance: a tap")
            << QList<QPoint>{QPoint(100 - (d - 1), 50)} << QPoint(300, 100) << false;
        // The way is counted from the press at 100, 50 and not from where the distance was passed:
        // 300 + (100 - 40) = 360 and 100 + (50 - 20) = 130.
        QTest::newRow("past the distance, left and up")
            << QList<QPoint>{QPoint(100 - d, 50), QPoint(40, 20)} << QPoint(360, 130) << true;
        // Once passed, the distance stays passed: the board is back at 300, 100, yet the release
        // still reports a scroll and not a tap.
        QTest::newRow("back to the start after passing") << QList<QPoint>{QPoint(100 + 3 * d, 50), QPoint(100, 50)}
                                                          << QPoint(300, 100) << true;
        QTest::newRow("held at the board's edge") << QList<QPoint>{QPoint(100 - 2000, 50 - 2000)} << QPoint(800, 400)
                                                  << true;
    }
    void mouseDrag()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, offset);
        QFETCH(bool, scrolls);
        QAbstractScrollArea area;
        showArea(area);
        FloorBoardScroller scroller(&area);
        scrollBoard(area, scroller);

        QVERIFY(!scroller.pressed());
        scroller.press(QPoint(100, 50));
        QVERIFY(scroller.pressed());
        for (const QPoint &p : moves)
            scroller.move(p);
        QCOMPARE(scrolled(area), offset);
        QCOMPARE(scroller.offset(), QPointF(offset));
        QCOMPARE(scroller.release(), scrolls);
        QVERIFY(!scroller.pressed());
        // Released, the pointer moves the board no more, and the next press starts anew.
        scroller.move(QPoint(0, 0));
        QCOMPARE(scrolled(area), offset);
        // A press and release without a move must report a tap even when the drag before it
        // scrolled.
        scroller.press(QPoint(10, 10));
        QCOMPARE(scroller.release(), false);
    }

    void fingerScrollsByEachStep()
    {
        QAbstractScrollArea area;
        showArea(area);
        FloorBoardScroller scroller(&area);
        scroller.setBoardSize(QSizeF(1000, 500));
        QVERIFY(!scroller.hasFinger());
        scroller.takeFinger(7, QPointF(150, 80));
        QVERIFY(scroller.hasFinger());
        QVERIFY(scroller.follows(7));
        QVERIFY(!scroller.follows(3));
        // No drag distance for a finger; each step by its own way, rounded.
        scroller.moveFinger(QPointF(148, 79));
        QCOMPARE(scrolled(area), QPoint(2, 1));
        // The way across is 148 - 100.4 = 47.6, rounded to 48, so 2 becomes 50; the next step of
        // -29.6 counts as -30 and leads back to 20.
        scroller.moveFinger(QPointF(100.4, 40));
        QCOMPARE(scrolled(area), QPoint(50, 40));
        scroller.moveFinger(QPointF(130, 60));
        QCOMPARE(scrolled(area), QPoint(20, 20));
        scroller.dropFinger();
        QVERIFY(!scroller.hasFinger());
        QVERIFY(!scroller.follows(7));
    }

    void ensureVisible_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("already in view") << QRectF(320, 120, 40, 40) << QPoint(300, 100);
        // The view shows 300 to 500 across, so the centre at 720 moves to the middle: 720 - 100 =
        // 620. Down, 120 to 160 lies within 100 to 200 and stays.
        QTest::newRow("off to the right: centred across only") << QRectF(700, 120, 40, 40) << QPoint(620, 100);
        QTest::newRow("above: centred down only") << QRectF(320, 10, 40, 20) << QPoint(300, 0);
        // Across, 80 - 100 = -20 is held to 0; down, 420 - 50 = 370 is within the range of 400.
        QTest::newRow("both ways") << QRectF(50, 400, 60, 40) << QPoint(0, 370);
    }
    void ensureVisible()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPoint, offset);
        QAbstractScrollArea area;
        showArea(area);
        FloorBoardScroller scroller(&area);
        scrollBoard(area, scroller);
        scroller.ensureVisible(rect);
        QCOMPARE(scrolled(area), offset);
    }
};

POS_TEST(TestFloorBoardScroller)

#include "test_floor_board_scroller.moc"
