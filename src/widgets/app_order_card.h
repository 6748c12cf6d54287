#pragma once

#include "domain/entities/pos_order_summary_entity.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

// One online order as a card: number, status, table, service, item count, time, amount, phone and
// address; in the modes "pending" and "active" its footer actions; a toggle that shows its notes
// and first ten lines. It reads the order through the order mapper on every drawing and keeps only
// its expanded flag.
class AppOrderCard : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> onAccept;
        std::function<void()> onReject;
        // Takes the floor-table id; none: no open-table button.
        std::function<void(qint64)> onOpenTable;
    };

    AppOrderCard(const PosOrderSummaryEntity &order, const QString &mode, Actions actions = {},
                 QWidget *parent = nullptr);

    // Draws the card again for the order (the same order, newer data); the expanded flag stays.
    void setOrder(const PosOrderSummaryEntity &order);
    const PosOrderSummaryEntity &order() const { return m_order; }
    const QString &mode() const { return m_mode; }
    bool isExpanded() const { return m_expanded; }
    // At once, without animation.
    void setExpanded(bool expanded);
    // As a tap on the toggle: the details panel grows or shrinks and the frame changes, animated.
    void toggleExpanded();
    // Times the card was rebuilt for a changed order (tests, bench).
    int rebuildsForChanges() const { return m_rebuilds; }
    static constexpr int animationMs = 200;
    // The clock of the time chip.
    void setNow(std::function<QDateTime()> now);
    // Brings the time chip's text up to the clock without building the card again; true when it
    // changed.
    bool refreshTime();
    // When the time chip will next read differently; none when it never will.
    std::optional<QDateTime> timeChangesAt() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    PosOrderSummaryEntity m_order;
    QString m_mode;
    Actions m_actions;
    bool m_expanded = false;
    std::function<QDateTime()> m_now;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_details;
    QPointer<QWidget> m_timeChip;
    QVariantAnimation *m_frameAnimation;
    QVariantAnimation *m_detailsAnimation;
    double m_frame = 0.0;
    bool m_collapsing = false;
    int m_rebuilds = 0;
    QVBoxLayout *m_column;
};
