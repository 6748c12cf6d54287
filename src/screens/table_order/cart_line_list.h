#pragma once

#include "screens/table_order/cart_line_card.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QLabel;
class QVBoxLayout;

// The cart's line cards, one per line in the order's order, kept by line id: a reconcile adds and
// removes only the cards that came or went and updates the others in place. The model may apply
// several states in one turn of the event loop, so changes are gathered and reconciled once per
// turn.
class CartLineList : public QScrollArea
{
    Q_OBJECT

public:
    using LinesSource = std::function<QList<PosOrderLineView>()>;
    // The card facts of one line (its selection among them).
    using FactsSource = std::function<CartLineCardFacts(qint64 lineId)>;

    CartLineList(LinesSource lines, FactsSource facts, CartLineCardActions actions, QWidget *parent = nullptr);

    // Reconciles at the next turn; several calls in one turn give one reconcile.
    void scheduleReconcile();
    // Reconciles now.
    void reconcile();
    // Redraws every card (the language changed).
    void refreshAll();
    bool reconcilePending() const { return m_pending; }

    // The cards in display order.
    QList<CartLineCard *> cards() const;
    // Cards made since construction, for the tests of in-place updates.
    int cardsCreated() const { return m_created; }
    bool showsEmptyText() const;
    // What the empty list says, by translation key ("order.emptyCart" unless set).
    void setEmptyTextKey(const QString &key);
    QString emptyText() const;
    // The height that shows the first `count` lines whole (fewer when the order has fewer), at the
    // width the cards have now, or at the width they have beside the scroll bar (their tallest).
    int heightShowing(int count, bool besideBar = false) const;

private:
    struct CardKey
    {
        qint64 id;
        // Lines sharing an id (a missing id reads 0) are told apart by their rank among them.
        int occurrence;
        bool operator==(const CardKey &) const = default;
    };
    friend size_t qHash(const CardKey &key, size_t seed) { return qHashMulti(seed, key.id, key.occurrence); }

    LinesSource m_lines;
    FactsSource m_facts;
    CartLineCardActions m_actions;
    bool m_pending = false;
    int m_created = 0;
    QHash<CardKey, CartLineCard *> m_cards;
    QList<CartLineCard *> m_order;
    QWidget *m_column;
    QVBoxLayout *m_layout;
    QLabel *m_empty;
    QString m_emptyKey = QStringLiteral("order.emptyCart");
    QPointer<CartLineCard> m_reveal;
};
