/*
 * Checks SettingsApi from both sides: what its calls send, by the shared list of request cases,
 * and what it makes of the answers. The tests that talk to the server each build their own
 * ServicesFixture, whose server gives its own answers or, after setFault(), a fixed one on the
 * named route. The fixed answers cover shapes such as text ids, a missing wrapper and list
 * elements of the wrong type.
 */
#include "group_cases.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace group_cases;

class TestSettingsApi : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        // A row carries only an index and the case is looked up by it again, so the list must keep
        // its order between calls.
        for (int i = 0; i < settingsCases().size(); ++i)
            QTest::newRow(settingsCases().at(i).name) << i;
    }

    void everyEndpoint()
    {
        QFETCH(int, index);
        ServicesFixture f;
        checkRequestCase(f, settingsCases().at(index));
    }

    void settingsBodyLeavesOutWhatIsNotGiven()
    {
        QCOMPARE(QString::fromStdString(SettingsApi::settingsBody({}).dump()), QStringLiteral("{}"));
        // false and an empty list are given values and are sent; fields left unset are missing
        // from the body. The default update above sets nothing and gives {}.
        PosSettingsUpdate u;
        u.taxServiceEnabled = false;
        u.itemNotePresets = QStringList();
        QCOMPARE(QString::fromStdString(SettingsApi::settingsBody(u).dump()),
                 QStringLiteral(R"({"pos_tax_service_enabled":false,"pos_item_note_presets":[]})"));
    }

    void registersKeepOnlyObjects_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("an object and a number") << QByteArray(R"({"registers":[{"id":1,"name":"A"},5]})") << 1;
        // Elements that are no objects are dropped one by one, so two of these five are left. A
        // value that is no list, or is missing, gives an empty result and no error.
        QTest::newRow("mixed") << QByteArray(R"({"registers":[null,{"id":1},"x",[],{"id":2}]})") << 2;
        QTest::newRow("not a list") << QByteArray(R"({"registers":{"id":1}})") << 0;
        QTest::newRow("missing") << QByteArray(R"({})") << 0;
    }

    void registersKeepOnlyObjects()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        ServicesFixture f;
        // Plants an ordinary answer rather than an error, so only the reading of it is under test.
        f.server.setFault(QStringLiteral("GET"), kPos + QStringLiteral("/registers"),
                          standin::Response::json(Json::parse(answer.toStdString())));
        const QList<Json> registers = runTask(SettingsApi(f.client).fetchRegisters());
        QCOMPARE(registers.size(), count);
        for (const Json &r : registers)
            QVERIFY(r.is_object() && r.contains("id"));
    }

    void registersOfTheRestaurantInOrder()
    {
        ServicesFixture f;
        const QList<Json> registers = runTask(SettingsApi(f.client).fetchRegisters());
        QVERIFY(!registers.isEmpty());
        QCOMPARE(registers.first().value("id", 0), 1);
    }

    void debtAccountAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        // The wrapped account wins over the top level, and its text id "15" becomes 15. In the
        // last row account is no object, so the top level is used and the id is 4.
        QTest::newRow("wrapped") << QByteArray(R"({"message":"ok","account":{"id":"15","name":"Ali"}})") << qint64(15) << "Ali";
        QTest::newRow("bare") << QByteArray(R"({"id":9,"name":"Sara","type":"company"})") << qint64(9) << "Sara";
        QTest::newRow("account not an object") << QByteArray(R"({"id":4,"name":"Top","account":7})") << qint64(4) << "Top";
    }

    void debtAccountAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        ServicesFixture f;
        const Json body = Json::parse(answer.toStdString());
        f.server.setFault(QStringLiteral("POST"), kPos + QStringLiteral("/debt-accounts"), standin::Response::json(body, 201));
        f.server.setFault(QStringLiteral("PATCH"), kPos + QStringLiteral("/debt-accounts/{id}"), standin::Response::json(body));
        SettingsApi api(f.client);
        // Both calls must read the same answer alike. The id comes from the answer and not from
        // the argument: updating account 4 gives 15 in the first row.
        for (const PosDebtAccount &a : {runTask(api.createDebtAccount(QStringLiteral("x"), std::nullopt, QStringLiteral("person"))),
                                        runTask(api.updateDebtAccount(4, true, std::nullopt, std::nullopt, std::nullopt))}) {
            QCOMPARE(a.id(), std::optional<qint64>(id));
            QCOMPARE(a.name(), name);
        }
    }

    void createdAccountComesBackAndInactiveOnesAreLeftOut()
    {
        ServicesFixture f;
        SettingsApi api(f.client);
        const PosDebtAccount created =
            runTask(api.createDebtAccount(QStringLiteral(" Hassan "), QStringLiteral(" weekly "), QStringLiteral("company")));
        // A failed QVERIFY leaves the test here, before created.id() is dereferenced below.
        QVERIFY(created.id().has_value());
        QCOMPARE(created.name(), QStringLiteral("Hassan"));
        QCOMPARE(created.type(), QStringLiteral("company"));

        const auto ids = [](const QList<PosDebtAccount> &accounts) {
            QList<qint64> out;
            for (const PosDebtAccount &a : accounts)
                out.append(a.id().value_or(0));
            return out;
        };
        QVERIFY(ids(runTask(api.fetchDebtAccounts())).contains(*created.id()));
        // Closing an account does not delete it: fetchDebtAccounts() leaves it out, but
        // fetchDebtAccountsMeta(false) still lists it.
        const PosDebtAccount closed = runTask(api.updateDebtAccount(*created.id(), false, std::nullopt, std::nullopt, std::nullopt));
        QVERIFY(!closed.isActive());
        QVERIFY(!ids(runTask(api.fetchDebtAccounts())).contains(*created.id()));
        QVERIFY(ids(runTask(api.fetchDebtAccountsMeta(false)).accounts()).contains(*created.id()));
    }
};

POS_TEST(TestSettingsApi)
#include "test_settings_api.moc"
