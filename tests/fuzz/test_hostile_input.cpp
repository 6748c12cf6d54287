// Every input that once crashed a decoder, reached undefined behaviour or was taken as it stood,
// replayed through the same entry the fuzz target calls; each must end in the normal refusal or
// a clamped value.
#include "fuzz/entry/pos_fuzz_entry.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <map>

namespace {

const QString kRegressionRoot = QStringLiteral(":/corpus/regression");

const std::map<QString, std::function<QString(QByteArrayView)>> &hostileEntries()
{
    static const std::map<QString, std::function<QString(QByteArrayView)>> entries{
        {QStringLiteral("server_answer"), &PosFuzzEntry::serverAnswer},
        {QStringLiteral("realtime_feed"), &PosFuzzEntry::realtimeFeed},
        {QStringLiteral("cache_copy"), &PosFuzzEntry::cacheCopy},
        {QStringLiteral("scale_input"), &PosFuzzEntry::scaleInput},
        {QStringLiteral("print_payload"), &PosFuzzEntry::printPayload},
    };
    return entries;
}

// What each input must come to, as a pattern over the entry's account. An input without an
// entry here fails the suite: a new finding comes with what it must turn into.
const std::map<QString, QString> &hostileExpectations()
{
    static const std::map<QString, QString> expected{
        // 100,000 levels inside an order line: the answer is no JSON, as any malformed answer.
        {QStringLiteral("server_answer/deep-order-answer.json"), QStringLiteral("^refused: استجابة غير صالحة من الخادم\\.$")},
        // A quantity of 1e300: the table's item count is held to the range, not cast past it.
        {QStringLiteral("server_answer/huge-quantity-order.json"), QStringLiteral("^accepted; items 9223372036854775807$")},
        // 200,000 levels in a bridge frame under the frame limit: dropped by every transport.
        {QStringLiteral("realtime_feed/deep-bridge-frame.json"), QStringLiteral("^bridge 0; pusher 0; replay refused$")},
        // An ordinary event for every transport; what its id may do to the cursor is the real-time
        // client's test.
        {QStringLiteral("realtime_feed/huge-event-id.json"), QStringLiteral("^bridge 1; pusher 0; replay 0$")},
        // 1.3 KB that inflate to 200,000 levels: the copy is refused (and so removed).
        {QStringLiteral("cache_copy/deep-cache-value.txt"), QStringLiteral("^stored refused; wrapped refused$")},
        // 1e300 on a ticket and a receipt: written out as the number it is, never cast.
        {QStringLiteral("print_payload/huge-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1\\d{300}\\.0 ×; receipt 10{300}; handoff none$")},
        // The printer "a" is in "Bar" and "Cashier Printer", and is neither.
        {QStringLiteral("print_payload/greedy-printer-name.json"), QStringLiteral("^printer none; ticket 2 ×; receipt ; handoff none$")},
    };
    return expected;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PosFuzzEntry::prepare(); }

    void regression_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("path");
        int count = 0;
        QDirIterator it(kRegressionRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(kRegressionRoot.size() + 1);
            QTest::newRow(qPrintable(name)) << name.section(QLatin1Char('/'), 0, 0) << path;
            ++count;
        }
        QVERIFY2(count >= int(hostileExpectations().size()), "the regression corpus is not compiled in");
    }

    void regression()
    {
        QFETCH(QString, family);
        QFETCH(QString, path);
        const auto entry = hostileEntries().find(family);
        QVERIFY2(entry != hostileEntries().end(), qPrintable(QStringLiteral("no entry for the family ") + family));
        const QString name = path.mid(kRegressionRoot.size() + 1);
        const auto expected = hostileExpectations().find(name);
        QVERIFY2(expected != hostileExpectations().end(), qPrintable(QStringLiteral("no expected outcome for ") + name));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString outcome = entry->second(bytes);
        const QRegularExpression pattern(expected->second);
        QVERIFY(pattern.isValid());
        QVERIFY2(pattern.match(outcome).hasMatch(), qPrintable(outcome.left(1000)));
    }
};

POS_TEST(TestHostileInput)
#include "test_hostile_input.moc"
