/*
 * Feeds small floor plan JSON texts through FloorPlanMapper and checks the views, save payload and
 * transfer picker that come out, then checks the table patch built from an order. Text goes
 * through plan() into an entity, floorsFromEntity turns that into floor and table views, and
 * filterSection and toSavePayload work on those views. buildTransferPicker starts from the entity
 * instead. The patch tests go from order JSON straight to FloorPlanTablePatch. The slots share no
 * state, so they can run in any order.
 */
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/value_objects/floor_plan_table_patch.h"
#include "support/test_registry.h"

#include <QtTest>

// Fixtures name only the fields that matter; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Json::parse throws on malformed text, so a slip in a fixture shows up as an exception and is not
// mistaken for an empty plan.
PosFloorPlanEntity plan(const char *json)
{
    return PosFloorPlanEntity(JsonSnapshot::fromJson(Json::parse(json)));
}

// Comparing the compact text checks more than the values: key order counts, and so does the
// written form of a number, so 100.0 and 100 differ.
QString planDump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// Makes one line for each quantity, with ids from 1 upwards. Every line is marked as dispatched,
// so none is waiting for the kitchen, and the total stays 3000 whatever the lines add up to. An
// empty list gives an order that has an id and a total but no lines.
PosTableOrderEntity orderWithQuantities(const QList<double> &qtys)
{
    // Starting from an explicit array keeps "items" as [] when there are no quantities; a default
    // Json value would be null.
    Json items = Json::array();
    qint64 id = 1;
    for (double q : qtys)
        items.push_back({{"id", id++}, {"name", "x"}, {"qty", q}, {"line_total", 1000}, {"kitchen_dispatched", true}});
    return PosTableOrderEntity::fromOrderMap({{"id", 5}, {"items", items}, {"total", 3000}});
}

} // namespace

// Qt Test runs each private slot as a test, so a new test must stay in that section. A slot whose
// name ends in _data is not a test itself: it fills the table for the slot of the same name, which
// then runs once for each row.
class TestFloorPlanMapper : public QObject
{
    Q_OBJECT

private slots:
    // The first floor leaves out nearly every key and the second gives empty, null or wrongly
    // typed values, so the two show where a missing key and a present but odd value are read
    // differently.
    void floorDefaults()
    {
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(
            plan(R"({"floors":[{"id":3.0,"tables":[{"id":12}]},
                               {"section":"","show_grid":0,"snap_to_grid":false,"grid_size":null},
                               "not a floor"]})"));
        // The text entry in the array is dropped without spoiling the two floors before it.
        QCOMPARE(floors.size(), 2);
        const PosFloorView &a = floors[0];
        // An id written as the real 3.0 still reads as the whole number 3.
        QCOMPARE(a.id(), std::optional<qint64>(3));
        QCOMPARE(a.name(), QString());
        // A missing section becomes "dine_in", while the empty section of the second floor below
        // stays empty. filterSection later treats both as dine-in.
        QCOMPARE(a.section(), QStringLiteral("dine_in"));
        QVERIFY(a.showGrid());
        QVERIFY(a.snapToGrid());
        QCOMPARE(a.gridSize(), qint64(48));
        QCOMPARE(a.planColor(), QStringLiteral("gray"));
        QCOMPARE(a.tables().size(), 1);

        const PosFloorTableView &t = a.tables()[0];
        QCOMPARE(t.id(), std::optional<qint64>(12));
        QCOMPARE(t.posX(), 0.0);
        QCOMPARE(t.width(), 100.0);
        QCOMPARE(t.height(), 100.0);
        // These stay unset instead of taking a number or an empty text, so a table that has no
        // such value can be told from one that has it.
        QVERIFY(!t.cornerRadius());
        QVERIFY(!t.display());
        QVERIFY(!t.isOpen());
        QVERIFY(!t.pendingOrderId());

