#pragma once

#include <QWidget>

#include <functional>

class AppOrdersSegmentButton;
class QVariantAnimation;

// The two segments of the online-orders tab side by side in a light grey rounded frame:
// "Awaiting" with the pending count and "In progress" with the active count. A tap asks for the
// segment; the white ground of the selection slides over in 180 ms.
class AppOrdersStatsRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMs = 180;

    AppOrdersStatsRow(std::function<void(int segment)> onSegment, QWidget *parent = nullptr);

    void setCounts(qint64 pending, qint64 active);
    void setSegment(int segment);
    int segment() const { return m_segment; }
    // Where the white ground of the selection stands: 0 on the first segment, 1 on the second.
    double selectionPosition() const { return m_position; }
    AppOrdersSegmentButton *button(int segment) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void placeSegments();
    QRectF segmentRect(double position) const;

    std::function<void(int)> m_onSegment;
    AppOrdersSegmentButton *m_pending;
    AppOrdersSegmentButton *m_active;
    QVariantAnimation *m_slide;
    int m_segment = 0;
    double m_position = 0.0;
};

// One segment: icon, one-line label cut with an ellipsis, and a count badge when above 0.
class AppOrdersSegmentButton : public QWidget
{
    Q_OBJECT

public:
    AppOrdersSegmentButton(QString filledGlyph, QString outlinedGlyph, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setCount(qint64 count);
    void setSelected(bool selected);
    const QString &text() const { return m_text; }
    qint64 count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    // Where the badge is drawn; empty without one.
    QRect badgeRect() const;

    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_filled;
    QString m_outlined;
    QString m_text;
    qint64 m_count = 0;
    bool m_selected = false;
    bool m_pressed = false;
};
