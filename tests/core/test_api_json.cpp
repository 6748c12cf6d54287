/*
 * Checks how server answers and refusals become values and texts the app can use. The decode table
 * gives each body and status to the throwing decoder and, for a row that must fail, to the folding
 * one as well, and expects the same text from both. The userMessage table builds an exception from
 * a status and a parsed body and checks which part of the body supplies the text. QtTest runs a
 * slot once per row of the _data slot named after it, so each fetched column must match an added
 * one in name and type.
 */
#include "core/api_json.h"
#include "core/pos_api_exception.h"
#include "core/pos_json_decode.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

class TestApiJson : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: decodes to `expected`
        QTest::addColumn<Json>("expected");
        const QString firewall = PosApiTexts::firewall403;
        const QString network = PosApiTexts::unreachableNetwork;
        QTest::newRow("empty") << QString() << 200 << QString() << Json::object();
        // The keys are out of alphabetical order, so the dump comparison in decode() would notice
        // a decoder that sorts them.
        QTest::newRow("object") << "{\"b\":1,\"a\":2.5}" << 200 << QString() << Json{{"b", 1}, {"a", 2.5}};
        // HTML is recognised even behind blanks, and the status then picks the text: 403 gives the
        // firewall text, while 502 and even 200 give the network one.
        QTest::newRow("html 403") << "<!DOCTYPE html>" << 403 << firewall << Json();
        QTest::newRow("html 403 after blanks") << " \n\t<html>" << 403 << firewall << Json();
        QTest::newRow("html 502") << "<html>" << 502 << network << Json();
        QTest::newRow("html 200") << "<html>" << 200 << network << Json();
        // Blanks alone are not the empty body: the empty body decodes to {}, but three spaces are
        // an invalid answer.
        QTest::newRow("blank") << "   " << 200 << PosApiTexts::invalidAnswer << Json();
        QTest::newRow("invalid") << "{nope" << 200 << PosApiTexts::invalidAnswer << Json();
        // Valid JSON that is no object has a text of its own, also under an error status, as the
        // null row with 500 shows.
        QTest::newRow("array") << "[]" << 200 << PosApiTexts::unexpectedAnswer << Json();
        QTest::newRow("number") << "42" << 200 << PosApiTexts::unexpectedAnswer << Json();
        QTest::newRow("text") << "\"ok\"" << 200 << PosApiTexts::unexpectedAnswer << Json();
        QTest::newRow("null") << "null" << 500 << PosApiTexts::unexpectedAnswer << Json();

        // Nesting: as deep as the decoder allows is an answer, one level more is no JSON at all,
        // however it is nested and however deep (copying a value recurses once per level).
        const auto nested = [](int levels, const char *open, const char *close) {
            // The outer object is the first level, so only levels - 1 openers are added: nested(3,
            // "[", "]") gives {"a":[[1]]}.
            return QStringLiteral("{\"a\":") + QString::fromLatin1(open).repeated(levels - 1) + QStringLiteral("1")
                + QString::fromLatin1(close).repeated(levels - 1) + QStringLiteral("}");
        };
        // The loop wraps the 1 in maxNestingDepth - 1 arrays; with the object put around them in
        // the row below, that is exactly the limit.
        Json deepest = 1;
        for (int i = 1; i < PosJson::maxNestingDepth; ++i)
            deepest = Json::array({deepest});
        QTest::newRow("arrays at the nesting limit") << nested(PosJson::maxNestingDepth, "[", "]") << 200 << QString()
                                                     << Json{{"a", deepest}};
        QTest::newRow("arrays past the nesting limit")
            << nested(PosJson::maxNestingDepth + 1, "[", "]") << 200 << PosApiTexts::invalidAnswer << Json();
        QTest::newRow("objects past the nesting limit")
            << nested(PosJson::maxNestingDepth + 1, "{\"b\":", "}") << 200 << PosApiTexts::invalidAnswer << Json();
        QTest::newRow("a deep answer of an error status")
            << nested(100000, "[", "]") << 500 << PosApiTexts::invalidAnswer << Json();

        // A repeated key keeps its first place and takes the last value, in a small object and in
        // one large enough to be indexed.
        QTest::newRow("a repeated key") << "{\"b\":1,\"a\":2,\"b\":3}" << 200 << QString() << Json{{"b", 3}, {"a", 2}};
        // Counting down from k40 to k1 makes the order sent differ from a sorted one, which the
        // dump comparison relies on.
        QString manyKeys = QStringLiteral("{");
        Json manyExpected = Json::object();
        for (int i = 40; i > 0; --i) {
            manyKeys += QStringLiteral("\"k%1\":%1,").arg(i);
            // k7 expects 700 at its first place, between k8 and k6, although the body has 7 there
            // and brings 700 only near its end.
            manyExpected[QStringLiteral("k%1").arg(i).toStdString()] = i == 7 ? 700 : i;
        }
        // The loop leaves a comma behind its last pair, so these members can follow directly.
        manyKeys += QStringLiteral("\"k7\":700,\"n\":{\"x\":[{},[]]}}");
        manyExpected["n"] = Json{{"x", Json::array({Json::object(), Json::array()})}};
        QTest::newRow("many keys, one repeated late") << manyKeys << 200 << QString() << manyExpected;
    }

    void decode()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(Json, expected);
        if (error.isEmpty()) {
            const Json decoded = safeJsonDecodeMap(body, status);
            QCOMPARE(decoded, expected);
            // Key order as sent.
            QCOMPARE(QString::fromStdString(decoded.dump()), QString::fromStdString(expected.dump()));
            return;
        }
        // QFAIL leaves the function when nothing is thrown, so the folding decoder below is tried
        // only after the exception was caught.
        try {
            safeJsonDecodeMap(body, status);
            QFAIL("expected ApiJsonException");
        } catch (const ApiJsonException &e) {
            QCOMPARE(e.message(), error);
        }
        // Starts false, so the last check proves that the decoder itself set it. This variant
        // reports the failure as an object with a message instead of throwing.
        bool folded = false;
        QCOMPARE(posJsonDecodeMap(body, status, &folded), (Json{{"message", error.toStdString()}}));
        QVERIFY(folded);
    }

    void userMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        // The message wins over the errors and loses its outer blanks.
        QTest::newRow("message trimmed") << 422 << R"({"message":"  Wrong password ","errors":{"a":["x"]}})" << "Wrong password";
        // A blank message counts as none; occupied_by comes next and is trimmed too.
        QTest::newRow("blank message skipped") << 409 << R"({"message":"  ","occupied_by":"  Sara Ali "})"
                                               << QStringLiteral("الطاولة مشغولة — Sara Ali");
        QTest::newRow("occupied beats 500") << 503 << R"({"occupied_by":"Omar"})" << QStringLiteral("الطاولة مشغولة — Omar");
        // From a 500 the errors are not shown, only the status, while occupied_by still wins in
        // the 503 row above.
        QTest::newRow("500 with errors") << 500 << R"({"errors":{"email":["The email is invalid."]}})"
                                         << QStringLiteral("خطأ في الخادم (500)");
        QTest::newRow("422 errors list") << 422 << R"({"errors":{"email":["The email is invalid.","x"]}})"
                                         << "The email is invalid.";
        // The errors are searched for a usable text: the empty list under a and the bare number
        // under b are passed over, so c supplies it.
        QTest::newRow("errors skip empty list and numbers") << 422 << R"({"errors":{"a":[],"b":7,"c":"Name needed"}})"
                                                            << "Name needed";
        QTest::newRow("errors text unchanged") << 400 << R"({"errors":{"a":"  spaced  "}})" << "  spaced  ";
        // A number inside a list is taken as text, unlike the bare 7 above.
        QTest::newRow("errors number element") << 400 << R"({"errors":{"a":[12]}})" << "12";
        QTest::newRow("errors nothing usable") << 400 << R"({"errors":{"a":{},"b":null}})" << QStringLiteral("خطأ (400)");
        QTest::newRow("errors not object") << 404 << R"({"errors":["x"]})" << QStringLiteral("خطأ (404)");
        QTest::newRow("message not text") << 401 << R"({"message":5})" << QStringLiteral("خطأ (401)");
        QTest::newRow("empty body") << 302 << "{}" << QStringLiteral("خطأ (302)");
    }

    void userMessage()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        const PosApiException e(status, Json::parse(body.toStdString()));
        QCOMPARE(e.message(), message);
        // The texts may be Arabic, so what() is read as UTF-8 and must equal message().
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }

    void headersForJsonBodies()
    {
        // A request without a JSON body gets one header; Content-Type is added behind Accept only
        // when there is a body to describe.
        QCOMPARE(apiJsonHeaders(false).size(), 1);
        const PosHeaderList json = apiJsonHeaders(true);
        QCOMPARE(json.size(), 2);
        QCOMPARE(json[0].first, QByteArray("Accept"));
        QCOMPARE(json[1], (QPair<QByteArray, QByteArray>("Content-Type", "application/json")));
    }
};

POS_TEST(TestApiJson)
#include "test_api_json.moc"
