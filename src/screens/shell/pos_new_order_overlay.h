#pragma once

#include "domain/entities/pos_order_summary_entity.h"

#include <QWidget>

#include <functional>
#include <memory>

class PosPollTimer;
class QGraphicsOpacityEffect;
class PosElidedLabel;
class QToolButton;
class QVariantAnimation;

struct PosNewOrderOverlayOptions
{
    int slideMs = 420;
    int hideAfterMs = 14'000;
    // Null: a real one-shot timer.
    std::function<std::unique_ptr<PosPollTimer>()> makeTimer;
};

// The toast of a new online order: slides in from the right, names the order, its phone and
// amount, and how many orders wait when more than one. It hides itself after 14 seconds or when
// closed (sliding out, then the dismiss action); a tap on it runs the view action and then the
// dismiss action, and it leaves at once. Once it opens or leaves, further taps do nothing.
class PosNewOrderOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 300;

    using Options = PosNewOrderOverlayOptions;

    PosNewOrderOverlay(PosOrderSummaryEntity order, qint64 pendingCount, std::function<void()> onView,
                       std::function<void()> onDismiss, QWidget *parent = nullptr, Options options = {});
    ~PosNewOrderOverlay() override;

    // A newer alert order or count changes only the text; the hide timer runs on.
    void setOrder(PosOrderSummaryEntity order, qint64 pendingCount);
    // Slides out from where it stands, then dismisses; nothing when already out of sight or leaving.
    void hideToast();
    // Places the toast with its top end corner at the point (in the parent's coordinates).
    void placeAt(const QPoint &topEnd);

    QVariantAnimation *animation() const { return m_animation; }
    QToolButton *closeButton() const { return m_close; }
    PosElidedLabel *titleLabel() const { return m_title; }
    PosElidedLabel *detailLabel() const { return m_detail; }
    PosElidedLabel *countLabel() const { return m_count; }
    bool isLeaving() const { return m_leaving; }
    bool isOpened() const { return m_opened; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void open();
    void applyProgress(double progress);
    void retranslate();

    PosOrderSummaryEntity m_order;
    qint64 m_pendingCount;
    std::function<void()> m_onView;
    std::function<void()> m_onDismiss;
    std::unique_ptr<PosPollTimer> m_hideTimer;
    QVariantAnimation *m_animation;
    QGraphicsOpacityEffect *m_fade;
    PosElidedLabel *m_title;
    PosElidedLabel *m_detail;
    PosElidedLabel *m_count;
    QToolButton *m_close;
    QPoint m_topEnd;
    double m_progress = 0.0;
    bool m_pressed = false;
    bool m_leaving = false;
    bool m_opened = false;
};
