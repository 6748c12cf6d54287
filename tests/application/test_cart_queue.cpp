/*
 * Checks the two static cart functions that work on additions waiting to be sent, mergePayload()
 * and removeFromQueue(), without a server or a session. Each test is driven by a table of rows
 * whose inputs and expected results are JSON text. Small helpers parse the inputs into the cart's
 * types and write the result back as text. The comparison therefore covers the order of items and
 * batches and the way each number is written, not only the amounts.
 */
#include "application/cart_flow_handler.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// The text must be a JSON array; its elements become the list in the same order.
QList<Json> cartTestItems(const char *json)
{
    QList<Json> out;
    for (const Json &item : Json::parse(json))
        out << item;
    return out;
}

// A floating-point 2 is written as 2.0 and an integer as 2, so the expected texts also show which
// quantities were recalculated and which were left as they came.
QString cartTestText(const QList<Json> &items)
{
    Json list = Json::array();
    for (const Json &item : items)
        list.push_back(item);
    return QString::fromStdString(list.dump());
}

// Batches are separated by spaces, so the JSON inside a queue text must not contain any, unlike
// the payloads in payloadMerge_data().
QList<CartFlowHandler::QueuedAddItems> cartTestQueue(const QString &text)
{
    QList<CartFlowHandler::QueuedAddItems> out;
    for (const QString &batch : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first colon separates the order id; the later ones belong to the JSON. "none"
        // stands for a batch without an order id.
        const qsizetype colon = batch.indexOf(QLatin1Char(':'));
        const QString order = batch.left(colon);
        out.append({cartTestItems(batch.mid(colon + 1).toUtf8().constData()),
                    order == QLatin1String("none") ? std::nullopt : std::optional<qint64>(order.toLongLong())});
    }
    return out;
}

// Writes the form that cartTestQueue() reads, so a row can use the same text as input and as
// expected result. An empty queue gives an empty text.
QString cartTestQueueText(const QList<CartFlowHandler::QueuedAddItems> &queue)
{
    QStringList batches;
    for (const CartFlowHandler::QueuedAddItems &batch : queue)
        batches << (batch.orderId ? QString::number(*batch.orderId) : QStringLiteral("none")) + QLatin1Char(':') + cartTestText(batch.items);
    return batches.join(QLatin1Char(' '));
}

} // namespace

