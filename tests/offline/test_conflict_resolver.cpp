#include "core/pos_api_exception.h"
#include "core/pos_format_exception.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_sync_events.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

struct KindCase
{
    PosMutationType type;
    Json payload;
    QString method;
    QString route;
    QString scopeKey;
};

// A name that matches none of the cases falls through to the print job, which is how "dispatch"
// gets there; a mistyped name would therefore run as a dispatch too. The two edits share one type
// and one scope key, and only the payload separates them: with order_item_id the request goes to
// the line's route, without it to the order's.
KindCase kindCase(const QString &name)
{
    if (name == QLatin1String("settle"))
        return {PosMutationType::settleOrder,
                Json{{"table", "3"}, {"order_id", 1}, {"settlement_type", "cash"}, {"settlement_id", "7d1c2b1e-0000-4000-8000-000000000001"}},
                "POST", "/api/v1/pos/tables/{table}/settle", "settle_order:3"};
    if (name == QLatin1String("create"))
        return {PosMutationType::createOrder, Json{{"table", "3"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1.0}}})}},
                "POST", "/api/v1/pos/tables/{table}/items", "create_order:3"};
    if (name == QLatin1String("transfer"))
        return {PosMutationType::transferTable, Json{{"from_table", "3"}, {"to_table", "5"}, {"line_ids", Json::array({1})}},
                "POST", "/api/v1/pos/tables/{table}/transfer", "transfer_table:3"};
    if (name == QLatin1String("line edit"))
        return {PosMutationType::updateOrder, Json{{"table", "3"}, {"order_item_id", 7}, {"qty", 2.0}},
                "PATCH", "/api/v1/pos/tables/{table}/items/{line}", "update_order:3"};
    if (name == QLatin1String("order edit"))
        return {PosMutationType::updateOrder, Json{{"table", "3"}, {"guest_count", 2}}, "PATCH", "/api/v1/pos/tables/{table}/order",
                "update_order:3"};
    return {PosMutationType::printJob, Json{{"table", "3"}}, "POST", "/api/v1/pos/tables/{table}/dispatch", "print_job:3"};
}

} // namespace

