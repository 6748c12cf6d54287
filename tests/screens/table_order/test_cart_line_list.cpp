// The cart's line list: cards kept by id, reconciled once per turn, duplicates kept.
#include "screens/table_order/cart_line_list.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QtTest>

namespace {

// Exercises the cart's line list against a plain local list instead of an order. Each test
// captures its `lines` by reference in the callback that the list reads, so assigning to `lines`
// alone changes no card; a direct or scheduled reconcile has to read it again. The checks then
// compare ids, card pointers or shown texts with the new content.
PosOrderLineView listLine(qint64 id, double qty = 1, const QString &name = QString())
{
    PosOrderLineView::Fields f;
    f.id = id;
    f.qty = qty;
    f.name = name.isEmpty() ? QStringLiteral("Line %1").arg(id) : name;
    return PosOrderLineView(f);
}

QList<qint64> cardIds(const CartLineList &list)
{
    QList<qint64> out;
    for (const CartLineCard *c : list.cards())
        out.append(c->line().id());
    return out;
}

} // namespace

class TestCartLineList : public QObject
{
    Q_OBJECT

private slots:
    void emptyThenLines()
    {
        WidgetTestEnv env;
        // Declared before the list, so it outlives the list whose callback refers to it.
        QList<PosOrderLineView> lines;
        CartLineList list([&] { return lines; }, [](qint64) { return CartLineCardFacts{}; }, {});
        QVERIFY(list.showsEmptyText());
        lines = {listLine(1), listLine(2)};
        list.reconcile();
        QVERIFY(!list.showsEmptyText());
        QCOMPARE(cardIds(list), (QList<qint64>{1, 2}));
    }

    void keepsCardsThatStayed()
    {
        WidgetTestEnv env;
        QList<PosOrderLineView> lines{listLine(1), listLine(2), listLine(3)};
        CartLineList list([&] { return lines; }, [](qint64) { return CartLineCardFacts{}; }, {});
        CartLineCard *two = list.cards().at(1);
        lines = {listLine(4), listLine(2, 3), listLine(1)};
        list.reconcile();
        QCOMPARE(cardIds(list), (QList<qint64>{4, 2, 1}));
        QCOMPARE(list.cards().at(1), two);
        QVERIFY(two->qtyText().contains(QStringLiteral("3")));
        // Three cards from construction plus one for id 4; ids 1 and 2 kept theirs and id 3 went
        // away.
        QCOMPARE(list.cardsCreated(), 4);
    }

    void severalChangesInOneTurn_reconcileOnce()
    {
        WidgetTestEnv env;
        int reads = 0;
        QList<PosOrderLineView> lines{listLine(1)};
        CartLineList list(
            [&] {
                ++reads;
                return lines;
            },
            [](qint64) { return CartLineCardFacts{}; }, {});
        // Construction has already read the lines, so counting restarts here.
        reads = 0;
        lines = {listLine(1), listLine(2)};
        list.scheduleReconcile();
        lines = {listLine(1), listLine(2), listLine(3)};
        list.scheduleReconcile();
        // No event loop has run since the two requests, so the old single card still stands; the
        // retrying check below lets the pending pass run.
        QCOMPARE(list.cards().size(), 1);
        QTRY_COMPARE(list.cards().size(), 3);
        QCOMPARE(reads, 1);
    }

    void linesSharingAnId_bothShow()
    {
        WidgetTestEnv env;
        // Both ids are 0, so only the names can show that neither line replaced the other.
        QList<PosOrderLineView> lines{listLine(0, 1, QStringLiteral("A")), listLine(0, 2, QStringLiteral("B"))};
        CartLineList list([&] { return lines; }, [](qint64) { return CartLineCardFacts{}; }, {});
        QCOMPARE(list.cards().size(), 2);
        QCOMPARE(list.cards().at(0)->nameText(), QStringLiteral("A"));
        QCOMPARE(list.cards().at(1)->nameText(), QStringLiteral("B"));
    }
};

POS_TEST(TestCartLineList)
#include "test_cart_line_list.moc"
