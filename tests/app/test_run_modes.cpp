/*
 * Checks how a start is recognised as a print-agent start, with a table of argument lists run
 * through a single function. A row holds the program's arguments, the runtime's own list and the
 * expected answer. The flag counts when either list holds it as a whole element in its exact
 * spelling.
 */
#include "app/pos_run_modes.h"
#include "support/test_registry.h"

#include <QtTest>

class TestRunModes : public QObject
{
    Q_OBJECT

private slots:
    void printAgentMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("runtime");
        QTest::addColumn<bool>("agent");

        const QString exe = QStringLiteral("velmora-pos");
        QTest::newRow("no arguments") << QStringList{exe} << QStringList{exe} << false;
        QTest::newRow("the flag") << QStringList{exe, "--print-agent"} << QStringList{exe, "--print-agent"} << true;
        QTest::newRow("among others") << QStringList{exe, "--verbose", "--print-agent", "x"} << QStringList{} << true;
        // The flag is missing from the first list and stands in the second, so a check of the
        // program's arguments alone would fail this row.
        QTest::newRow("only among the runtime's") << QStringList{exe} << QStringList{exe, "-platform", "offscreen", "--print-agent"}
                                                  << true;
        // Both lists hold a near match, one with "=1" behind the flag and one with an "s". A test
        // for the beginning of an element would wrongly answer true.
        QTest::newRow("begins with it") << QStringList{exe, "--print-agent=1"} << QStringList{exe, "--print-agents"} << false;
        QTest::newRow("capitals") << QStringList{exe, "--PRINT-AGENT"} << QStringList{exe, "--Print-Agent"} << false;
        QTest::newRow("inside a longer element") << QStringList{exe, "x --print-agent"} << QStringList{} << false;
        QTest::newRow("blanks around it") << QStringList{exe, " --print-agent"} << QStringList{exe, "--print-agent "} << false;
        QTest::newRow("single dash") << QStringList{exe, "-print-agent"} << QStringList{} << false;
    }
    void printAgentMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, runtime);
        QFETCH(bool, agent);
        QCOMPARE(isPosPrintAgentMode(arguments, runtime), agent);
    }
};

POS_TEST(TestRunModes)
#include "test_run_modes.moc"