class TestConflictResolver : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    void everyRuleThroughAReplay_data()
    {
        // The done column says how the refusal ends: true when the change counts as delivered and
        // its row becomes synced, false when the row goes back to pending for another try.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("done");
        QTest::newRow("settlement already held") << "settle" << 409 << R"({"message":"duplicate","duplicate":true})"
                                                 << "settle_idempotent" << true;
        // The flag here is the text "true", not a boolean, so it does not count as a duplicate.
        // The settlement stays queued, under the same rule as after a 500.
        QTest::newRow("settlement 409 not duplicate") << "settle" << 409 << R"({"message":"locked","duplicate":"true"})"
                                                      << "settle_idempotent_settlement_id" << false;
        QTest::newRow("settlement 500") << "settle" << 500 << R"({"message":"down"})" << "settle_idempotent_settlement_id" << false;
        // For an addition the status decides: 422 closes the change as a duplicate, whereas 409
        // keeps it for another try.
        QTest::newRow("addition 422") << "create" << 422 << R"({"message":"already added"})" << "create_server_wins_duplicate" << true;
        QTest::newRow("addition 409") << "create" << 409 << R"({"message":"busy"})" << "create_server_wins_if_duplicate" << false;
        QTest::newRow("transfer 409") << "transfer" << 409 << R"({"message":"moved"})" << "transfer_validate_server_state" << false;
        QTest::newRow("transfer 422") << "transfer" << 422 << R"({"message":"bad"})" << "transfer_server_state_required" << false;
        QTest::newRow("line edit 404") << "line edit" << 404 << R"({"message":"gone"})" << "update_last_write_wins_server" << true;
        QTest::newRow("order edit 422") << "order edit" << 422 << R"({"message":"closed"})" << "update_last_write_wins_server" << true;
        QTest::newRow("order edit 409") << "order edit" << 409 << R"({"message":"stale"})" << "update_last_write_wins" << false;
        // A print job is kept whatever the answer says: neither a 404 nor a 409 flagged as
        // duplicate ends it.
        QTest::newRow("dispatch 404") << "dispatch" << 404 << R"({"message":"gone"})" << "print_retry_until_ack" << false;
        QTest::newRow("dispatch 409 duplicate") << "dispatch" << 409 << R"({"duplicate":true})" << "print_retry_until_ack" << false;
    }

    void everyRuleThroughAReplay()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, rule);
        QFETCH(bool, done);
        SyncFixture f;
        const KindCase k = kindCase(kind);
        const Json answer = Json::parse(body.toStdString());
        const PosMutationRecord r = f.enqueue(k.type, k.payload);
        f.server.setFault(k.method, k.route, standin::Response::json(answer, status));
        // The signal comes from a shared instance and a spy records only what is emitted after it
        // was made, so it has to exist before the flush.
        QSignalSpy reconciled(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);

        f.flush();

        const QList<QVariantList> rows = SqlInspector(f.temp.path())
                                             .rows(QStringLiteral("SELECT mutation_id, mutation_type, rule, detail FROM conflict_log"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), r.id());
        QCOMPARE(rows.first().at(1).toString(), k.type.wireName());
        QCOMPARE(rows.first().at(2).toString(), rule);
        // The expected detail is built from the same status and body, so the check does not depend
        // on how the message is worded.
        QCOMPARE(rows.first().at(3).toString(), PosApiException(status, answer).message());

        if (done) {
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
            // A refusal that ends the change is not counted as a failed try.
            QCOMPARE(f.retryCount(r.id()), 0);
            // Nothing shows this change as still on its way.
            QVERIFY(!f.syncState.statusOf(k.scopeKey));
            QVERIFY(!f.syncState.statusOf(QStringLiteral("order:3")));
            QVERIFY(reconciled.contains(QVariantList{QStringLiteral("3")}));
        } else {
            QCOMPARE(f.status(r.id()), QStringLiteral("pending"));
            QCOMPARE(f.retryCount(r.id()), 1);
            QCOMPARE(f.row(r.id())->lastError(), std::optional<QString>(PosApiException(status, answer).message()));
            // A change kept for another try must still show as pending in both places, under its
            // own scope key and under the order's.
            QCOMPARE(f.syncState.statusOf(k.scopeKey), std::optional<PosSyncStatus>(PosSyncStatus::localPending));
            QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional<PosSyncStatus>(PosSyncStatus::localPending));
        }
    }

    void aFailureThatIsNoAnswerTakesTheLastRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rule");
        // The type travels as an int and is turned back into the enum in the test. For create,
        // update, settle and print these are the rules of the retried rows in the first table;
        // transfer takes the one it has there for a 422.
        QTest::newRow("create") << int(PosMutationType::createOrder) << "create_server_wins_if_duplicate";
        QTest::newRow("update") << int(PosMutationType::updateOrder) << "update_last_write_wins";
        QTest::newRow("settle") << int(PosMutationType::settleOrder) << "settle_idempotent_settlement_id";
        QTest::newRow("transfer") << int(PosMutationType::transferTable) << "transfer_server_state_required";
        QTest::newRow("print") << int(PosMutationType::printJob) << "print_retry_until_ack";
    }

    void aFailureThatIsNoAnswerTakesTheLastRule()
    {
        QFETCH(int, type);
        QFETCH(QString, rule);
        TempDatabase temp;
        PosConflictResolver resolver(temp.db());
        const PosMutationRecord record = PosMutationRecord::create(QStringLiteral("m-1"), PosMutationType::Value(type),
                                                                   Json{{"table", "3"}}, QDateTime::currentDateTime());
        const auto error = std::make_exception_ptr(PosFormatException("a line edit without its line id"));
        // A false result means the resolver did not settle the change, so its sender has to keep
        // it.
        QVERIFY(!runTask(resolver.handleReplayError(record, error)));
        const QList<QVariantList> rows =
            SqlInspector(temp.path()).rows(QStringLiteral("SELECT mutation_id, rule, detail, created_at FROM conflict_log"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(1).toString(), rule);
        // The detail carries the kind of the exception before its message, so a log row shows that
        // no server answer was involved.
        QCOMPARE(rows.first().at(2).toString(), QStringLiteral("FormatException: a line edit without its line id"));
        QVERIFY(!rows.first().at(3).toString().isEmpty());
    }
};

POS_TEST(TestConflictResolver)
#include "test_conflict_resolver.moc"
