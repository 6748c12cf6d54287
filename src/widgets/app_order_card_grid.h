#pragma once

#include "domain/entities/pos_order_summary_entity.h"
#include "widgets/app_order_card.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

// Online-order cards in rows: a card per order id, kept while its order stays in the list (so its
// expanded flag stays) and only redrawn when its order changed; as many columns as the width
// asks for, each card (width - (columns - 1) x 12) / columns wide, 12 px between cards both ways.
class AppOrderCardGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 12;

    // The actions a new card gets; they should look its order up when run, not capture it.
    using ActionsFor = std::function<AppOrderCard::Actions(qint64 orderId)>;
    // The columns for a width; by default 3 from 1100 px, 2 from 720 px, else 1.
    using ColumnsFor = std::function<int(int width)>;

    AppOrderCardGrid(QString mode, QString keyPrefix, QWidget *parent = nullptr);

    static int columnsForWidth(int width);

    void setActionsFor(ActionsFor actionsFor) { m_actionsFor = std::move(actionsFor); }
    void setColumnsFor(ColumnsFor columnsFor);
    void setMargins(const QMargins &margins);
    // Another mode drops every card: a card's mode is fixed.
    void setMode(const QString &mode);
    const QString &mode() const { return m_mode; }

    // Cards for the orders (made for new ids, updated for known ones, dropped for the others), the
    // visible ones shown in the order given; all of them when `visibleIds` is none.
    void setOrders(const QList<PosOrderSummaryEntity> &orders, const std::optional<QList<qint64>> &visibleIds = std::nullopt);
    AppOrderCard *card(qint64 orderId) const { return m_cards.value(orderId); }
    // The clock of the cards' time chips; none: the system clock.
    void setNow(std::function<QDateTime()> now);
    // Brings the time chips of the visible cards up to the clock, without building a card again;
    // the moment the first of them will change next, none when none will.
    std::optional<QDateTime> refreshTimes();
    QList<AppOrderCard *> visibleCards() const;
    int columns() const { return m_columns; }
    void place();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int layoutCards(int width, bool apply) const;

    QString m_mode;
    QString m_keyPrefix;
    ActionsFor m_actionsFor;
    ColumnsFor m_columnsFor;
    std::function<QDateTime()> m_now;
    QMargins m_margins{0, 0, 0, 0};
    QHash<qint64, AppOrderCard *> m_cards;
    QList<qint64> m_visible;
    mutable int m_columns = 1;
    bool m_placing = false;
};
