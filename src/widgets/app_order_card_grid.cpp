/*
 * Keeps a child card per order id and positions the visible ones itself, without a QLayout.
 * setOrders brings the id-to-card hash in line with the incoming list, records which ids show and
 * in what order, and ends in place(), which sets the cards' geometry and fixes the widget's own
 * height to the rows. Margin, column and mode changes, resizes and a card's layout request end
 * there too. Actions are asked for only when a card is built, so setActionsFor has to come before
 * the setOrders that creates it.
 */
#include "widgets/app_order_card_grid.h"

#include "widgets/pos_kit.h"

#include <QEvent>
#include <QSet>

AppOrderCardGrid::AppOrderCardGrid(QString mode, QString keyPrefix, QWidget *parent)
    : QWidget(parent)
    , m_mode(std::move(mode))
    , m_keyPrefix(std::move(keyPrefix))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int AppOrderCardGrid::columnsForWidth(int width)
{
    if (width >= 1100)
        return 3;
    if (width >= 720)
        return 2;
    return 1;
}

void AppOrderCardGrid::setColumnsFor(ColumnsFor columnsFor)
{
    m_columnsFor = std::move(columnsFor);
    place();
}

void AppOrderCardGrid::setMargins(const QMargins &margins)
{
    m_margins = margins;
    place();
}

void AppOrderCardGrid::setMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // The cards are deleted at once and the grid stays empty until the next setOrders builds cards
    // in the new mode.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_visible.clear();
    place();
}

void AppOrderCardGrid::setOrders(const QList<PosOrderSummaryEntity> &orders, const std::optional<QList<qint64>> &visibleIds)
{
    QSet<qint64> present;
    QList<qint64> inOrder;
    for (const PosOrderSummaryEntity &order : orders) {
        // Orders without an id share key 0, so only the first of them gets a card; a repeated id
        // likewise keeps its first entry.
        const qint64 id = order.id().value_or(0);
        if (present.contains(id))
            continue;
        present.insert(id);
        inOrder << id;
        if (AppOrderCard *known = m_cards.value(id)) {
            known->setOrder(order);
            continue;
        }
        auto *card = new AppOrderCard(order, m_mode, m_actionsFor ? m_actionsFor(id) : AppOrderCard::Actions{}, this);
        card->setObjectName(m_keyPrefix + QString::number(id));
        if (m_now)
            card->setNow(m_now);
        m_cards.insert(id, card);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!present.contains(it.key())) {
            // Deletion waits for the event loop, so a card whose own action led to this call is
            // not destroyed while still running; hiding takes it off the screen meanwhile.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // An empty list hides every card, while none shows them all.
    m_visible = visibleIds ? *visibleIds : inOrder;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        PosKit::setShown(it.value(), m_visible.contains(it.key()));
    place();
}

void AppOrderCardGrid::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    // Existing cards may still hold an earlier clock, so clearing it hands them the system clock
    // explicitly.
    for (AppOrderCard *card : std::as_const(m_cards))
        card->setNow(m_now ? m_now : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }));
}

std::optional<QDateTime> AppOrderCardGrid::refreshTimes()
{
    bool changed = false;
    std::optional<QDateTime> next;
    for (AppOrderCard *card : visibleCards()) {
        // refreshTime stands on the left so that it runs for each card; behind a true `changed` it
        // would be skipped.
        changed = card->refreshTime() || changed;
        const std::optional<QDateTime> at = card->timeChangesAt();
        if (at && (!next || *at < *next))
            next = at;
    }
    // A longer text may wrap a chip onto a line of its own.
    if (changed)
        place();
    return next;
}

QList<AppOrderCard *> AppOrderCardGrid::visibleCards() const
{
    QList<AppOrderCard *> cards;
    for (qint64 id : m_visible)
        if (AppOrderCard *card = m_cards.value(id))
            cards << card;
    return cards;
}

// Measures the rows and, with apply, also places the cards; a row is as tall as its tallest card.
// At 1100 px without margins there are 3 columns of (1100 - 24) / 3 = 358 px, at x 0, 370 and 740,
// or from 742 leftwards in right-to-left. Measuring updates m_columns as well.
int AppOrderCardGrid::layoutCards(int width, bool apply) const
{
    const int available = std::max(0, width - m_margins.left() - m_margins.right());
    m_columns = std::max(1, m_columnsFor ? m_columnsFor(available) : columnsForWidth(available));
    const int cardWidth = std::max(0, (available - spacing * (m_columns - 1)) / m_columns);
    const QList<AppOrderCard *> cards = visibleCards();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int y = m_margins.top();
    for (int start = 0; start < cards.size(); start += m_columns) {
        int rowHeight = 0;
        for (int c = 0; c < m_columns && start + c < cards.size(); ++c)
            rowHeight = std::max(rowHeight, cards.at(start + c)->heightForWidth(cardWidth));
        if (apply) {
            for (int c = 0; c < m_columns && start + c < cards.size(); ++c) {
                const int x = m_margins.left() + c * (cardWidth + spacing);
                // The first card stands at the reading start.
                cards.at(start + c)->setGeometry(rtl ? width - x - cardWidth : x, y, cardWidth, rowHeight);
            }
        }
        y += rowHeight + spacing;
    }
    // Each row added a gap below itself, so the last one is taken back; without cards only the
    // margins remain.
    if (!cards.isEmpty())
        y -= spacing;
    return y + m_margins.bottom();
}

void AppOrderCardGrid::place()
{
    // setFixedHeight can resize the widget, and resizeEvent calls place() again; the flag ends
    // that recursion.
    if (m_placing)
        return;
    m_placing = true;
    const int height = layoutCards(width(), true);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    m_placing = false;
}

int AppOrderCardGrid::heightForWidth(int width) const
{
    return layoutCards(width, false);
}

QSize AppOrderCardGrid::sizeHint() const
{
    return {400, heightForWidth(width())};
}

bool AppOrderCardGrid::event(QEvent *event)
{
    // A card grew or shrank (its details panel): the rows are laid out again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void AppOrderCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

#include "moc_app_order_card_grid.cpp"
