/*
 * Checks how a role and a list of permission strings become yes or no answers, and how they
 * survive a trip through a secure store. The first tests run a PosPermissions value through one
 * table of named checks and compare the names that passed with those expected. The later ones put
 * values into a store, many of them through saveFromActor(), and read them back with load(). Each
 * builds its own store; one puts it in the process-wide slot for the length of the test.
 */
#include "platform/keychain_secure_store.h"
#include "services/permissions/pos_permissions.h"
#include "support/async_test.h"
#include "support/memory_secure_store.h"
#include "support/test_registry.h"

#include <QtTest>

#include <functional>

namespace {

using Check = std::function<bool(const PosPermissions &)>;

// The table's order is the order of the result lists: passed() and allChecks() both walk it, and
// comparing lists depends on order. A check added here is at once expected for the owner through
// allChecks(), and expected to fail in other rows that do not name it.
const QList<QPair<QString, Check>> &checks()
{
    // Built on the first call and shared afterwards. canVoidLine needs a bool besides the object,
    // so two lambdas fix it to true and to false and count as separate checks.
    static const QList<QPair<QString, Check>> all = {
        {"canTables", &PosPermissions::canTables},
        {"canAppOrders", &PosPermissions::canAppOrders},
        {"canOpenSettingsMenu", &PosPermissions::canOpenSettingsMenu},
        {"canSettings", &PosPermissions::canSettings},
        {"canReports", &PosPermissions::canReports},
        {"canReportsOrSettings", &PosPermissions::canReportsOrSettings},
        {"canFloorPlan", &PosPermissions::canFloorPlan},
        {"canCancelTable", &PosPermissions::canCancelTable},
        {"canSettle", &PosPermissions::canSettle},
        {"canOpenDrawer", &PosPermissions::canOpenDrawer},
        {"canDiscount", &PosPermissions::canDiscount},
        {"canHospitality", &PosPermissions::canHospitality},
        {"canTransfer", &PosPermissions::canTransfer},
        {"canReopen", &PosPermissions::canReopen},
        {"canVoidLines", &PosPermissions::canVoidLines},
        {"canVoidLine(sent)", [](const PosPermissions &p) { return p.canVoidLine(true); }},
        {"canVoidLine(unsent)", [](const PosPermissions &p) { return p.canVoidLine(false); }},
        {"canPrintStationAll", &PosPermissions::canPrintStationAll},
        {"canPrintStationKitchen", &PosPermissions::canPrintStationKitchen},
    };
    return all;
}

QStringList passed(const PosPermissions &p)
{
    QStringList out;
    for (const auto &[name, check] : checks())
        if (check(p))
            out.append(name);
    return out;
}

QStringList allChecks()
{
    QStringList out;
    for (const auto &entry : checks())
        out.append(entry.first);
    return out;
}

// Records the order of deletions.
class RecordingStore : public MemorySecureStore
{
public:
    // The key is noted before the base class is awaited, so the list shows the order in which
    // removals begin. Taking it by value keeps it alive in the coroutine frame across the
    // co_await.
    QCoro::Task<void> remove(QString key) override
    {
        removed.append(key);
        co_await MemorySecureStore::remove(key);
    }
    QStringList removed;
};

// The one check that holds for each user in the rows below, even without a permission string:
// voiding a line not yet sent needs no right.
const QString unsent = QStringLiteral("canVoidLine(unsent)");

} // namespace

