/*
 * Checks a wrapper that holds a JSON object as a fixed value: changes to the source or to a copy
 * taken out do not reach it, copies share one object, and anything but an object becomes an empty
 * one.
 */
#include "core/json_snapshot.h"
#include "support/test_registry.h"

#include <QtTest>

class TestJsonSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void toJsonIsAnIndependentCopy()
    {
        const JsonSnapshot snapshot(Json{{"a", 1}, {"list", Json::array({1, 2})}});
        Json copy = snapshot.toJson();
        // Changes a plain member, a nested list and the set of keys, so a copy that shared any of
        // these would show in the comparison.
        copy["a"] = 2;
        copy["list"].push_back(3);
        copy["new"] = true;
        QCOMPARE(snapshot.snapshot(), (Json{{"a", 1}, {"list", Json::array({1, 2})}}));
    }

    void fromJsonCopiesTheSource()
    {
        Json source{{"a", 1}};
        const JsonSnapshot snapshot = JsonSnapshot::fromJson(source);
        source["a"] = 5;
        QCOMPARE(snapshot.snapshot().at("a"), Json(1));
    }

    void copiesShareAndCompare()
    {
        const JsonSnapshot first(Json{{"b", 1}, {"a", 2}});
        const JsonSnapshot second = first;
        // Equal addresses prove that copying the wrapper does not copy the JSON; equality of
        // separate wrappers goes by content.
        QVERIFY(&first.snapshot() == &second.snapshot());
        QVERIFY(first == JsonSnapshot(Json{{"b", 1}, {"a", 2}}));
        QVERIFY(!(first == JsonSnapshot(Json{{"b", 1}})));
        // Key order is kept as the server sent it.
        QCOMPARE(first.snapshot().dump(), std::string(R"({"b":1,"a":2})"));
    }

    void nonObjectsBecomeEmpty()
    {
        QCOMPARE(JsonSnapshot(Json::array({1})).snapshot(), Json::object());
        QCOMPARE(JsonSnapshot(Json()).snapshot(), Json::object());
        QCOMPARE(JsonSnapshot().snapshot(), Json::object());
    }
};

POS_TEST(TestJsonSnapshot)
#include "test_json_snapshot.moc"
