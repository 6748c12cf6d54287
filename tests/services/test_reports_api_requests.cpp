/*
 * Runs the shared list of report request cases, one row and one fresh fixture each, and checks
 * that special characters in a date stay inside its own query value.
 */
#include "group_cases.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace group_cases;

class TestReportsApiRequests : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < reportCases().size(); ++i)
            QTest::newRow(reportCases().at(i).name) << i;
    }

    void everyEndpoint()
    {
        QFETCH(int, index);
        ServicesFixture f;
        checkRequestCase(f, reportCases().at(index));
    }

    // A date is one query value, whatever it holds: it cannot add parameters of its own.
    void datesCannotAddParameters()
    {
        ServicesFixture f;
        (void)taskError(ReportsApi(f.client).fetchRangeReport(QStringLiteral("2025-03-01&pos_register_id=9"), std::nullopt,
                                                              QStringLiteral("2025-03-02#x")));
        const standin::Request r = f.apiRequests().last();
        // The server must see & and # as parts of the values. Unescaped, the & would end from at
        // 2025-03-01 and start a pos_register_id parameter, and the # would cut off the rest.
        QCOMPARE(r.query, withLang({{"from", "2025-03-01&pos_register_id=9"}, {"to", "2025-03-02#x"}}));
        QVERIFY(!r.hasQuery(QStringLiteral("pos_register_id")));
    }
};

POS_TEST(TestReportsApiRequests)
#include "test_reports_api_requests.moc"