// The additions queue of a cart: how taps merge into one request, and how a void of a line not
// yet sent takes its quantity back out.
class TestCartQueue : public QObject
{
    Q_OBJECT

private slots:
    void payloadMerge_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("merged");
        // 1 + 1 gives 2.0: a merged quantity becomes floating-point even when both parts were
        // integers.
        QTest::newRow("two more taps of one item") << R"([{"item_id": 101, "qty": 1}])" << R"([{"item_id": 101, "qty": 1}])"
                                                   << R"([{"item_id":101,"qty":2.0}])";
        QTest::newRow("missing quantity counts as 1") << R"([{"item_id": 101}])" << R"([{"item_id": 101, "qty": 0.5}])"
                                                      << R"([{"item_id":101,"qty":1.5}])";
        // An item merges only if both its id and its variant match; otherwise it is added at the
        // end.
        QTest::newRow("other variants stay apart")
            << R"([{"item_id": 101, "qty": 1, "variant_id": 7}])" << R"([{"item_id": 101, "qty": 1, "variant_id": 8}])"
            << R"([{"item_id":101,"qty":1,"variant_id":7},{"item_id":101,"qty":1,"variant_id":8}])";
        QTest::newRow("no variant never meets a variant")
            << R"([{"item_id": 101, "qty": 1, "variant_id": 7}])" << R"([{"item_id": 101, "qty": 1}])"
            << R"([{"item_id":101,"qty":1,"variant_id":7},{"item_id":101,"qty":1}])";
        // The sum, 1 + 2 = 3.0, stays at the place of the first entry, and item 102 keeps its
        // integer 1 because nothing was added to it.
        QTest::newRow("same variant adds up")
            << R"([{"item_id": 101, "qty": 1, "variant_id": 7}, {"item_id": 102, "qty": 1}])"
            << R"([{"item_id": 101, "qty": 2, "variant_id": 7}])"
            << R"([{"item_id":101,"qty":3.0,"variant_id":7},{"item_id":102,"qty":1}])";
        QTest::newRow("no item id is appended") << R"([{"item_id": 101, "qty": 1}])" << R"([{"qty": 1}])"
                                                << R"([{"item_id":101,"qty":1},{"qty":1}])";
    }

    void payloadMerge()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, merged);
        // The order of the arguments counts: `a` is the list already there, and unmatched items of
        // `b` follow it.
        const QList<Json> out =
            CartFlowHandler::mergePayload(cartTestItems(a.toUtf8().constData()), cartTestItems(b.toUtf8().constData()));
        QCOMPARE(cartTestText(out), merged);
    }

    void queueRemoval_data()
    {
        QTest::addColumn<QString>("queue"); // batches as "order id:items"
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("left");
        QTest::addColumn<double>("removed");
        // Three of item 101 and one of item 102, in separate batches of the same order.
        const QString twoBatches = QStringLiteral(R"(301:[{"item_id":101,"qty":3}] 301:[{"item_id":102,"qty":1}])");
        QTest::newRow("1 of a queued 3 leaves 2")
            << twoBatches << R"({"item_id": 101})" << 1.0 << R"(301:[{"item_id":101,"qty":2.0}] 301:[{"item_id":102,"qty":1}])" << 1.0;
        // The batch held nothing else, so it disappears instead of staying behind empty.
        QTest::newRow("all 3 removes the item")
            << twoBatches << R"({"item_id": 101})" << 3.0 << R"(301:[{"item_id":102,"qty":1}])" << 3.0;
        // The first batch gives its 1 and is gone; the second gives the other 1 of its 2 and keeps
        // 1.0.
        QTest::newRow("oldest batch first, then the next")
            << R"(301:[{"item_id":102,"qty":1}] none:[{"item_id":102,"qty":2}])" << R"({"item_id": 102})" << 2.0
            << R"(none:[{"item_id":102,"qty":1.0}])" << 2.0;
        // Asked for 5 with 1 queued, it reports 1, so the caller can tell how much was not found
        // in the queue.
        QTest::newRow("more than queued takes what there is")
            << twoBatches << R"({"item_id": 102})" << 5.0 << R"(301:[{"item_id":101,"qty":3}])" << 1.0;
        QTest::newRow("the line's variant only")
            << R"(301:[{"item_id":102,"qty":1},{"item_id":102,"qty":2,"variant_id":9}])" << R"({"item_id": 102, "variant_id": 9})" << 1.0
            << R"(301:[{"item_id":102,"qty":1},{"item_id":102,"qty":1.0,"variant_id":9}])" << 1.0;
        // Looser than merging, where an item without a variant never joins one with a variant.
        QTest::newRow("a line without a variant takes any")
            << R"(301:[{"item_id":102,"qty":1,"variant_id":9}])" << R"({"item_id": 102})" << 1.0 << QString() << 1.0;
        // A line known only by its own id cannot be matched to a queued item, so the queue stays
        // as it was and 0 is reported.
        QTest::newRow("no item id: nothing") << twoBatches << R"({"id": -2})" << 1.0 << twoBatches << 0.0;
    }

    void queueRemoval()
    {
        QFETCH(QString, queue);
        QFETCH(QString, line);
        QFETCH(double, qty);
        QFETCH(QString, left);
        QFETCH(double, removed);
        // No row expects -1, so a call that failed to write the removed quantity would not pass.
        double took = -1;
        const QList<CartFlowHandler::QueuedAddItems> out =
            CartFlowHandler::removeFromQueue(cartTestQueue(queue), Json::parse(line.toStdString()), qty, &took);
        QCOMPARE(cartTestQueueText(out), left);
        QCOMPARE(took, removed);
    }
};

POS_TEST(TestCartQueue)
#include "test_cart_queue.moc"
