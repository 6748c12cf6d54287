// Printers as the documents see them: matching a configured name, the picker's list and the
// one-minute cache, the last two against a CUPS scheduler of the test's own.
#include "printing/output/pos_printer_cache.h"
#include "printing/output/pos_printer_match.h"
#include "printing/output/pos_system_printers.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_registry.h"

#include <QtTest>

#include <memory>

namespace {

// Checks how a configured printer name is matched and how printers are sorted, using lists made up
// in memory, and then the system list and its cache against a private CUPS scheduler.
// outputPrinters makes the in-memory lists, where a default index of -1 marks no printer as
// default. The live tests get a new scheduler and an emptied cache each time. They also replace
// the cache's clock with a member variable, so a minute passes when a test says so and nothing has
// to wait.
QList<PosPrinterInfo> outputPrinters(const QStringList &names, int defaultIndex = -1)
{
    QList<PosPrinterInfo> out;
    for (int i = 0; i < names.size(); ++i)
        out << PosPrinterInfo{names[i], i == defaultIndex};
    return out;
}

} // namespace

class TestPrinterMatch : public QObject
{
    Q_OBJECT

private slots:
    // Together the rows fix the rule: an exact name wins, ignoring case, and otherwise the first
    // installed name that holds the wanted one as whole words is taken. The row name is what a
    // failure reports.
    void byName_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("chosen"); // empty: none

        const QStringList frontAndCashier{QStringLiteral("Front Desk"), QStringLiteral("Cashier Printer")};
        QTest::newRow("contained in an installed name") << frontAndCashier << QStringLiteral("Cashier")
                                                        << QStringLiteral("Cashier Printer");
        QTest::newRow("no name matches") << frontAndCashier << QStringLiteral("Bar") << QString();
        QTest::newRow("case is ignored") << frontAndCashier << QStringLiteral("cashier printer")
                                         << QStringLiteral("Cashier Printer");
        // Containment counts in one direction only. The installed "Cashier Printer" lies inside
        // the wanted name, but the wanted name does not lie inside it.
        QTest::newRow("an installed name contained in the wanted one is not taken")
            << frontAndCashier << QStringLiteral("Cashier Printer (USB)") << QString();
        QTest::newRow("one letter finds no queue that merely holds it")
            << frontAndCashier << QStringLiteral("a") << QString();
        QTest::newRow("one letter finds a queue of exactly that name")
            << QStringList{QStringLiteral("Bar"), QStringLiteral("A")} << QStringLiteral("a") << QStringLiteral("A");
        QTest::newRow("part of a word is not a match")
            << QStringList{QStringLiteral("Kitchenette"), QStringLiteral("Bar")} << QStringLiteral("Kitchen") << QString();
        QTest::newRow("whole words in the middle of a name")
            << QStringList{QStringLiteral("Kitchenette"), QStringLiteral("Main Kitchen-Hot (USB)")}
            << QStringLiteral("kitchen-hot") << QStringLiteral("Main Kitchen-Hot (USB)");
        // The first "bar" is at index 0 and runs on into "ista", so it is no whole word. The
        // search has to go on to index 8 instead of giving up on this name.
        QTest::newRow("a later whole-word occurrence counts")
            << QStringList{QStringLiteral("Barista Bar")} << QStringLiteral("bar") << QStringLiteral("Barista Bar");
        QTest::newRow("an Arabic station name")
            << QStringList{QStringLiteral("طابعة المطبخ"), QStringLiteral("المطبخ2")} << QStringLiteral("المطبخ")
            << QStringLiteral("طابعة المطبخ");
        // "Kitchen 2" is expected because it is listed first, though "Kitchen 1" would come first
        // by name. Sorting the list before matching would change the choice.
        QTest::newRow("the first of several in the system's order")
            << QStringList{QStringLiteral("Kitchen 2"), QStringLiteral("Kitchen 1")} << QStringLiteral("kitchen")
            << QStringLiteral("Kitchen 2");
        // Taking the first hit in one pass would give "Cashier Printer", so exact names have to be
        // tried across the whole list first.
        QTest::newRow("an exact name wins over an earlier one that contains it")
            << QStringList{QStringLiteral("Cashier Printer"), QStringLiteral("Cashier")} << QStringLiteral("CASHIER")
            << QStringLiteral("Cashier");
        QTest::newRow("a blank printer name is never chosen")
            << QStringList{QStringLiteral("  "), QString(), QStringLiteral("Bar")} << QStringLiteral("Kitchen") << QString();
        QTest::newRow("a blank wanted name finds nothing") << frontAndCashier << QStringLiteral("   ") << QString();
        QTest::newRow("surrounding blanks of the wanted name are ignored")
            << frontAndCashier << QStringLiteral(" Front Desk ") << QStringLiteral("Front Desk");
    }

    void byName()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, wanted);
        QFETCH(QString, chosen);
        const std::optional<PosPrinterInfo> match = PosPrinterMatch::byName(outputPrinters(installed), wanted);
        // No match becomes an empty string, which is how the rows write "none".
        QCOMPARE(match ? match->name : QString(), chosen);
    }

    // Index 3 makes "Cashier" the default, which moves it from last to first. The rest compare as
    // bar, kitchen, zed; by plain character codes the capitals of "Kitchen" and "Zed" would sort
    // ahead of "bar".
    void sortedPutsTheDefaultFirstThenLowerCasedNames()
    {
        const QList<PosPrinterInfo> sorted = PosSystemPrinters::sorted(
            outputPrinters({QStringLiteral("Kitchen"), QStringLiteral("bar"), QStringLiteral("Zed"), QStringLiteral("Cashier")}, 3));
        QStringList names;
        for (const PosPrinterInfo &p : sorted)
            names << p.name;
        QCOMPARE(names, (QStringList{QStringLiteral("Cashier"), QStringLiteral("bar"), QStringLiteral("Kitchen"), QStringLiteral("Zed")}));
        QVERIFY(sorted.first().isDefault);
    }
};

class TestPrinterLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateCups> m_cups;
    // The time in milliseconds that the cache sees. It moves only when a test assigns it.
    qint64 m_now = 0;

private slots:
    void initTestCase()
    {
        const QString missing = PrivateCups::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // The clock reads m_now through this object, so it must not stay installed after the
        // object is gone; cleanupTestCase takes it out again.
        PosPrinterCache::setClock([this] { return m_now; });
    }

    void cleanupTestCase() { PosPrinterCache::setClock({}); }

    void init()
    {
        // Every test starts at the same m_now, so a list left by the previous test could still
        // count as fresh and be served in place of the new scheduler's printers.
        PosPrinterCache::clear();
        m_now = 1'000'000;
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        // A failure in init keeps the test itself from running, so the tests can rely on a started
        // scheduler.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { m_cups.reset(); }

    void theSystemListHasTheDefaultFirstThenNamesIgnoringCase()
    {
        // The queues are added in an order that differs from the expected one, so the result has
        // to come from the sorting.
        for (const char *name : {"Kitchen", "bar", "Cashier"})
            QVERIFY2(m_cups->addRawQueue(QString::fromLatin1(name)), qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Cashier")));
        const QList<PosPrinterInfo> printers = runTask(PosSystemPrinters::list());
        QCOMPARE(printers, (QList<PosPrinterInfo>{{QStringLiteral("Cashier"), true},
                                                  {QStringLiteral("bar"), false},
                                                  {QStringLiteral("Kitchen"), false}}));

        // With the scheduler gone the plain list comes back empty and does not raise, unlike the
        // cache, whose next fetch does.
        m_cups->stop();
        QCOMPARE(runTask(PosSystemPrinters::list()), QList<PosPrinterInfo>());
    }

    // The clock starts at 1,000,000 and the first fetch is made there. At 1,059,999 the list is
    // still served from the cache, and at 1,060,000 it is fetched again, so an age of exactly
    // 60,000 already counts as expired.
    void theCacheAsksOnceAMinuteAndKeepsItsListWhenTheSpoolerFails()
    {
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Kitchen")), qPrintable(m_cups->lastError()));
        QCOMPARE(runTask(PosPrinterCache::listPrinters()).size(), 1);
        const qint64 fetchedAt = m_now;

        // A printer added within the minute is not seen.
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Bar")), qPrintable(m_cups->lastError()));
        m_now += 59'999;
        QCOMPARE(runTask(PosPrinterCache::listPrinters()).size(), 1);
        m_now = fetchedAt + 60'000;
        QCOMPARE(runTask(PosPrinterCache::listPrinters()).size(), 2);
        const qint64 secondFetch = m_now;

        // Within the minute a stopped spooler is not even asked.
        m_cups->stop();
        m_now += 30'000;
        QCOMPARE(runTask(PosPrinterCache::listPrinters()).size(), 2);

        // After it the failure is raised, and the list is kept as it was.
        m_now = secondFetch + 60'000;
        const std::exception_ptr error = taskError(PosPrinterCache::listPrinters());
        // Checked before the rethrow, because std::rethrow_exception must not be given a null
        // pointer.
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosPrintingException, std::rethrow_exception(error));
        // The clock is set back into the minute after the second fetch. Two printers can still be
        // returned only if the failed fetch left the stored list alone, since the scheduler is
        // stopped.
        m_now = secondFetch + 59'000;
        QCOMPARE(runTask(PosPrinterCache::listPrinters()).size(), 2);
    }
};

POS_TEST(TestPrinterMatch)
POS_TEST(TestPrinterLists)
#include "test_print_output.moc"
