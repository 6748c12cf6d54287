#include "core/pos_device_binding.h"
#include "screens/settings/pos_print_config_store.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QtTest>

#include <memory>

namespace {

const QString printStorePath = QStringLiteral("/api/v1/pos/print-config");

Json printStorePatch(const SettingsScreenRig &rig)
{
    const QList<standin::Request> patches = rig.requestsTo(QStringLiteral("PATCH"), printStorePath);
    return patches.isEmpty() ? Json() : patches.last().json();
}

int printStorePatches(const SettingsScreenRig &rig)
{
    return int(rig.requestsTo(QStringLiteral("PATCH"), printStorePath).size());
}

const Json *printStoreEntry(const Json &list, const char *field, const Json &value)
{
    for (const Json &entry : list)
        if (entry.contains(field) && entry[field] == value)
            return &entry;
    return nullptr;
}

QString printStoreReceiptPrinter()
{
    const std::optional<PosDeviceBinding> binding = runTask(PosDeviceBinding::load());
    return binding ? binding->receiptPrinter : QStringLiteral("<unbound>");
}

} // namespace

// The print configuration being edited, against the stand-in: what a load makes of the server's
// document, what a save sends, and the terminal's own cashier printer.
class TestPrintConfigStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // A section the server sends without a station is routed to "kitchen"; an item that inherits
    // has no station of its own; both go back so.
    void missingStationsBecomeKitchenAndInherit()
    {
        SettingsScreenRig rig;
        rig.f.server.decorate(QStringLiteral("GET"), printStorePath, [](standin::Response answer) {
            Json body = Json::parse(answer.body.toStdString());
            body["categories"][0].erase("print_station");
            answer.body = QByteArray::fromStdString(body.dump());
            return answer;
        });
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(false));
        QVERIFY(!store.error());
        QCOMPARE(store.categories().first()->printStation, QStringLiteral("kitchen"));
        const auto grills = store.itemsForCategory(1, QString());
        QVERIFY(!grills.isEmpty());
        QCOMPARE(grills.first()->printStation, std::nullopt);
        QVERIFY(!grills.first()->isCustomised());
        QCOMPARE(runTask(store.save(false)), std::nullopt);
        const Json body = printStorePatch(rig);
        QCOMPARE(body["categories"][0]["print_station"], Json("kitchen"));
        const Json *kebab = printStoreEntry(body["items"], "id", 101);
        QVERIFY(kebab);
        QVERIFY(!kebab->contains("print_station") || (*kebab)["print_station"].is_null());
        const Json *kunafa = printStoreEntry(body["items"], "id", 401);
        QCOMPARE((*kunafa)["print_station"], Json("bar"));
    }

    // With the terminal keeping the cashier printer, the "cashier" station shows the terminal's
    // own printer and is sent without one, and the terminal stores what was chosen; without it,
    // the cashier printer goes to the server like any other and the terminal's is left alone.
    void cashierPrinterStaysWithTheTerminal_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("terminal keeps it") << true;
        QTest::newRow("shared") << false;
    }
    void cashierPrinterStaysWithTheTerminal()
    {
        QFETCH(bool, local);
        SettingsScreenRig rig;
        rig.f.bind(7);
        runTask(PosDeviceBinding::saveReceiptPrinter(QStringLiteral("Counter Printer")));
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(local));
        const auto cashier = store.stationByKey(QStringLiteral("cashier"));
        QVERIFY(cashier);
        QCOMPARE(cashier->printer->text(), local ? QStringLiteral("Counter Printer") : QString());
        cashier->printer->setText(QStringLiteral("  Front Desk  "));
        QCOMPARE(runTask(store.save(local)), std::nullopt);
        const Json body = printStorePatch(rig);
        const Json *sent = printStoreEntry(body["stations"], "key", "cashier");
        QVERIFY(sent);
        if (local)
            QVERIFY(!sent->contains("printer") || (*sent)["printer"].is_null());
        else
            QCOMPARE((*sent)["printer"], Json("Front Desk"));
        QCOMPARE(printStoreReceiptPrinter(), local ? QStringLiteral("Front Desk") : QStringLiteral("Counter Printer"));
    }

    // Without a "cashier" station there is nothing to take the terminal's printer from: it stays.
    void noCashierStationLeavesTheTerminalPrinter()
    {
        SettingsScreenRig rig;
        rig.f.bind(7);
        runTask(PosDeviceBinding::saveReceiptPrinter(QStringLiteral("Counter Printer")));
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(true));
        store.removeStation(store.stationByKey(QStringLiteral("cashier")));
        QCOMPARE(runTask(store.save(true)), std::nullopt);
        const Json body = printStorePatch(rig);
        QVERIFY(!printStoreEntry(body["stations"], "key", "cashier"));
        QCOMPARE(printStoreReceiptPrinter(), QStringLiteral("Counter Printer"));
    }

    // Removing a station moves its sections to the first station left and lets its items inherit;
    // nothing is sent until the save.
    void removingAStationReroutes()
    {
        SettingsScreenRig rig;
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(false));
        rig.forgetRequests();
        store.removeStation(store.stationByKey(QStringLiteral("bar")));
        QCOMPARE(printStorePatches(rig), 0);
        QCOMPARE(store.categoryById(3)->printStation, QStringLiteral("kitchen"));
        QCOMPARE(store.itemsForCategory(4, QStringLiteral("kunafa")).size(), 0);
        QCOMPARE(runTask(store.save(false)), std::nullopt);
        const Json body = printStorePatch(rig);
        QVERIFY(!printStoreEntry(body["stations"], "key", "bar"));
        QCOMPARE((*printStoreEntry(body["categories"], "id", 3))["print_station"], Json("kitchen"));
        const Json *kunafa = printStoreEntry(body["items"], "id", 401);
        QVERIFY(!kunafa->contains("print_station") || (*kunafa)["print_station"].is_null());
    }

    // The key of a new station: Latin letters and digits, the rest as one "_"; a name without them
    // gives "station_" and the time; a taken key counts up from the number of stations until free.
    void newStationKeys_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("Kitchen 2") << QStringList{QStringLiteral("kitchen")} << QStringLiteral("Kitchen 2")
                                   << QStringLiteral("kitchen_2");
        QTest::newRow("Bar & Grill") << QStringList() << QStringLiteral(" Bar & Grill ") << QStringLiteral("bar_grill");
        QTest::newRow("Arabic") << QStringList() << QStringLiteral("المطبخ") << QStringLiteral("station_1700000000123");
        QTest::newRow("bar among kitchen, bar") << QStringList{QStringLiteral("kitchen"), QStringLiteral("bar")}
                                                << QStringLiteral("Bar") << QStringLiteral("bar_2");
        QTest::newRow("bar among kitchen, bar, bar_3")
            << QStringList{QStringLiteral("kitchen"), QStringLiteral("bar"), QStringLiteral("bar_3")} << QStringLiteral("Bar")
            << QStringLiteral("bar_4");
    }
    void newStationKeys()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, key);
        SettingsScreenRig rig;
        PosPrintConfigStore store(rig.bundle, {.nowMs = [] { return qint64(1700000000123); }});
        runTask(store.load(false));
        while (!store.stations().isEmpty())
            store.removeStation(store.stations().first());
        for (const QString &k : existing)
            store.addStation(k, QString())->key = k;
        const auto row = store.addStation(name, QStringLiteral(" P1 "));
        QCOMPARE(row->key, key);
        QCOMPARE(row->label->text(), name.trimmed());
        QCOMPARE(row->printer->text(), QStringLiteral("P1"));
        QCOMPARE(row->fontSize, 13.0);
        QCOMPARE(row->marginLeft, 8.0);
        QCOMPARE(row->lineSpacing, 4.0);
    }

    // A refused save (no station; a station the server does not know) answers its text, sends
    // nothing or changes nothing, keeps every edit on the rows and leaves the load error alone.
    void refusedSaveKeepsTheEdits_data()
    {
        QTest::addColumn<bool>("noStation");
        QTest::newRow("no station") << true;
        QTest::newRow("server refuses") << false;
    }
    void refusedSaveKeepsTheEdits()
    {
        QFETCH(bool, noStation);
        SettingsScreenRig rig;
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(false));
        rig.forgetRequests();
        const auto kitchen = store.stationByKey(QStringLiteral("kitchen"));
        kitchen->label->setText(QStringLiteral("Hot line"));
        if (noStation) {
            while (!store.stations().isEmpty())
                store.removeStation(store.stations().first());
        } else {
            store.categoryById(1)->printStation = QStringLiteral("ghost");
        }
        const int generation = store.generation();
        const std::optional<QString> failure = runTask(store.save(false));
        QVERIFY(failure);
        QVERIFY(!failure->isEmpty());
        QVERIFY(!store.error());
        QVERIFY(!store.saving());
        QCOMPARE(store.generation(), generation);
        QCOMPARE(printStorePatches(rig), noStation ? 0 : 1);
        if (noStation) {
            QVERIFY(store.stations().isEmpty());
        } else {
            QCOMPARE(kitchen->label->text(), QStringLiteral("Hot line"));
            QCOMPARE(store.categoryById(1)->printStation, QStringLiteral("ghost"));
            QVERIFY(failure->contains(QStringLiteral("ghost")));
        }
    }

    // An accepted save reads the configuration again: the rows are the server's new ones.
    void acceptedSaveReloads()
    {
        SettingsScreenRig rig;
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(false));
        const auto before = store.stationByKey(QStringLiteral("kitchen"));
        before->label->setText(QStringLiteral("Hot line"));
        store.addStation(QStringLiteral("Grill"), QString());
        rig.forgetRequests();
        QCOMPARE(runTask(store.save(false)), std::nullopt);
        QCOMPARE(rig.f.gets(printStorePath), 1);
        QVERIFY(!store.stations().contains(before));
        QCOMPARE(store.stationLabel(QStringLiteral("kitchen")), QStringLiteral("Hot line"));
        QVERIFY(store.stationByKey(QStringLiteral("grill")));
        QCOMPARE(store.stations().size(), 4);
    }

    // A load that fails keeps the rows and holds the failure's text.
    void failedLoadKeepsRows()
    {
        SettingsScreenRig rig;
        PosPrintConfigStore store(rig.bundle);
        runTask(store.load(false));
        const qsizetype stations = store.stations().size();
        runTask(rig.bundle->cacheInvalidation.onPrintConfigUpdated());
        rig.f.server.setFault(QStringLiteral("GET"), printStorePath,
                              standin::Response::json(Json{{"message", "Print setup unavailable"}}, 500));
        runTask(store.load(false, true));
        QVERIFY(store.error());
        QVERIFY(!store.loading());
        QCOMPARE(store.stations().size(), stations);
    }
};

POS_TEST(TestPrintConfigStore)

#include "test_print_config_store.moc"
