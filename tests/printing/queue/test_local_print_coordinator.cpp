// The local print coordinator: the kitchen fingerprints that keep a ticket from printing twice,
// and the wake-ups of the process's poller after the terminal's own dispatch, void and settlement,
// by the signed-in user's rights.
#include "domain/entities/pos_table_order_entity.h"
#include "print_queue_fixture.h"
#include "printing/queue/pos_local_print_coordinator.h"
#include "services/permissions/pos_permissions.h"
#include "support/async_test.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Builds a table-order answer with one extra key beside the order. A null value leaves the key out
// altogether, which is how the "no jobs" row gets an answer without it.
PosTableOrderEntity answerWith(const char *key, const Json &value)
{
    Json answer{{"order", Json{{"id", 1001}, {"items", Json::array()}}}};
    if (!value.is_null())
        answer[key] = value;
    return PosTableOrderEntity(JsonSnapshot(answer), {});
}

// The base that the data rows change. It has no is_cancel, which the fingerprint reads as false,
// and it mixes a whole and a fractional quantity to show both number forms.
Json fingerprintPayload()
{
    return Json{{"station", "grill"},
                {"table_label", "طاولة 4"},
                {"ordered_at", "2025-03-08T21:07:00"},
                {"lines", Json::array({Json{{"id", 7}, {"qty", 2}}, Json{{"id", 8}, {"qty", 0.5}}})}};
}

} // namespace

class TestLocalPrintCoordinator : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintQueueFixture> f;
    // Shared because setInstance takes a shared pointer, so the fixture's own poller cannot serve
    // here; that one is never started in these tests.
    std::shared_ptr<PosPrintQueuePoller> m_poller;

    // Stores the role and permissions as the signed-in user's. Tests whose outcome depends on
    // rights call it themselves, since init signs nobody in.
    void signInAs(const QString &role, const QStringList &permissions)
    {
        Json list = Json::array();
        for (const QString &p : permissions)
            list.push_back(p.toStdString());
        runTask(PosPermissions::saveFromActor(Json{{"role", role.toStdString()}, {"permissions", list}}));
    }

