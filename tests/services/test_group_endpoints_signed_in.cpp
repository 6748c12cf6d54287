/*
 * Runs the same three lists of calls twice, once with the fixture's owner token and once after
 * dropping it. A data function turns the lists into rows of group and index, and caseAt turns a
 * row back into its case, so a case added to a list is covered here without further change. The
 * last test follows one client through sign-in and sign-out.
 */
#include "group_cases.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace group_cases;

namespace {

const RequestCase &caseAt(int group, int index)
{
    // The numbers are positions in the groups list of answers_data, and both must change together.
    // Group 2, settings, falls to the default.
    switch (group) {
    case 0:
        return authCases().at(index);
    case 1:
        return reportCases().at(index);
    default:
        return settingsCases().at(index);
    }
}

} // namespace

// Every call of the auth, reports and settings groups against the stand-in: answered while signed
// in, refused with 401 without a token, except activation and sign-in, which need none.
class TestGroupEndpointsSignedIn : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        // Holds pointers to the lists, so no case is copied.
        const QList<const QList<RequestCase> *> groups{&authCases(), &reportCases(), &settingsCases()};
        for (int g = 0; g < groups.size(); ++g)
            for (int i = 0; i < groups.at(g)->size(); ++i)
                QTest::newRow(groups.at(g)->at(i).name) << g << i;
    }

    void answers()
    {
        QFETCH(int, group);
        QFETCH(int, index);
        ServicesFixture f;
        const std::exception_ptr error = taskError(caseAt(group, index).call(f));
        if (error)
            QFAIL(qPrintable(QStringLiteral("refused (%1): %2").arg(apiStatus(error)).arg(apiMessage(error))));
    }

    void answers_withoutAToken_data() { answers_data(); }

    void answers_withoutAToken()
    {
        QFETCH(int, group);
        QFETCH(int, index);
        ServicesFixture f;
        // Drops the token on this client only; the next row starts with a new fixture and is
        // signed in again.
        runTask(f.client->saveToken(std::nullopt));
        const RequestCase &c = caseAt(group, index);
        const std::exception_ptr error = taskError(c.call(f));
        // The first expected request decides which rule applies to the whole case.
        const QString path = c.expected.first().path;
        if (isOpenPath(path)) {
            // Status 0 is what a call that ended without an error gives.
            QCOMPARE(apiStatus(error), 0);
        } else if (path == kLogout) {
            QCOMPARE(apiStatus(error), 0); // never fails, though refused
            QCOMPARE(f.apiRequests().size(), 1);
        } else {
            QCOMPARE(apiStatus(error), 401);
        }
    }

    void signedInTokenOpensTheGroups()
    {
        ServicesFixture f;
        runTask(f.client->saveToken(std::nullopt));
        QCOMPARE(apiStatus(taskError(ReportsApi(f.client).fetchDailyReport(std::nullopt))), 401);
        runTask(AuthApi(f.client).login(std::nullopt, standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword,
                                        std::nullopt, std::nullopt));
        QCOMPARE(apiStatus(taskError(ReportsApi(f.client).fetchDailyReport(std::nullopt))), 0);
        runTask(AuthApi(f.client).logout());
        QCOMPARE(apiStatus(taskError(SettingsApi(f.client).fetchPosSettings())), 401);
    }
};

POS_TEST(TestGroupEndpointsSignedIn)
#include "test_group_endpoints_signed_in.moc"
