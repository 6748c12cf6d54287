#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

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