private slots:
    void init()
    {
        f = std::make_unique<PrintQueueFixture>();
        m_poller = std::shared_ptr<PosPrintQueuePoller>(f->newPoller().release());
        f->startAndWait(*m_poller);
        PosPrintQueuePoller::setInstance(m_poller);
        // Drops whatever the start-up requested, so pollCount() begins at 0 in each test.
        f->server.clearRequests();
    }
    void cleanup()
    {
        // The published reference goes first, then this one, so the poller is gone before the
        // fixture whose stations, store and lock it points to.
        PosPrintQueuePoller::setInstance(nullptr);
        m_poller.reset();
        f.reset();
    }

    // Station, table label, cancel flag and order time, then every line's id and quantity in the
    // server's number forms.
    void theFingerprint_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("kitchen") << Json::object() << QStringLiteral("grill|طاولة 4|false|2025-03-08T21:07:00|7:2|8:0.5");
        QTest::newRow("void") << Json{{"is_cancel", true}} << QStringLiteral("grill|طاولة 4|true|2025-03-08T21:07:00|7:2|8:0.5");
        // Only a JSON true counts as a cancel; the text "true" still gives false.
        QTest::newRow("cancel as text") << Json{{"is_cancel", "true"}}
                                        << QStringLiteral("grill|طاولة 4|false|2025-03-08T21:07:00|7:2|8:0.5");
        // The quantity keeps its JSON number form: 2.0 gives "7:2.0" where 2 gives "7:2", so the
        // two are different tickets.
        QTest::newRow("2.0 is not 2") << Json{{"lines", Json::array({Json{{"id", 7}, {"qty", 2.0}}})}}
                                      << QStringLiteral("grill|طاولة 4|false|2025-03-08T21:07:00|7:2.0");
        // The first line has neither id nor quantity and gives "null:null", the bare text "7:2" is
        // skipped as no object, and the third gives "a:null" with its id unquoted.
        QTest::newRow("missing values, no objects")
            << Json{{"lines", Json::array({Json{{"name", "x"}}, "7:2", Json{{"id", "a"}, {"qty", nullptr}}})}}
            << QStringLiteral("grill|طاولة 4|false|2025-03-08T21:07:00|null:null|a:null");
        // A null station becomes empty text, unlike a null in a line, which is written as "null".
        // The number 5 is taken as text, and without lines no bar follows it.
        QTest::newRow("no lines, no station") << Json{{"lines", nullptr}, {"station", nullptr}, {"ordered_at", 5}}
                                              << QStringLiteral("|طاولة 4|false|5");
    }
    void theFingerprint()
    {
        QFETCH(Json, changes);
        QFETCH(QString, fingerprint);
        Json payload = fingerprintPayload();
        // Replaces whole top-level values: changed "lines" take the place of both base lines, and
        // a null stays in the payload as null.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            payload[it.key()] = it.value();
        QCOMPARE(PosLocalPrintCoordinator::kitchenJobFingerprint(payload), fingerprint);
    }

    // A second job with the same content is only acknowledged; a void ticket for the same lines
    // is another ticket and prints.
    void aTicketOfTheSameContentPrintsOnce()
    {
        // Built once and queued twice, because another call to ticketPayload would take a new line
        // id and so a new fingerprint.
        const Json payload = PrintQueueFixture::ticketPayload(QStringLiteral("same"));
        const qint64 first = f->restaurant.queuePrintJob(QStringLiteral("kitchen"), payload);
        const qint64 second = f->restaurant.queuePrintJob(QStringLiteral("kitchen"), payload);
        // The copy keeps the line id, so is_cancel is what sets its fingerprint apart. The marker
        // is not part of the fingerprint and just names the print in the recorder.
        Json voided = payload;
        voided["is_cancel"] = true;
        voided["marker"] = "same-void";
        const qint64 cancel = f->restaurant.queuePrintJob(QStringLiteral("void"), voided);
        runTask(m_poller->pollNow());
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("same"), QStringLiteral("same-void")}));
        // The second job printed nothing but must be acknowledged like the others.
        for (qint64 id : {first, second, cancel})
            QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("acked"));
        // The printed fingerprint is still remembered after the poll, so the same payload would be
        // skipped again.
        QVERIFY(PosLocalPrintCoordinator::shouldSkipKitchenPoll(payload));
    }

    // The poller is woken only when the answer carries print jobs and the user may print them.
    void wakeUpsByRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("dispatch");
        QTest::addColumn<bool>("voids");
        // The owner role is enough without any listed permission; the employee rows depend on
        // their lists.
        QTest::newRow("owner") << "owner" << QStringList() << true << true;
        QTest::newRow("kitchen printing") << "employee" << QStringList{QStringLiteral("pos.print.kitchen")} << true << true;
        QTest::newRow("all printing") << "employee" << QStringList{QStringLiteral("pos.print.all")} << true << true;
        QTest::newRow("neither") << "employee" << QStringList{QStringLiteral("pos.tables")} << false << false;
    }
    void wakeUpsByRight()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, dispatch);
        QFETCH(bool, voids);
        signInAs(role, permissions);
        const Json jobs = Json::array({Json{{"id", 3}, {"kind", "kitchen"}}});

        runTask(PosLocalPrintCoordinator::printDispatchJobs(answerWith("jobs", jobs)));
        QCOMPARE(f->pollCount(), dispatch ? 1 : 0);
        runTask(PosLocalPrintCoordinator::printVoidJobs(answerWith("void_jobs", jobs)));
        // The requests are not cleared between the calls, so the count adds up: 1 and then 2 for a
        // user with the right, 0 both times without it.
        QCOMPARE(f->pollCount(), (dispatch ? 1 : 0) + (voids ? 1 : 0));
    }

    // An answer without print jobs of its kind wakes nothing, whoever is signed in.
    void noJobsWakeNothing_data()
    {
        QTest::addColumn<bool>("isVoid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("no jobs") << false << "jobs" << Json();
        QTest::newRow("jobs not an array") << false << "jobs" << Json{{"id", 3}};
        // The array is not empty, but a number and a text are no jobs.
        QTest::newRow("no objects") << false << "jobs" << Json::array({3, "kitchen"});
        QTest::newRow("void jobs empty") << true << "void_jobs" << Json::array();
        // A valid job under the dispatch key must not wake the poller when the answer is handled
        // as a void.
        QTest::newRow("kitchen jobs on a void") << true << "jobs" << Json::array({Json{{"id", 3}}});
    }
    void noJobsWakeNothing()
    {
        QFETCH(bool, isVoid);
        QFETCH(QString, key);
        QFETCH(Json, value);
        // The owner may print everything, so a missing poll can come only from the answer and not
        // from the rights.
        signInAs(QStringLiteral("owner"), {});
        // The converted key lives until the end of this statement, long enough because answerWith
        // copies it into the answer.
        const PosTableOrderEntity answer = answerWith(key.toLatin1().constData(), value);
        runTask(isVoid ? PosLocalPrintCoordinator::printVoidJobs(answer) : PosLocalPrintCoordinator::printDispatchJobs(answer));
        QCOMPARE(f->pollCount(), 0);
    }
};

POS_TEST(TestLocalPrintCoordinator)

#include "test_local_print_coordinator.moc"
