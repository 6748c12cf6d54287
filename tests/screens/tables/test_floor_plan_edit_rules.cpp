/*
 * Checks the pure rules behind editing a floor plan: which label a new table gets, where it is
 * put, what a new table and floor start with, and how sizes, radii and moves are held to their
 * limits. Nothing is shown or stored; each rule takes values and returns a value. Placement and
 * nudging share two limits, a grid held to 4..400 and positions held to 0..5000, so a change to
 * either shows in both tables of data.
 */
#include "screens/tables/floor_plan_edit_rules.h"
#include "support/test_registry.h"

#include <QtTest>

#include <limits>

namespace {

// Only the label is set, as the numbering looks at nothing else.
QList<PosFloorTableView> rulesTables(const QStringList &labels)
{
    QList<PosFloorTableView> tables;
    for (const QString &label : labels) {
        PosFloorTableView::Fields f;
        f.label = label;
        tables << PosFloorTableView(f);
    }
    return tables;
}

PosFloorTableView rulesAt(double x, double y)
{
    PosFloorTableView::Fields f;
    f.id = 3;
    f.label = QStringLiteral("A3");
    f.posX = x;
    f.posY = y;
    return PosFloorTableView(f);
}

} // namespace

class TestFloorPlanEditRules : public QObject
{
    Q_OBJECT

private slots:
    // The number given is the lowest one from 1 up that no label with the prefix holds.
    void nextLabel_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty floor") << QStringList() << "A" << "A1";
        // 1, 2 and 4 are taken, the last one after trimming, so 3 is free; the label with a letter
        // behind its digits is not counted.
        QTest::newRow("trimmed, either case, digits only")
            << QStringList{"A1", "a2", " A4 ", "A02x"} << "A" << "A3";
        QTest::newRow("beside A1, a2 and B5") << QStringList{"A1", "a2", "B5"} << "A" << "A3";
        QTest::newRow("gap") << QStringList{"A1", "A3"} << "A" << "A2";
        // The labels are read as the numbers 7 and 1, so the lowest free number is 2.
        QTest::newRow("leading zeros count") << QStringList{"a07", "A01"} << "A" << "A2";
        QTest::newRow("zero is no number") << QStringList{"A0"} << "A" << "A1";
        // The digits do not fit an integer; the label is passed over and does not disturb the
        // count, which finds 1 taken.
        QTest::newRow("too large ignored") << QStringList{"A99999999999999999999999", "A1"} << "A" << "A2";
        QTest::newRow("delivery") << QStringList{"D1", "A2"} << "D" << "D2";
        QTest::newRow("other prefix not ours") << QStringList{"DA1"} << "A" << "A1";
    }
    void nextLabel()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QCOMPARE(FloorPlanEditRules::nextTableLabel(rulesTables(labels), prefix), expected);
    }

    // Tables are laid in rows of eight, one grid step plus 8 apart, from 16, 16. With seven tables
    // and a grid of 48 the next is in column 7: 16 + 7 x 56 = 408.
    void placement_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<qint64>("grid");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("first") << 0 << qint64(48) << QPointF(16, 16);
        QTest::newRow("eighth in the row") << 7 << qint64(48) << QPointF(408, 16);
        QTest::newRow("ninth starts a row") << 8 << qint64(48) << QPointF(16, 72);
        QTest::newRow("grid 24") << 9 << qint64(24) << QPointF(48, 48);
        // A server's grid is held to the grid the board draws (4..400) before any arithmetic, so a
        // new table lands on the drawn grid; the result is held to the board.
        QTest::newRow("grid 2e18 placed as drawn") << 1 << qint64(2e18) << QPointF(424, 16);
        // Adding the gap of 8 to this grid would overflow. Held to 400 first, the step is 408, and
        // the tenth table is in column 1 of row 1: 16 + 408 = 424 both ways.
        QTest::newRow("grid near the integer limit")
            << 9 << std::numeric_limits<qint64>::max() - 4 << QPointF(424, 424);
        QTest::newRow("a negative grid") << 9 << qint64(-1000) << QPointF(28, 28);
        QTest::newRow("grid 400 kept") << 7 << qint64(400) << QPointF(2872, 16);
        // 104 tables fill 13 rows, and 16 + 13 x 408 = 5320 is held to 5000.
        QTest::newRow("beyond the board") << 104 << qint64(400) << QPointF(16, 5000);
    }
    void placement()
    {
        QFETCH(int, existing);
        QFETCH(qint64, grid);
        QFETCH(QPointF, expected);
        QCOMPARE(FloorPlanEditRules::newTablePosition(existing, grid), expected);
    }

    // The starting values lie within the limits checked below: 100 x 100 is between 48 and 200,
    // the radius of 2 between 0 and 48, and the grid of 48 between 4 and 400, so none of them is
    // changed by a later clamp.
    void newTableAndFloor()
    {
        const PosFloorTableView table = FloorPlanEditRules::newTable(QStringLiteral("A1"), QPointF(16, 16));
        QVERIFY(!table.id());
        QCOMPARE(table.width(), 100.0);
        QCOMPARE(table.height(), 100.0);
        QCOMPARE(table.cornerRadius(), std::optional<double>(2));
        QVERIFY(!table.isOpen());
        const PosFloorView floor = FloorPlanEditRules::newFloor(QStringLiteral("New floor"), QStringLiteral("dine_in"));
        QVERIFY(!floor.id());
        QVERIFY(floor.showGrid());
        QVERIFY(floor.snapToGrid());
        QCOMPARE(floor.gridSize(), 48);
        QCOMPARE(floor.planColor(), QStringLiteral("white"));
        QVERIFY(floor.tables().isEmpty());
    }

    void clamps()
    {
        QCOMPARE(FloorPlanEditRules::clampSize(47), 48);
        QCOMPARE(FloorPlanEditRules::clampSize(201), 200);
        QCOMPARE(FloorPlanEditRules::clampSize(120), 120);
        QCOMPARE(FloorPlanEditRules::clampCornerRadius(-1), 0);
        QCOMPARE(FloorPlanEditRules::clampCornerRadius(49), 48);
        // Converting a NaN or a double beyond the integer's range is undefined in C++, so both
        // must be caught before the cast: NaN gives 0 and 1e300 stops at 1e9.
        QCOMPARE(FloorPlanEditRules::truncated(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(FloorPlanEditRules::truncated(1e300), qint64(1e9));
        QCOMPARE(FloorPlanEditRules::truncated(17.9), 17);
    }

    void nudge_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<qint64>("grid");
        QTest::newRow("snapping off by 8") << QPointF(100, 100) << false << 1 << 0 << QPointF(108, 100) << qint64(48);
        // The table moves by one grid step and not to the nearest grid line: 100 becomes 148, not
        // 144.
        QTest::newRow("snapping on by the grid") << QPointF(100, 100) << true << 0 << 1 << QPointF(100, 148) << qint64(48);
        // 10.9 - 8 = 2.9, and the result is the whole number 2.
        QTest::newRow("fraction cut off") << QPointF(10.9, 10.9) << false << -1 << -1 << QPointF(2, 2) << qint64(48);
        QTest::newRow("never below 0") << QPointF(4, 4) << false << -1 << -1 << QPointF(0, 0) << qint64(48);
        QTest::newRow("never beyond 5000") << QPointF(4990, 4990) << true << 1 << 1 << QPointF(5000, 5000) << qint64(48);
        // A position already beyond the limit is brought back by any move: 6000 + 8 becomes 5000.
        QTest::newRow("stored beyond, held") << QPointF(6000, 0) << false << 1 << 0 << QPointF(5000, 0) << qint64(48);
        // A server's grid moves a table by the grid the board draws (4..400), not by the value sent.
        QTest::newRow("grid 2e18 by the drawn 400") << QPointF(100, 100) << true << 1 << 0 << QPointF(500, 100) << qint64(2e18);
        QTest::newRow("grid 0 by the drawn 4") << QPointF(100, 100) << true << 0 << -1 << QPointF(100, 96) << qint64(0);
        QTest::newRow("grid 2e18, snapping off by 8") << QPointF(100, 100) << false << 1 << 0 << QPointF(108, 100) << qint64(2e18);
    }
    void nudge()
    {
        QFETCH(QPointF, from);
        QFETCH(bool, snap);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QPointF, expected);
        QFETCH(qint64, grid);
        PosFloorView::Fields f;
        f.snapToGrid = snap;
        f.gridSize = grid;
        // The step depends on the floor alone, the drawn grid with snapping on and 8 without; the
        // direction comes in only with nudged.
        const int step = FloorPlanEditRules::nudgeStep(PosFloorView(f));
        const PosFloorTableView moved = FloorPlanEditRules::nudged(rulesAt(from.x(), from.y()), dx, dy, step);
        QCOMPARE(QPointF(moved.posX(), moved.posY()), expected);
        // The move returns a table that must keep its other fields; the label stands for them
        // here.
        QCOMPARE(moved.label(), QStringLiteral("A3"));
    }
};

POS_TEST(TestFloorPlanEditRules)

#include "test_floor_plan_edit_rules.moc"
