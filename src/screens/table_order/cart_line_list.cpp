/*
 * Keeps a scrolling column of cards in step with lines pulled from a callback. A reconcile matches
 * lines to existing cards by id and rank, reuses or creates cards, drops the leftovers and then
 * corrects the layout order. m_cards and m_order hold the same cards, one for lookup by key and
 * the other by position, and both are replaced in every reconcile.
 */
#include "screens/table_order/cart_line_list.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_kit.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CartLineList::CartLineList(LinesSource lines, FactsSource facts, CartLineCardActions actions, QWidget *parent)
    : QScrollArea(parent)
    , m_lines(std::move(lines))
    , m_facts(std::move(facts))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cartLineList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(this);
    m_column = new QWidget;
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(PosPadding::pill);
    m_layout->setSpacing(PosSpace::tight);
    m_empty = PosKit::label(posL10n().t(QStringLiteral("order.emptyCart")), PosRoles::optionSubtitle, m_column);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    PosKit::setAlignment(m_empty, Qt::AlignCenter);
    // The empty-text label stays at layout index 0 even while hidden, and the stretch stays last,
    // so card i belongs at index i + 1.
    m_layout->addWidget(m_empty, 1);
    m_layout->addStretch(1);
    setWidget(m_column);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { m_empty->setText(l10n.t(m_emptyKey)); });
    // Calls both sources from inside the constructor, so whatever they capture must be usable by
    // then.
    reconcile();
}

void CartLineList::setEmptyTextKey(const QString &key)
{
    if (key == m_emptyKey)
        return;
    m_emptyKey = key;
    m_empty->setText(posL10n().t(m_emptyKey));
}

QString CartLineList::emptyText() const
{
    return m_empty->text();
}

int CartLineList::heightShowing(int count, bool besideBar) const
{
    const QMargins margins = m_layout->contentsMargins();
    // Before the first layout the viewport may have no width; the list's own width stands in.
    int shown = viewport()->width() > 0 ? viewport()->width() : width();
    // A visible bar has already narrowed the viewport, so its width is taken off only while it is
    // hidden. With a 300 px viewport and a 12 px bar, the cards are measured at 288 px less the
    // margins.
    if (besideBar && !verticalScrollBar()->isVisible())
        shown -= verticalScrollBar()->sizeHint().width();
    const int width = std::max(1, shown - margins.left() - margins.right());
    int height = margins.top();
    for (int i = 0; i < std::min(count, int(m_order.size())); ++i) {
        const CartLineCard *card = m_order.at(i);
        height += (i > 0 ? m_layout->spacing() : 0)
                  + (card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height());
    }
    const QMargins frame = contentsMargins();
    return height + margins.bottom() + frame.top() + frame.bottom();
}

void CartLineList::scheduleReconcile()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct reconcile() in the meantime clears the flag, and this queued call then does
        // nothing.
        if (m_pending)
            reconcile();
    });
}

void CartLineList::reconcile()
{
    // Cleared before the sources run, so that a change scheduled while they run gets a turn of its
    // own.
    m_pending = false;
    const QList<PosOrderLineView> lines = m_lines ? m_lines() : QList<PosOrderLineView>();
    QHash<qint64, int> seen;
    QHash<CardKey, CartLineCard *> next;
    QList<CartLineCard *> order;
    order.reserve(lines.size());
    // The line just added, or whose quantity changed, is scrolled into sight; not the lines of a
    // table just opened.
    const bool opening = m_cards.isEmpty();
    CartLineCard *reveal = nullptr;
    for (const PosOrderLineView &line : lines) {
        // Two lines with id 0 get the keys (0,0) and (0,1). If the first goes, the second becomes
        // (0,0) and takes over that card, which is updated to its data.
        const CardKey key{line.id(), seen[line.id()]++};
        const CartLineCardFacts facts = m_facts ? m_facts(line.id()) : CartLineCardFacts{};
        // Taking the card out means that whatever is left in m_cards after the loop has no line
        // any more.
        CartLineCard *card = m_cards.take(key);
        if (!card) {
            card = new CartLineCard(line, facts, m_actions, m_column);
            ++m_created;
            if (!opening)
                reveal = card;
        } else if (!(card->line().fields() == line.fields()) || !(card->facts() == facts)) {
            // Compared before update() overwrites the card's old line. With several changed lines,
            // the last one is revealed.
            if (card->line().qty() != line.qty())
                reveal = card;
            card->update(line, facts);
        }
        next.insert(key, card);
        order.append(card);
    }
    for (CartLineCard *gone : std::as_const(m_cards)) {
        // Hidden at once but deleted later, so a card whose own control led to this reconcile
        // outlives the running handler.
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_cards = std::move(next);
    // Place the cards in the lines' order; a card already in place is not moved.
    for (int i = 0; i < order.size(); ++i) {
        if (m_layout->indexOf(order.at(i)) != i + 1) {
            m_layout->removeWidget(order.at(i));
            m_layout->insertWidget(i + 1, order.at(i));
        }
        order.at(i)->show();
    }
    m_order = order;
    PosKit::setShown(m_empty, order.isEmpty());
    if (reveal) {
        m_reveal = reveal;
        // Once the list has laid the card out.
        QTimer::singleShot(0, this, [this] {
            // m_reveal is a guarded pointer: a card deleted before this runs reads as null and is
            // skipped.
            if (m_reveal)
                ensureWidgetVisible(m_reveal, 0, 4);
        });
    }
}

void CartLineList::refreshAll()
{
    // Brings the set of cards up to date first; the loop is still needed because reconcile() skips
    // cards whose line and facts are unchanged.
    reconcile();
    for (CartLineCard *card : std::as_const(m_order))
        card->update(card->line(), m_facts ? m_facts(card->line().id()) : CartLineCardFacts{});
}

QList<CartLineCard *> CartLineList::cards() const
{
    return m_order;
}

bool CartLineList::showsEmptyText() const
{
    // Reads the label's own hidden flag, so the answer holds even while the list itself is not on
    // screen.
    return !m_empty->isHidden();
}

#include "moc_cart_line_list.cpp"