        const PosFloorView &b = floors[1];
        // A floor without an id is kept, with the id unset; it is saved back with a null id.
        QVERIFY(!b.id());
        QCOMPARE(b.section(), QString());
        QVERIFY(b.showGrid()); // only false turns the grid off
        QVERIFY(!b.snapToGrid());
        // A null grid size falls back to 48 just as a missing one does.
        QCOMPARE(b.gridSize(), qint64(48));
        QVERIFY(b.tables().isEmpty());
    }

    // Gives a table a value for each live field, some of them in odd forms, to fix how strictly
    // each one is read.
    void tableLiveState()
    {
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(plan(
            R"({"floors":[{"tables":[{"id":1,"label":"T1","display":"١","pos_x":12.5,"pos_y":96,"width":80,
                "height":60,"corner_radius":8,"is_open":1,"occupied_by":"  Sara ","total":12500,"unprinted_count":2,
                "items_count":3.7,"awaiting_accept":true,"pending_order_id":900}]}]})"));
        const PosFloorTableView::Fields &f = floors[0].tables()[0].fields();
        QCOMPARE(f.display, std::optional<QString>(QStringLiteral("١")));
        QCOMPARE(f.posX, 12.5);
        QCOMPARE(f.posY, 96.0);
        QCOMPARE(f.cornerRadius, std::optional<double>(8));
        QVERIFY(!f.isOpen); // only true counts
        // The blanks around the name are trimmed, unlike those around a display text, which are
        // kept.
        QCOMPARE(f.occupiedBy, QStringLiteral("Sara"));
        QCOMPARE(f.total, 12500.0);
        QCOMPARE(f.unprintedCount, qint64(2));
        // A fractional count is cut, not rounded: 3.7 reads as 3.
        QCOMPARE(f.itemsCount, qint64(3));
        QVERIFY(f.awaitingAccept);
        QCOMPARE(f.pendingOrderId, std::optional<qint64>(900));
    }

    // Ids as integer text read as an order's or a line's id of the same text reads: the floor,
    // its tables and the orders waiting there.
    void idsAsIntegerText_data()
    {
        // The column holds raw JSON, quotes included, so one template serves both the text rows
        // and the number row.
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("read");
        QTest::newRow("5") << R"("5")" << qint64(5);
        QTest::newRow("007") << R"("007")" << qint64(7);
        QTest::newRow("+5") << R"("+5")" << qint64(5);
        QTest::newRow("-1") << R"("-1")" << qint64(-1);
        QTest::newRow("blanks") << R"(" 12 ")" << qint64(12);
        QTest::newRow("number") << "12" << qint64(12);
    }
    void idsAsIntegerText()
    {
        QFETCH(QString, id);
        QFETCH(qint64, read);
        // arg() replaces every %1 at once, so the floor, the table and the pending order get the
        // same id.
        const QString json = QStringLiteral(R"({"floors":[{"id":%1,"tables":[{"id":%1,"pending_order_id":%1}]}]})").arg(id);
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(plan(json.toUtf8().constData()));
        // value(0) returns a default view if the list is empty, so a floor that was not read fails
        // the comparison instead of indexing out of range.
        QCOMPARE(floors.value(0).id(), std::optional<qint64>(read));
        QCOMPARE(floors.value(0).tables().value(0).id(), std::optional<qint64>(read));
        QCOMPARE(floors.value(0).tables().value(0).pendingOrderId(), std::optional<qint64>(read));
    }

    // An object in place of the array and a missing key both give an empty list, not an error.
    void noFloorsWhenNotAnArray()
    {
        QVERIFY(FloorPlanMapper::floorsFromEntity(plan(R"({"floors":{}})")).isEmpty());
        QVERIFY(FloorPlanMapper::floorsFromEntity(plan("{}")).isEmpty());
    }

    void filterSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QList<qint64>>("ids");
        // Floor 1 has no section, floor 2 an empty one and floor 4 a single blank; all three count
        // as dine-in.
        QTest::newRow("dine_in takes missing and empty sections") << "dine_in" << QList<qint64>{1, 2, 4};
        QTest::newRow("blank request means dine_in") << "  " << QList<qint64>{1, 2, 4};
        QTest::newRow("delivery") << "delivery" << QList<qint64>{3};
        // The case must match: "Delivery" does not find floor 3, whose section is "delivery".
        QTest::newRow("compared exactly") << "Delivery" << QList<qint64>{};
    }
    void filterSection()
    {
        QFETCH(QString, section);
        QFETCH(QList<qint64>, ids);
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(
            plan(R"({"floors":[{"id":1},{"id":2,"section":""},{"id":3,"section":"delivery"},
                               {"id":4,"section":" "}]})"));
        QList<qint64> got;
        // Reading the id without a check relies on the fixture giving every floor one.
        for (const PosFloorView &f : FloorPlanMapper::filterSection(floors, section))
            got.append(*f.id());
        QCOMPARE(got, ids);
    }

    // Fixes the exact text sent when a plan is saved, including which keys are left out. T1 has no
    // display and T2 a blank one, so neither writes the key, while T3 keeps " VIP " with its
    // blanks. Only T3 is open, so only T3 writes is_open, occupied_by, total and the two counts.
    // Its awaiting_accept and pending_order_id were read but are not written back.
    void savePayloadIsExact()
    {
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(plan(
            R"({"floors":[{"id":1,"name":"الصالة","grid_size":24,"tables":[
                {"id":10,"label":"T1","pos_x":0,"pos_y":48},
                {"id":11,"label":"T2","display":"  ","width":50,"corner_radius":6},
                {"id":12,"label":"T3","display":" VIP ","is_open":true,"occupied_by":"Ali","total":2500,
                 "unprinted_count":1,"items_count":4,"awaiting_accept":true,"pending_order_id":77}]},
              {"name":"New","section":"delivery","show_grid":false,"plan_color":"blue"}]})"));
        // Positions given as the whole numbers 0 and 48 come out as 0.0 and 48.0, because the
        // views hold them as doubles. The floor without an id writes null instead of dropping the
        // key.
        QCOMPARE(planDump(FloorPlanMapper::toSavePayload(floors)),
                 QStringLiteral(
                     R"([{"id":1,"name":"الصالة","section":"dine_in","show_grid":true,"snap_to_grid":true,)"
                     R"("grid_size":24,"plan_color":"gray","tables":[)"
                     R"({"id":10,"label":"T1","pos_x":0.0,"pos_y":48.0,"width":100.0,"height":100.0},)"
                     R"({"id":11,"label":"T2","pos_x":0.0,"pos_y":0.0,"width":50.0,"height":100.0,"corner_radius":6.0},)"
                     R"({"id":12,"label":"T3","display":" VIP ","pos_x":0.0,"pos_y":0.0,"width":100.0,"height":100.0,)"
                     R"("is_open":true,"occupied_by":"Ali","total":2500.0,"unprinted_count":1,"items_count":4}]},)"
                     R"({"id":null,"name":"New","section":"delivery","show_grid":false,"snap_to_grid":true,)"
                     R"("grid_size":48,"plan_color":"blue","tables":[]}])"));
    }

    // A server may send a table's label, its display text or a floor's name as a number: it is the
    // same text, shown and saved back as it came.
    void textsSentAsNumbersAreKept_data()
    {
        // The first three columns are raw JSON to put in the plan; the last three are the texts
        // expected from it.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("floorName");
        QTest::addColumn<QString>("shownLabel");
        QTest::addColumn<QString>("shownDisplay");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("whole numbers") << "12" << "7" << "2" << "12" << "7" << "2";
        QTest::newRow("texts") << R"("12")" << R"(" VIP ")" << R"("Hall")" << "12" << " VIP " << "Hall";
        // A real keeps its decimals, so 3.0 is shown as "3.0" and not shortened to "3".
        QTest::newRow("reals") << "12.5" << "3.0" << "1.0" << "12.5" << "3.0" << "1.0";
    }
    void textsSentAsNumbersAreKept()
    {
        QFETCH(QString, label);
        QFETCH(QString, display);
        QFETCH(QString, floorName);
        QFETCH(QString, shownLabel);
        QFETCH(QString, shownDisplay);
        QFETCH(QString, shownName);
        // Passing all three to one arg() call fills the markers in a single pass, so a percent
        // sign inside a value could not be taken for another marker.
        const QString json = QStringLiteral(R"({"floors":[{"id":1,"name":%3,"tables":[{"id":12,"label":%1,"display":%2}]}]})")
                                 .arg(label, display, floorName);
        const QList<PosFloorView> floors = FloorPlanMapper::floorsFromEntity(plan(json.toUtf8().constData()));
        QCOMPARE(floors.value(0).name(), shownName);
        const PosFloorTableView t = floors.value(0).tables().value(0);
        QCOMPARE(t.label(), shownLabel);
        QCOMPARE(t.display(), std::optional<QString>(shownDisplay));

        const Json saved = FloorPlanMapper::toSavePayload(floors);
        // get<std::string>() throws on a JSON number, so this also proves that the name is saved
        // as text even when it came as a number.
        QCOMPARE(QString::fromStdString(saved.at(0).at("name").get<std::string>()), shownName);
        QCOMPARE(QString::fromStdString(saved.at(0).at("tables").at(0).at("label").get<std::string>()), shownLabel);
        QCOMPARE(QString::fromStdString(saved.at(0).at("tables").at(0).at("display").get<std::string>()), shownDisplay);

        // The current table is given as 0, which matches no table here, so table 12 stays in the
        // list.
        const TransferTablePickerView picker = FloorPlanMapper::buildTransferPicker(
            QStringLiteral("Hall"), 0, [](const QString &l) { return QStringLiteral("Table ") + l; },
            plan(json.toUtf8().constData()));
        // The picker trims its labels, while the view and the save payload keep the text as it
        // came.
        QCOMPARE(picker.dineInSections().value(0).tables().value(0).label(), shownLabel.trimmed());
    }

    void copyWithChangesOnlyWhatIsNamed()
    {
        const PosFloorTableView t(PosFloorTableView::Fields{.id = 4, .label = "T4", .display = "D", .cornerRadius = 5,
                                                            .occupiedBy = "Ali", .pendingOrderId = 8});
        // Only the fields named in the braces change. The later checks on the corner radius,
        // display, guest and pending order show that the others are carried over, and the last one
        // that the source view is left as it was.
        const PosFloorTableView moved = t.copyWith({.label = QStringLiteral("T4b"), .posX = 96, .posY = 48});
        QCOMPARE(moved.posX(), 96.0);
        QCOMPARE(moved.label(), QStringLiteral("T4b"));
        QCOMPARE(moved.cornerRadius(), std::optional<double>(5));
        QCOMPARE(moved.display(), t.display());
        QCOMPARE(moved.occupiedBy(), t.occupiedBy());
        QCOMPARE(moved.pendingOrderId(), t.pendingOrderId());
        QCOMPARE(t.posX(), 0.0);

        const PosFloorView floor(PosFloorView::Fields{.id = 1, .section = "delivery", .tables = {t}});
        // A given table list replaces the old list as a whole; tables are not merged by id.
        const PosFloorView renamed = floor.copyWith({.name = QStringLiteral("Hall"), .tables = QList{moved}});
        QCOMPARE(renamed.section(), QStringLiteral("delivery"));
        QCOMPARE(renamed.tables(), QList{moved});
        QCOMPARE(FloorPlanMapper::deepCopyFloors({renamed}), QList{renamed});
    }

    void transferPicker()
    {
        // Tables without a key (no id, 0 or -1: the plan's own, kept to be saved back) are no target.
        const PosFloorPlanEntity p = plan(
            R"({"floors":[{"name":"   ","tables":[{"id":1,"label":" T1 "},{"id":2,"label":"T2","is_open":true},{"id":-1,"label":"X"},)"
            R"({"id":0,"label":"Y"},{"label":"Z"}]},
                          {"name":" Roof ","tables":[{"id":3,"label":"T3"}]},
                          {"name":"Only current","tables":[{"id":9,"label":"Me"}]},
                          {"name":"Drivers","section":"delivery","tables":[{"id":20,"label":"D1"}]}]})");
        // The first argument stands in for a blank floor name, and 9 is the table being moved
        // from, which must not be offered as its own target.
        const TransferTablePickerView view = FloorPlanMapper::buildTransferPicker(
            QStringLiteral("Tables"), 9,
            [](const QString &label) { return label == QLatin1String("T3") ? QString() : QStringLiteral("#") + label; },
            p);
        // Three dine-in floors go in and two come out, since "Only current" has no table left once
        // table 9 is taken away.
        QCOMPARE(view.dineInSections().size(), 2);
        QCOMPARE(view.dineInSections()[0].floorName(), QStringLiteral("Tables"));
        QCOMPARE(view.dineInSections()[0].tables(),
                 (QList<PosTablePickerView>{{"1", "T1", "#T1", false}, {"2", "T2", "#T2", true}}));
        QCOMPARE(view.dineInSections()[1].floorName(), QStringLiteral("Roof"));
        // Delivery tables come as one flat list, without the name of their floor.
        QCOMPARE(view.deliveryTables(), (QList<PosTablePickerView>{{"20", "D1", "#D1", false}}));
        // The map covers dine-in and delivery tables alike, keyed by the id as text.
        QCOMPARE(view.labelsById(), (QMap<QString, QString>{{"1", "#T1"}, {"2", "#T2"}, {"3", "T3"}, {"20", "#D1"}}));
    }

    void patchItemsCount_data()
    {
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<qint64>("items");
        // The quantities add up to 1.5, which rounds to 2; in the next row 1.4 rounds to 1.
        QTest::newRow("0.5 + 1.0 rounds up") << QList<double>{0.5, 1.0} << qint64(2);
        QTest::newRow("0.4 + 1.0 rounds down") << QList<double>{0.4, 1.0} << qint64(1);
        // Quantities are counted, not lines: two lines give 5 items.
        QTest::newRow("2 + 3") << QList<double>{2, 3} << qint64(5);
    }
    void patchItemsCount()
    {
        QFETCH(QList<double>, qtys);
        QFETCH(qint64, items);
        const FloorPlanTablePatch patch = FloorPlanTablePatch::fromOrderEntity(orderWithQuantities(qtys));
        QVERIFY(patch.isOpen());
        QCOMPARE(patch.itemsCount(), items);
        // The total is the order's own 3000, not the sum of the lines, which would be 2 x 1000 =
        // 2000.
        QCOMPARE(patch.total(), 3000.0);
        QCOMPARE(patch.unprintedCount(), qint64(0));
        QVERIFY(!patch.awaitingAccept());
    }

    void patchCountsKitchenPendingLines()
    {
        const Json items = Json::parse(R"([{"id":1,"qty":1,"kitchen_dispatched":true},
                                           {"id":2,"qty":1},
                                           {"id":3,"qty":1,"kitchen_printed":true,"kitchen_pending_qty":1}])");
        const FloorPlanTablePatch patch =
            FloorPlanTablePatch::fromOrderEntity(PosTableOrderEntity::fromOrderMap({{"id", 5}, {"items", items}}));
        QCOMPARE(patch.unprintedCount(), qint64(2));
        QCOMPARE(patch.itemsCount(), qint64(3));
    }

    // A reply that carries no order must give the same patch as closed(). The last check adds an
    // order with an id and a total of 3000 but no lines: neither of those is enough to open the
    // table.
    void patchWithoutOrderIsClosed()
    {
        const PosTableOrderEntity noOrder(JsonSnapshot::fromJson(Json::parse(R"({"message":"ok"})")), {});
        const FloorPlanTablePatch patch = FloorPlanTablePatch::fromOrderEntity(noOrder);
        QCOMPARE(patch, FloorPlanTablePatch::closed());
        // A closed patch still writes all five keys, with false and zero, instead of leaving them
        // out.
        QCOMPARE(planDump(patch.toMap()),
                 QStringLiteral(R"({"is_open":false,"total":0.0,"items_count":0,"unprinted_count":0,)"
                                R"("awaiting_accept":false})"));
        // An order without lines is not open either.
        QVERIFY(!FloorPlanTablePatch::fromOrderEntity(orderWithQuantities({})).isOpen());
    }

    // The field left unset in the braces, awaitingAccept, is written as false, and the total is
    // written as a real.
    void patchMap()
    {
        const FloorPlanTablePatch patch({.isOpen = true, .total = 12750, .itemsCount = 3, .unprintedCount = 1});
        QCOMPARE(planDump(patch.toMap()),
                 QStringLiteral(R"({"is_open":true,"total":12750.0,"items_count":3,"unprinted_count":1,)"
                                R"("awaiting_accept":false})"));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file,
// and it must come after the class.
POS_TEST(TestFloorPlanMapper)
#include "test_floor_plan_mapper.moc"