// QtTest runs a slot once, or once per row when a slot of the same name with the suffix _data
// exists; that one fills the rows which QFETCH reads by column name.
class TestPosPermissions : public QObject
{
    Q_OBJECT

private slots:
    void capabilities_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("owner without strings") << "owner" << QStringList() << allChecks();
        // Role names are compared with case. The list holds check names such as canTables, which
        // are no permission strings and grant nothing, so only the unsent right is left.
        QTest::newRow("role Owner is not the owner") << "Owner" << allChecks() << QStringList{unsent};
        QTest::newRow("nothing") << "employee" << QStringList() << QStringList{unsent};
        QTest::newRow("pos.tables.void") << "employee" << QStringList{"pos.tables.void"}
                                         << QStringList{"canTables", "canVoidLines", "canVoidLine(sent)", unsent};
        // A string that starts with pos.tables. does not open the tables by that alone: this one
        // grants nothing, unlike the void string above and the seven in the table below.
        QTest::newRow("pos.tables.notes implies nothing") << "employee" << QStringList{"pos.tables.notes"} << QStringList{unsent};
        // Wider than pos.orders in the next row, which lacks canTables. Both open the settings
        // menu but not canSettings.
        QTest::newRow("orders.manage") << "employee" << QStringList{"orders.manage"}
                                       << QStringList{"canTables", "canAppOrders", "canOpenSettingsMenu", unsent};
        QTest::newRow("pos.orders") << "employee" << QStringList{"pos.orders"}
                                    << QStringList{"canAppOrders", "canOpenSettingsMenu", unsent};
        QTest::newRow("pos.tables") << "employee" << QStringList{"pos.tables"} << QStringList{"canTables", unsent};
        QTest::newRow("pos.settings") << "employee" << QStringList{"pos.settings"}
                                      << QStringList{"canOpenSettingsMenu", "canSettings", "canReportsOrSettings", unsent};
        QTest::newRow("pos.reports") << "employee" << QStringList{"pos.reports"}
                                     << QStringList{"canReports", "canReportsOrSettings", unsent};
        QTest::newRow("pos.floor_plan") << "employee" << QStringList{"pos.floor_plan"} << QStringList{"canFloorPlan", unsent};
        QTest::newRow("pos.print.all") << "employee" << QStringList{"pos.print.all"}
                                       << QStringList{unsent, "canPrintStationAll", "canPrintStationKitchen"};
        QTest::newRow("pos.print.kitchen") << "employee" << QStringList{"pos.print.kitchen"}
                                           << QStringList{unsent, "canPrintStationKitchen"};
        // These strings follow one rule: each grants its own check and canTables. For example,
        // pos.tables.settle gives canTables, canSettle and the unsent right. The role cashier adds
        // nothing to that.
        const QList<QPair<const char *, const char *>> table = {
            {"pos.tables.cancel", "canCancelTable"}, {"pos.tables.settle", "canSettle"},
            {"pos.tables.drawer", "canOpenDrawer"},  {"pos.tables.discount", "canDiscount"},
            {"pos.tables.hospitality", "canHospitality"}, {"pos.tables.transfer", "canTransfer"},
            {"pos.tables.reopen", "canReopen"},
        };
        for (const auto &[permission, check] : table)
            QTest::newRow(permission) << "cashier" << QStringList{QString::fromLatin1(permission)}
                                      << QStringList{"canTables", QString::fromLatin1(check), unsent};
    }

    void capabilities()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, expected);
        const PosPermissions p(permissions, role);
        QStringList want;
        // Rows need not list their names in table order. The names must be spelled as in checks(),
        // since only those found there are carried over.
        for (const QString &name : allChecks()) // in the table's order
            if (expected.contains(name))
                want.append(name);
        QCOMPARE(passed(p), want);
    }

    // has() also counts rights that follow from other strings, while hasExplicit() looks for the
    // string itself in the list. For the owner both hold whatever string is asked.
    void impliedRightsAreNotExplicit()
    {
        const PosPermissions voider({QStringLiteral("pos.tables.void")}, QStringLiteral("employee"));
        QVERIFY(voider.has(QStringLiteral("pos.tables")));
        QVERIFY(!voider.hasExplicit(QStringLiteral("pos.tables")));

        const PosPermissions manager({QStringLiteral("orders.manage")}, QStringLiteral("employee"));
        QVERIFY(manager.has(QStringLiteral("pos.orders")));
        QVERIFY(!manager.hasExplicit(QStringLiteral("pos.orders")));
        // orders.manage passes canOpenSettingsMenu in the rows above, yet it does not imply the
        // settings right itself.
        QVERIFY(!manager.has(QStringLiteral("pos.settings")));
        QVERIFY(manager.has(QStringLiteral("orders.manage")));

        // Strings of no check still match literally.
        const PosPermissions other({QStringLiteral("7"), QStringLiteral("pos.custom")}, QStringLiteral("employee"));
        QVERIFY(other.hasExplicit(QStringLiteral("pos.custom")));
        QVERIFY(!other.has(QStringLiteral("pos")));

        const PosPermissions owner({}, QStringLiteral("owner"));
        QVERIFY(owner.has(QStringLiteral("anything.at.all")));
        QVERIFY(owner.hasExplicit(QStringLiteral("anything.at.all")));
    }

    void unknownUserIsAnEmployeeWithoutRights()
    {
        const PosPermissions p;
        QCOMPARE(p.role(), QStringLiteral("employee"));
        QVERIFY(p.permissions().isEmpty());
        QVERIFY(p.displayName().isEmpty());
        QVERIFY(!p.isOwner());
    }

    void actorRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("actor");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedList");

        QTest::newRow("full") << QByteArray(R"({"id":3,"role":"cashier","name":"  Omar ","permissions":["pos.tables","pos.print.kitchen"]})")
                              << "cashier" << QStringList{"pos.tables", "pos.print.kitchen"} << "Omar"
                              << R"(["pos.tables","pos.print.kitchen"])";
        // Numbers stay numbers in the stored text and turn into strings only when load() reads
        // them: 7 gives "7" and 2.5 gives "2.5".
        QTest::newRow("numbers become text") << QByteArray(R"({"role":"owner","name":"Layla","permissions":["pos.tables",7,2.5]})")
                                             << "owner" << QStringList{"pos.tables", "7", "2.5"} << "Layla"
                                             << R"(["pos.tables",7,2.5])";
        // A missing or null role is already stored as employee, not left for load() to fill in. An
        // empty list is kept as [], which differs from having no list: the name is still loaded.
        QTest::newRow("no role") << QByteArray(R"({"name":"X","permissions":[]})") << "employee" << QStringList() << "X" << "[]";
        QTest::newRow("null role") << QByteArray(R"({"role":null,"name":"X","permissions":["a"]})") << "employee"
                                   << QStringList{"a"} << "X" << R"(["a"])";
        QTest::newRow("Arabic name") << QByteArray(R"({"role":"waiter","name":"ليلى","permissions":["pos.tables"]})") << "waiter"
                                     << QStringList{"pos.tables"} << "ليلى" << R"(["pos.tables"])";
    }

    void actorRoundTrip()
    {
        QFETCH(QByteArray, actor);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QString, name);
        QFETCH(QString, storedList);
        MemorySecureStore store;
        runTask(PosPermissions::saveFromActor(Json::parse(actor.toStdString()), &store));
        QCOMPARE(store.values.value(PosPermissions::roleKey), role);
        QCOMPARE(store.values.value(PosPermissions::permissionsKey), storedList);
        QCOMPARE(store.values.value(PosPermissions::actorNameKey), name);
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions(permissions, role, name));
    }

    void actorWithoutPermissionsForgetsListAndName()
    {
        MemorySecureStore store;
        runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"name", "Layla"}, {"permissions", Json::array({"pos.reports"})}}, &store));
        // This save brings no permissions, so the list of the first must go; otherwise Omar, a
        // cashier, would keep Layla's pos.reports. His name is stored all the same, but load()
        // leaves it out.
        runTask(PosPermissions::saveFromActor(Json{{"role", "cashier"}, {"name", "Omar"}}, &store));
        QVERIFY(!store.values.contains(PosPermissions::permissionsKey));
        QCOMPARE(store.values.value(PosPermissions::actorNameKey), QStringLiteral("Omar"));
        // A name without a list is not trusted.
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions({}, QStringLiteral("cashier")));
    }

    void blankNameIsDeleted()
    {
        MemorySecureStore store;
        runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"name", "Layla"}, {"permissions", Json::array()}}, &store));
        // Three spaces trim to nothing, and the key is then removed rather than left alone, since
        // the store still holds Layla. Both saves have a list, so the name is not missing for want
        // of one.
        runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"name", "   "}, {"permissions", Json::array()}}, &store));
        QVERIFY(!store.values.contains(PosPermissions::actorNameKey));
        QCOMPARE(runTask(PosPermissions::load(&store)).displayName(), QString());
    }

    void noActorClearsInOrder_data()
    {
        QTest::addColumn<QByteArray>("actor");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("a list") << QByteArray(R"(["owner"])");
        QTest::newRow("null") << QByteArray("null");
    }

    void noActorClearsInOrder()
    {
        QFETCH(QByteArray, actor);
        RecordingStore store;
        runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"name", "Layla"}, {"permissions", Json::array({"x"})}}, &store));
        // Forgets removals made by the first save, so that only the clearing is recorded.
        store.removed.clear();
        std::optional<Json> given;
        if (!actor.isEmpty())
            given = Json::parse(actor.toStdString());
        runTask(PosPermissions::saveFromActor(given, &store));
        QVERIFY(store.values.isEmpty());
        // The list goes first, so a run that stops midway can leave a name only without a list,
        // and load() does not return such a name. The parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(store.removed, (QStringList{PosPermissions::permissionsKey, PosPermissions::roleKey, PosPermissions::actorNameKey}));
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions());
    }

    void storedTextThatIsNoListCountsAsNoRights_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        // The first three texts are not empty but are no JSON array: they give no rights, while
        // role and name are still loaded. Empty text counts as having no list, so there the name
        // is dropped too.
        QTest::newRow("not JSON") << "pos.tables,pos.orders" << "Omar";
        QTest::newRow("an object") << R"({"0":"pos.tables"})" << "Omar";
        QTest::newRow("a text") << R"("pos.tables")" << "Omar";
        QTest::newRow("empty: the name is not read") << "" << "";
    }

    void storedTextThatIsNoListCountsAsNoRights()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        MemorySecureStore store;
        store.values.insert(PosPermissions::roleKey, QStringLiteral("cashier"));
        store.values.insert(PosPermissions::permissionsKey, stored);
        store.values.insert(PosPermissions::actorNameKey, QStringLiteral("Omar"));
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions({}, QStringLiteral("cashier"), name));
    }

    void nullElementsNameNoPermission()
    {
        MemorySecureStore store;
        // null is skipped instead of becoming a string, while true becomes "true", so three
        // elements give two permissions.
        store.values.insert(PosPermissions::permissionsKey, QStringLiteral(R"(["pos.tables",null,true])"));
        QCOMPARE(runTask(PosPermissions::load(&store)).permissions(), (QStringList{QStringLiteral("pos.tables"), QStringLiteral("true")}));
    }

    void nothingStoredIsTheUnknownUser()
    {
        MemorySecureStore store;
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions());
    }

    void storeFailuresReachTheCaller()
    {
        MemorySecureStore store;
        // A failing store must not look like an empty one: load() passes the error on instead of
        // returning the unknown user, and saving and clearing report it too.
        store.failAll = true;
        QVERIFY(taskError(PosPermissions::load(&store)));
        QVERIFY(taskError(PosPermissions::saveFromActor(Json{{"role", "owner"}}, &store)));
        QVERIFY(taskError(PosPermissions::clear(&store)));
    }

    void processWideStoreWhenNoneIsGiven()
    {
        auto store = std::make_shared<MemorySecureStore>();
        PosSecureStore::setInstance(store);
        runTask(PosPermissions::saveFromActor(Json{{"role", "owner"}, {"permissions", Json::array()}}));
        QCOMPARE(store->values.value(PosPermissions::roleKey), QStringLiteral("owner"));
        QVERIFY(runTask(PosPermissions::load()).isOwner());
        runTask(PosPermissions::clear());
        QVERIFY(store->values.isEmpty());
        // Takes the store out of the process-wide slot, so tests that run later do not find it
        // there.
        PosSecureStore::setInstance(nullptr);
    }

    void realKeychainRoundTrip()
    {
        // True when the variable is unset or empty; the test is then skipped instead of failing
        // for want of a Secret Service.
        if (qEnvironmentVariableIsEmpty("POS_SECRET_SERVICE"))
            QSKIP("No Secret Service in this environment; scripts/test starts one");
        KeychainSecureStore store(QStringLiteral("velmora_pos_test_permissions"));
        runTask(PosPermissions::saveFromActor(
            Json{{"role", "cashier"}, {"name", "عمر"}, {"permissions", Json::array({"pos.tables", "pos.print.kitchen"})}}, &store));
        QCOMPARE(runTask(PosPermissions::load(&store)),
                 PosPermissions({QStringLiteral("pos.tables"), QStringLiteral("pos.print.kitchen")}, QStringLiteral("cashier"),
                                QStringLiteral("عمر")));
        // Clearing is part of the check and also removes the entries this test wrote to the real
        // keychain.
        runTask(PosPermissions::clear(&store));
        QCOMPARE(runTask(PosPermissions::load(&store)), PosPermissions());
    }
};

POS_TEST(TestPosPermissions)
#include "test_pos_permissions.moc"
