/*
 * Checks how a queued change is read from and written to JSON, database rows and timestamps, and
 * how its table and scope keys are formed. The JSON reader throws on an unknown type or a
 * non-numeric retry count, while the row reader is expected to fall back to defaults for the same
 * unknown type. The timestamp cases compare local wall-clock times with UTC and offset inputs, so
 * they hold only when the process runs in a zone at UTC+3. The cases share no state, so their
 * order does not matter.
 */
#include "core/pos_format_exception.h"
#include "observability/pos_local_timestamp.h"
#include "offline/entity_sync_scope.h"
#include "offline/pos_mutation_record.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Turns a refused parse into its message so a data row can compare it. An empty result means the
// JSON was accepted; an exception of another type is not caught here and escapes to the caller.
QString failureText(const Json &json)
{
    try {
        PosMutationRecord::fromJson(json);
    } catch (const PosFormatException &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
// names must be kept in step.
class TestPosMutationRecord : public QObject
{
    Q_OBJECT

private slots:
    // The last three rows fix that matching is exact: no trimming, no case folding, and empty text
    // is not a type. The -1 marker works as long as no enum value is negative.
    void typeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("create") << QStringLiteral("create_order") << int(PosMutationType::createOrder);
        QTest::newRow("update") << QStringLiteral("update_order") << int(PosMutationType::updateOrder);
        QTest::newRow("settle") << QStringLiteral("settle_order") << int(PosMutationType::settleOrder);
        QTest::newRow("transfer") << QStringLiteral("transfer_table") << int(PosMutationType::transferTable);
        QTest::newRow("print") << QStringLiteral("print_job") << int(PosMutationType::printJob);
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("other case") << QStringLiteral("Create_Order") << -1;
        QTest::newRow("padded") << QStringLiteral(" print_job") << -1;
    }

    // Accepted texts are checked in both directions, text to value and value back to wireName, so
    // a stored type can be read again.
    void typeParsing()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto type = PosMutationType::parse(text);
        if (expected < 0) {
            QVERIFY(!type);
        } else {
            // QVERIFY returns from the slot when it fails, so the dereferences below never touch
            // an empty optional.
            QVERIFY(type);
            QCOMPARE(int(type->value()), expected);
            QCOMPARE(type->wireName(), text);
        }
    }

    // Unlike a type, a status has no failing parse: text that matches no status, including one in
    // the wrong case, becomes pending. The row "null" matters because a missing JSON value is read
    // as that text, as the id in legacyJsonReading shows.
    void statusParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("pending") << QStringLiteral("pending") << int(PosMutationStatus::pending);
        QTest::newRow("syncing") << QStringLiteral("syncing") << int(PosMutationStatus::syncing);
        QTest::newRow("synced") << QStringLiteral("synced") << int(PosMutationStatus::synced);
        QTest::newRow("failed") << QStringLiteral("failed") << int(PosMutationStatus::failed);
        QTest::newRow("capitals") << QStringLiteral("SYNCED") << int(PosMutationStatus::pending);
        QTest::newRow("null text") << QStringLiteral("null") << int(PosMutationStatus::pending);
        QTest::newRow("empty") << QString() << int(PosMutationStatus::pending);
    }

    void statusParsing()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(PosMutationStatus::parse(text).value()), expected);
    }

    void legacyJsonRoundTrip()
    {
        const auto r = PosMutationRecord::create(QStringLiteral("id-1"), PosMutationType::transferTable,
                                                 Json{{"from_table", "3"}, {"to_table", "4"}, {"line_ids", {7, 8}}},
                                                 QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)), 2,
                                                 PosMutationStatus::failed, QStringLiteral("HTTP 409"));
        const Json j = r.toJson();
        // Compares the dumped text, not the parsed values, so the order of the keys and the
        // three-digit milliseconds are part of the format being kept.
        QCOMPARE(QString::fromStdString(j.dump()),
                 QStringLiteral(R"({"id":"id-1","type":"transfer_table","payload":{"from_table":"3","to_table":"4","line_ids":[7,8]},)"
                                R"("timestamp":"2025-03-01T09:15:02.417","retry_count":2,"status":"failed","last_error":"HTTP 409"})"));
        // Reading back and writing again must give equal JSON, which covers every field at once
        // without needing to compare records.
        QCOMPARE(PosMutationRecord::fromJson(j).toJson(), j);
    }

    // With no error set, the key is left out rather than written as null, and reading the record
    // back gives an empty optional, not the text "null".
    void legacyJsonWithoutErrorHasNoErrorKey()
    {
        const auto r = PosMutationRecord::create(QStringLiteral("a"), PosMutationType::printJob, Json::object(), QDateTime::currentDateTime());
        QVERIFY(!r.toJson().contains("last_error"));
        QCOMPARE(PosMutationRecord::fromJson(r.toJson()).lastError(), std::nullopt);
    }

    void legacyJsonReading()
    {
        // The JSON below has no timestamp, so createdAt falls back to the moment of reading. That
        // moment is bracketed by before and after, with a millisecond of slack on each side.
        const QDateTime before = QDateTime::currentDateTime();
        // Covers the lenient side of the reader: the missing id becomes the text "null", an array
        // payload becomes an empty object, and 2.9 is cut to 2, not rounded to 3.
        const auto r = PosMutationRecord::fromJson(Json{{"type", "update_order"}, {"payload", Json::array()}, {"retry_count", 2.9}});
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(r.id(), QStringLiteral("null"));
        QCOMPARE(r.payload(), Json::object());
        QCOMPARE(r.retryCount(), 2);
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::pending));
        QVERIFY(r.createdAt() >= before.addMSecs(-1) && r.createdAt() <= after.addMSecs(1));

        // Numbers where text is expected are turned into text (17 to "17", 500 to "500"). The time
        // 06:15:02.417283Z moves three hours on to 09:15:02.417 and loses its last three digits.
        const auto s = PosMutationRecord::fromJson(Json{{"id", 17}, {"type", "settle_order"}, {"timestamp", "2025-03-01T06:15:02.417283Z"},
                                                        {"status", "syncing"}, {"last_error", 500}});
        QCOMPARE(s.id(), QStringLiteral("17"));
        QCOMPARE(s.createdAt(), QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417))); // Baghdad is UTC+3
        QCOMPARE(s.status(), PosMutationStatus(PosMutationStatus::syncing));
        QCOMPARE(s.lastError(), std::optional<QString>(QStringLiteral("500")));
    }

    void legacyJsonFailures_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("message");
        // The message quotes the offending text as it was read, so a missing type is reported as
        // null.
        QTest::newRow("unknown kind") << Json{{"id", "a"}, {"type", "refund"}}
                                      << QStringLiteral("FormatException: Unknown mutation type: refund");
        QTest::newRow("no kind") << Json{{"id", "a"}} << QStringLiteral("FormatException: Unknown mutation type: null");
        QTest::newRow("kind in capitals") << Json{{"type", "PRINT_JOB"}}
                                          << QStringLiteral("FormatException: Unknown mutation type: PRINT_JOB");
        // The type is valid here so that the retry count is what fails. A fraction such as 2.9 is
        // accepted and cut, but a number inside a string is refused.
        QTest::newRow("retry count as text") << Json{{"type", "print_job"}, {"retry_count", "2"}}
                                             << QStringLiteral("FormatException: retry_count is not a number");
    }

    void legacyJsonFailures()
    {
        QFETCH(Json, json);
        QFETCH(QString, message);
        QCOMPARE(failureText(json), message);
    }

    // An unreadable row still yields a record: the type "refund", which makes fromJson throw,
    // becomes createOrder here, and null columns give the current time, zero retries and no error.
    void rowReadingFallsBack()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const auto r = PosMutationRecord::fromRow({{QStringLiteral("id"), QStringLiteral("x")},
                                                   {QStringLiteral("type"), QStringLiteral("refund")},
                                                   {QStringLiteral("payload"), QStringLiteral("[1,2]")},
                                                   {QStringLiteral("created_at"), QVariant()},
                                                   {QStringLiteral("retry_count"), QVariant()},
                                                   {QStringLiteral("status"), QStringLiteral("weird")},
                                                   {QStringLiteral("last_error"), QVariant()}});
        QCOMPARE(r.type(), PosMutationType(PosMutationType::createOrder));
        QCOMPARE(r.payload(), Json::object());
        QVERIFY(r.createdAt() >= before.addMSecs(-1));
        QCOMPARE(r.retryCount(), 0);
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(r.lastError(), std::nullopt);

        // Broken JSON and a null string both give an empty object. These rows hold just the
        // payload column, so absent columns must be tolerated too.
        for (const QVariant &payload : {QVariant(QStringLiteral("{not json")), QVariant(QMetaType::fromType<QString>())})
            QCOMPARE(PosMutationRecord::fromRow({{QStringLiteral("payload"), payload}}).payload(), Json::object());
        QCOMPARE(PosMutationRecord::fromRow({{QStringLiteral("payload"), QStringLiteral("{\"table\":\"5\"}")},
                                             {QStringLiteral("created_at"), QStringLiteral("2025-03-01T09:15:02.417283")}})
                     .createdAt(),
                 QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)));
    }

    // The rows fix the precedence: table wins over from_table, and a transfer is filed under the
    // table it leaves, not to_table. A null value counts as absent, so the search goes on to the
    // next key, and numbers come back as text.
    void tableOfPayload_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("table");
        QTest::newRow("table") << Json{{"table", "12"}, {"from_table", "3"}} << QStringLiteral("12");
        QTest::newRow("from table") << Json{{"from_table", "3"}, {"to_table", "4"}} << QStringLiteral("3");
        QTest::newRow("table key") << Json{{"table_key", 7}} << QStringLiteral("7");
        QTest::newRow("null table skipped") << Json{{"table", nullptr}, {"table_key", "8"}} << QStringLiteral("8");
        QTest::newRow("none") << Json{{"order_id", 5}} << QString();
    }

    void tableOfPayload()
    {
        QFETCH(Json, payload);
        QFETCH(QString, table);
        QCOMPARE(PosMutationRecord::tableOf(payload), table);
        // With no table in the payload the key is still built, as "update_order:" with nothing
        // after the colon.
        QCOMPARE(EntitySyncScope::mutationTable(PosMutationType::updateOrder, payload), QStringLiteral("update_order:") + table);
    }

    // Parts are joined as they are: a negative item id keeps its sign, and a colon inside a print
    // job's id is not escaped, so "receipt:301" gives a key with two colons.
    void scopeKeys()
    {
        QCOMPARE(EntitySyncScope::order(QStringLiteral("12")), QStringLiteral("order:12"));
        QCOMPARE(EntitySyncScope::orderItem(QStringLiteral("12"), -3), QStringLiteral("order_item:12:-3"));
        QCOMPARE(EntitySyncScope::payment(QStringLiteral("s-1")), QStringLiteral("payment:s-1"));
        QCOMPARE(EntitySyncScope::printJob(QStringLiteral("receipt:301")), QStringLiteral("print_job:receipt:301"));
        QCOMPARE(EntitySyncScope::mutationTable(PosMutationType::settleOrder, Json::object()), QStringLiteral("settle_order:"));
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const auto r = PosMutationRecord::create(QStringLiteral("a"), PosMutationType::printJob, Json{{"table", "1"}},
                                                 QDateTime::currentDateTime(), 1, PosMutationStatus::pending, QStringLiteral("e"));
        // Designated initializers must follow the order in which the fields are declared, so
        // reordering those fields breaks this call.
        const auto c = r.copyWith({.retryCount = 2, .status = PosMutationStatus::failed});
        QCOMPARE(c.retryCount(), 2);
        QCOMPARE(c.status(), PosMutationStatus(PosMutationStatus::failed));
        QCOMPARE(c.lastError(), r.lastError());
        QCOMPARE(c.payload(), r.payload());
        // Leaving lastError out keeps the old error, as checked above; passing an empty optional
        // clears it. The two cases must stay distinguishable.
        QCOMPARE(r.copyWith({.lastError = std::optional<QString>()}).lastError(), std::nullopt);
    }

    // Text without a zone is taken as local time. With an offset it is converted: 10:15:02+04:00
    // is 06:15:02 UTC, which is 09:15:02 at UTC+3. A null QDateTime stands for a refused text.
    void timestampForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2025, 3, 1);
        QTest::newRow("milliseconds") << QStringLiteral("2025-03-01T09:15:02.417") << QDateTime(d, QTime(9, 15, 2, 417));
        QTest::newRow("microseconds") << QStringLiteral("2025-03-01T09:15:02.417283") << QDateTime(d, QTime(9, 15, 2, 417));
        QTest::newRow("blank separator") << QStringLiteral("2025-03-01 09:15:02") << QDateTime(d, QTime(9, 15, 2));
        QTest::newRow("date only") << QStringLiteral("2025-03-01") << QDateTime(d, QTime(0, 0));
        QTest::newRow("utc") << QStringLiteral("2025-03-01T06:15:02Z") << QDateTime(d, QTime(9, 15, 2));
        QTest::newRow("offset") << QStringLiteral("2025-03-01T10:15:02+04:00") << QDateTime(d, QTime(9, 15, 2));
        QTest::newRow("not a time") << QStringLiteral("yesterday") << QDateTime();
        QTest::newRow("bad month") << QStringLiteral("2025-13-01T00:00:00") << QDateTime();
    }

    void timestampForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = PosLocalTimestamp::parse(text);
        QCOMPARE(parsed.value_or(QDateTime()), expected);
        // QDateTime equality compares moments, so a result left in UTC would pass the comparison
        // above; the time spec has to be checked separately.
        if (parsed)
            QVERIFY(parsed->timeSpec() == Qt::LocalTime);
    }

    void timestampsAreWrittenInLocalTimeWithMilliseconds()
    {
        // Four milliseconds must be padded to .004, and a whole second still gets .000. The second
        // value is given in UTC and must come out three hours later.
        QCOMPARE(PosLocalTimestamp::format(QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 4))), QStringLiteral("2025-03-01T09:15:02.004"));
        QCOMPARE(PosLocalTimestamp::format(QDateTime(QDate(2025, 3, 1), QTime(6, 0), Qt::UTC)), QStringLiteral("2025-03-01T09:00:00.000"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
POS_TEST(TestPosMutationRecord)
#include "test_mutation_record.moc"
