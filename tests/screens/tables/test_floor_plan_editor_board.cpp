/*
 * Sends mouse and touch events to the editor's board and checks how a single table is tapped,
 * dragged, snapped, held in range and animated. The rig shows a canvas with one table at the
 * origin and writes down the tap and move signals. The canvas only reports a move: the table's
 * stored place changes when the owner calls setTables() again, which the rig does not do in answer
 * to a move.
 */
#include "screens/tables/floor_plan_canvas.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QPointingDevice>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

PosFloorTableView editorBoardTable(double x, double y, const QString &label = QStringLiteral("A1"))
{
    // The id is the same for all tables made here, so two of them with the same label count as the
    // same table in a redraw. A new label makes it a different one.
    PosFloorTableView::Fields f;
    f.id = 4;
    f.label = label;
    f.posX = x;
    f.posY = y;
    return PosFloorTableView(f);
}

struct EditorBoardRig
{
    explicit EditorBoardRig(bool readOnly = false, bool snap = true, int grid = 48)
    {
        canvas.resize(800, 600);
        // Tables can be dragged only on the editor's board, so home mode has to be off.
        canvas.setHomeMode(false);
        canvas.setReadOnly(readOnly);
        canvas.setGrid(true, grid, snap);
        QObject::connect(&canvas, &FloorPlanCanvas::tableTapped,
                         [this](const PosFloorTableView &, int index) { taps << index; });
        QObject::connect(&canvas, &FloorPlanCanvas::tableMoved,
                         [this](const PosFloorTableView &, int, double x, double y) { moves << QPointF(x, y); });
        // With the table at the origin, the distance dragged is also the place expected: 70 to the
        // right gives x 70 before snapping.
        canvas.setTables({editorBoardTable(0, 0)});
        // The canvas must be shown for the touch case, which sends its events to the native
        // window.
        canvas.show();
    }
    QWidget *vp() { return canvas.viewport(); }
    // Press at the card's centre, pass the threshold (not applied), then move by the offset.
    void dragBy(QPoint offset, bool release = true)
    {
        // The rectangle is asked for at each drag because scrolling or an earlier move changes
        // where the card lies in the viewport.
        const QPoint centre = canvas.chipRectInViewport(0).center();
        QTest::mousePress(vp(), Qt::LeftButton, {}, centre);
        // Ten pixels are more than the threshold of 6, so this starts the drag.
        QTest::mouseMove(vp(), centre + QPoint(10, 0));
        // The first ten pixels are added again, so that the table itself moves by exactly the
        // offset. Without a release the drag stays open, for cases that look at it halfway.
        QTest::mouseMove(vp(), centre + QPoint(10, 0) + offset);
        if (release)
            QTest::mouseRelease(vp(), Qt::LeftButton, {}, centre + QPoint(10, 0) + offset);
    }

    FloorPlanCanvas canvas;
    QList<int> taps;
    QList<QPointF> moves;
};

} // namespace

class TestFloorPlanEditorBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void thresholdSeparatesTapFromDrag_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("5 px is a tap") << 5 << false;
        QTest::newRow("6 px drags") << 6 << true;
    }
    void thresholdSeparatesTapFromDrag()
    {
        QFETCH(int, distance);
        QFETCH(bool, dragged);
        // Snapping is off, so that rounding to the grid cannot hide a small shift.
        EditorBoardRig rig(false, false);
        const QPoint centre = rig.canvas.chipRectInViewport(0).center();
        QTest::mousePress(rig.vp(), Qt::LeftButton, {}, centre);
        QTest::mouseMove(rig.vp(), centre + QPoint(distance, 0));
        // The index is -1 while no table is being dragged.
        QCOMPARE(rig.canvas.draggedIndex(), dragged ? 0 : -1);
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, centre + QPoint(distance, 0));
        // A press ends as a tap or as a move, not as both.
        QCOMPARE(rig.taps.size(), dragged ? 0 : 1);
        QCOMPARE(rig.moves.size(), dragged ? 1 : 0);
        if (dragged) // the movement before the threshold is not applied
            QCOMPARE(rig.moves[0], QPointF(0, 0));
    }

    void snapping_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("70 -> 48") << true << 48 << 70 << 48;
        // Places go to the nearest line, and the middle goes up: 72 / 48 is 1.5 and gives 96,
        // while 70 / 48 is about 1.46 and gives 48.
        QTest::newRow("72 -> 96") << true << 48 << 72 << 96;
        QTest::newRow("23 -> 0") << true << 48 << 23 << 0;
        QTest::newRow("24 -> 48") << true << 48 << 24 << 48;
        // 70 is not a multiple of 4, so its return unchanged shows that a grid this small does not
        // snap even with snapping on.
        QTest::newRow("grid 4 unsnapped") << true << 4 << 70 << 70;
        QTest::newRow("snapping off") << false << 48 << 70 << 70;
        // There are no places left of the board: 0 - 300 is held at 0, with snapping off as well.
        QTest::newRow("left edge") << false << 48 << -300 << 0;
    }
    void snapping()
    {
        QFETCH(bool, snap);
        QFETCH(int, grid);
        QFETCH(int, x);
        QFETCH(int, expected);
        EditorBoardRig rig(false, snap, grid);
        rig.dragBy(QPoint(x, 0));
        QCOMPARE(rig.moves.size(), 1);
        QCOMPARE(rig.moves[0].x(), double(expected));
    }

    void farPlacesHeldAt5000()
    {
        EditorBoardRig rig(false, false);
        rig.canvas.setTables({editorBoardTable(6000, 0)});
        // A stored place beyond the limit is only drawn at 5000.
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), 5000.0);
        rig.canvas.setTables({editorBoardTable(4900, 0)});
        // The table at 4900 is brought into view: it lies at about 4900 - 4600 = 300 in a canvas
        // 800 wide.
        rig.canvas.horizontalScrollBar()->setValue(4600);
        rig.dragBy(QPoint(400, 0), false);
        // 4900 + 400 would be 5300. The limit holds during the drag already, not just at the
        // release.
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), 5000.0);
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, rig.canvas.chipRectInViewport(0).center());
        // value(0) gives an empty point when no move came, so the case fails on the comparison
        // instead of reading past the list.
        QCOMPARE(rig.moves.value(0).x(), 5000.0);
    }

    void readOnlyNeverMoves()
    {
        EditorBoardRig rig(true, false);
        rig.dragBy(QPoint(100, 0));
        QVERIFY(rig.moves.isEmpty());
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), 0.0);
        QTest::mouseClick(rig.vp(), Qt::LeftButton, {}, rig.canvas.chipRectInViewport(0).center());
        // One tap after a drag and a click: the drag on a read-only board does not count as a tap
        // either.
        QCOMPARE(rig.taps.size(), 1);
    }

    // The owner ignores the move: the table returns to its stored place.
    void ignoredMoveReturns()
    {
        EditorBoardRig rig(false, false);
        rig.dragBy(QPoint(120, 0), false);
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), 120.0);
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, QPoint(200, 50));
        QCOMPARE(rig.moves.size(), 1);
        // The rig notes the move but does not set the tables again, so the canvas goes back to the
        // stored x of 0.
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), 0.0);
    }

    void redrawKeepsOrDropsTheDrag_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same key keeps") << QStringLiteral("A1") << true;
        QTest::newRow("relabel starts fresh") << QStringLiteral("A2") << false;
    }
    void redrawKeepsOrDropsTheDrag()
    {
        QFETCH(QString, label);
        QFETCH(bool, kept);
        EditorBoardRig rig(false, false);
        rig.dragBy(QPoint(50, 0), false);
        // The redraw brings the stored place 0 again. A table still at 50 afterwards therefore
        // shows that the open drag is laid over the new data.
        rig.canvas.setTables({editorBoardTable(0, 0, label)});
        QCOMPARE(rig.canvas.draggedIndex(), kept ? 0 : -1);
        QCOMPARE(rig.canvas.boardLayout().chips[0].x(), kept ? 50.0 : 0.0);
    }

    void touchDragAndTakeOver_data()
    {
        QTest::addColumn<bool>("secondFinger");
        QTest::newRow("one finger drags") << false;
        QTest::newRow("a second finger takes over") << true;
    }
    void touchDragAndTakeOver()
    {
        QFETCH(bool, secondFinger);
        EditorBoardRig rig(false, false);
        // The device is static so that both rows use the same one and it is registered once.
        static QPointingDevice *device = QTest::createTouchDevice();
        QWindow *window = rig.canvas.windowHandle();
        // The events go to the window, so points in the viewport have to be turned into window
        // coordinates.
        const auto at = [&rig](QPoint p) { return rig.vp()->mapTo(rig.canvas.window(), p); };
        const QPoint centre = rig.canvas.chipRectInViewport(0).center();
        // Each statement sends one touch event, when its temporary object ends. Fingers that
        // belong to the same moment must therefore stay in one chain.
        QTest::touchEvent(window, device).press(0, at(centre));
        QTest::touchEvent(window, device).move(0, at(centre + QPoint(10, 0)));
        QTest::touchEvent(window, device).move(0, at(centre + QPoint(60, 0)));
        QCOMPARE(rig.canvas.draggedIndex(), 0);
        if (secondFinger) {
            // The card has followed the first finger by now, so its centre is read again to place
            // the second finger on it.
            const QPoint second = rig.canvas.chipRectInViewport(0).center();
            // The first finger is still down and has to be listed as stationary in the same event.
            QTest::touchEvent(window, device).stationary(0).press(1, at(second));
            // The second finger ends the first one's drag, and what the first finger does after
            // that moves nothing.
            QCOMPARE(rig.canvas.draggedIndex(), -1);
            QTest::touchEvent(window, device).move(0, at(centre + QPoint(90, 0))).stationary(1);
            QTest::touchEvent(window, device).release(0, at(centre + QPoint(90, 0))).stationary(1);
            QVERIFY(rig.moves.isEmpty());
            QTest::touchEvent(window, device).release(1, at(second));
            // The second finger was pressed and lifted on the same spot, so it counts as a tap.
            // The dropped drag is not reported as a move.
            QCOMPARE(rig.taps.size(), 1);
            QVERIFY(rig.moves.isEmpty());
        } else {
            QTest::touchEvent(window, device).release(0, at(centre + QPoint(60, 0)));
            // The finger went 60, and the first 10 were used up by the threshold, which leaves 50.
            QCOMPARE(rig.moves, QList<QPointF>{QPointF(50, 0)});
            QVERIFY(rig.taps.isEmpty());
        }
    }

    // A change of size, state colour or selection animates the chip; a move does not.
    void changesAnimate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("animating");
        QTest::newRow("width") << QStringLiteral("width") << 1;
        QTest::newRow("opened") << QStringLiteral("open") << 1;
        QTest::newRow("selected") << QStringLiteral("select") << 1;
        QTest::newRow("moved") << QStringLiteral("move") << 0;
    }
    void changesAnimate()
    {
        QFETCH(QString, change);
        QFETCH(int, animating);
        EditorBoardRig rig;
        // Id and label match the rig's table, so the canvas sees a change to the same table. A
        // different label would make it start fresh.
        PosFloorTableView::Fields f;
        f.id = 4;
        f.label = QStringLiteral("A1");
        if (change == QLatin1String("width"))
            f.width = 160;
        else if (change == QLatin1String("open"))
            f.isOpen = true;
        else if (change == QLatin1String("move"))
            f.posX = 96;
        // Selection is not part of the table's data and reaches the canvas by a call of its own.
        if (change == QLatin1String("select"))
            rig.canvas.setSelectedIndex(0);
        else
            rig.canvas.setTables({PosFloorTableView(f)});
        // This is read before the event loop runs again, while a new animation cannot have ended
        // yet.
        QCOMPARE(rig.canvas.animatingChips(), animating);
        // The width is checked only after the animation is over, since the card has sizes in
        // between while it runs.
        QTRY_COMPARE(rig.canvas.animatingChips(), 0);
        if (change == QLatin1String("width"))
            QCOMPARE(rig.canvas.chipRectInViewport(0).width(), 160);
    }

private:
    std::unique_ptr<WidgetTestEnv> m_env;
};

POS_TEST(TestFloorPlanEditorBoard)

#include "test_floor_plan_editor_board.moc"
