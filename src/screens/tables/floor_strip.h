#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QStringList>
#include <QWidget>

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

    QStringList tabTexts() const { return m_names; }
    int current() const { return m_current; }
    // Each tab's rectangle in widget coordinates, in list order.
    QList<QRect> tabRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The tab at the index was tapped (not dragged).
    void floorTapped(int index);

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
    QPoint m_pressPos;
    double m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
