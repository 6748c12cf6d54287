#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The statistics of the current floor under the tables overview's header: three pills (free,
// busy, total), each a dot, the number and a caption, and a legend of the two state colours below.
// Painted at the header scale about its top centre.
class FloorStatsBlock : public QWidget
{
    Q_OBJECT

public:
    explicit FloorStatsBlock(QWidget *parent = nullptr);

    void setCounts(int free, int busy, int total);
    void setScale(double scale);
    // Captions in the interface language: free, busy, total, legend free, legend busy.
    void setCaptions(const QStringList &captions);

    int freeCount() const { return m_free; }
    int busyCount() const { return m_busy; }
    int totalCount() const { return m_total; }
    // The texts drawn, in order (each pill's number and caption, then the legend).
    QStringList texts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRectF> pillRects(double *legendTop) const;

    int m_free = 0;
    int m_busy = 0;
    int m_total = 0;
    double m_scale = 1.0;
    QStringList m_captions;
};

// The floor tabs, one per floor in list order, always laid out left to right (also in
// right-to-left languages); the current one filled in the accent colour. Scrolls sideways by
// dragging or the wheel when the tabs do not fit. Painted at the header scale about its top
// centre; taps map back through it.
class FloorStrip : public QWidget
{
    Q_OBJECT

public:
    explicit FloorStrip(QWidget *parent = nullptr);

    // A floor without a name is shown as the interface language's word for a floor.
    void setFloors(const QStringList &names, int current);
    void setScale(double scale);
    void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

    QStringList tabTexts() const { return m_names; }
    int current() const { return m_current; }
    // Each tab's rectangle in widget coordinates, in list order.
    QList<QRect> tabRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Tabs in unscaled strip coordinates, before the scroll offset.
    QList<QRectF> layoutTabs(double *contentWidth) const;
    QPointF toStrip(const QPointF &widgetPoint) const;
    double originX(double contentWidth) const;
    void clampOffset();

    QStringList m_names;
    int m_current = 0;
    double m_scale = 1.0;
    double m_offset = 0;
    std::function<void(int)> m_onSelect;
    QPoint m_pressPos;
    double m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
