#pragma once

#include "domain/entities/pos_order_summary_entity.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppOrderCard;
class AppOrderCardGrid;
class AppOrdersEmpty;
class PosIconView;
class PosPollTimer;
class PosProgressRing;
class QLabel;
class QScrollArea;
class QStackedLayout;

// The orders of one segment of the online-orders tab: with none, the segment's empty panel; else
// a scrollable page with the segment's hint bar and the cards, with pull-to-refresh (a downward
// drag from the top past a threshold shows the red ring and runs the refresh once).
class AppOrdersList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pullThreshold = 80;

    struct Actions
    {
        std::function<void(const PosOrderSummaryEntity &order)> onAccept;
        std::function<void(const PosOrderSummaryEntity &order)> onReject;
        // Takes the floor-table id; none: the cards offer no open-table button.
        std::function<void(const PosOrderSummaryEntity &order, qint64 tableId)> onOpenTable;
        std::function<QCoro::Task<void>()> onRefresh;
    };

    // The clock of the cards' time chips, and the one timer that brings them up to it as time
    // passes; empty: the system clock and a real timer.
    struct Timekeeping
    {
        std::function<QDateTime()> now;
        std::function<std::unique_ptr<PosPollTimer>()> makeTimer;
    };

    explicit AppOrdersList(Actions actions, QWidget *parent = nullptr, Timekeeping time = {});
    ~AppOrdersList() override;

    // The orders, the segment (0 pending, 1 active) and the mode handed to the cards.
    void setOrders(const QList<PosOrderSummaryEntity> &orders, int segment, const QString &mode);

    int segment() const { return m_segment; }
    AppOrderCardGrid *grid() const { return m_grid; }
    AppOrderCard *card(qint64 orderId) const;
    AppOrdersEmpty *emptyPanel() const { return m_empty; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *hintText() const { return m_hintText; }
    QLabel *hintCount() const { return m_hintCount; }
    bool isRefreshing() const { return m_refreshing; }
    // The ring shown while pulling and refreshing.
    PosProgressRing *pullRing() const { return m_ring; }
    int refreshesStarted() const { return m_refreshes; }

signals:
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void placeRing();
    void pullTo(int distance);
    void endPull();
    void runRefresh();
    // The visible cards' time chips brought up to now; the timer set for the next change.
    void keepTimes();

    Actions m_actions;
    int m_segment = -1;
    QList<PosOrderSummaryEntity> m_orders;
    QStackedLayout *m_stack;
    QScrollArea *m_emptyScroll;
    AppOrdersEmpty *m_empty = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_hint;
    PosIconView *m_hintIcon;
    QLabel *m_hintText;
    QLabel *m_hintCount;
    AppOrderCardGrid *m_grid;
    QWidget *m_ringHolder;
    PosProgressRing *m_ring;
    std::optional<QPoint> m_pullStart;
    int m_pull = 0;
    bool m_refreshing = false;
    int m_refreshes = 0;
    std::function<QDateTime()> m_now;
    std::unique_ptr<PosPollTimer> m_timeTimer;
};
