#pragma once

#include "theme/pos_color_role.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate progress ring. It animates only while it is visible, so a ring on a hidden
// page or behind a closed panel costs nothing.
class PosProgressRing : public QWidget
{
    Q_OBJECT

public:
    explicit PosProgressRing(double diameter = 24, const QColor &color = posRoleColor(PosColorRole::accent),
                             double strokeWidth = 2.5, QWidget *parent = nullptr);
    PosProgressRing(double diameter, PosColorRole color, double strokeWidth, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_diameter;
    QColor m_color;
    double m_stroke;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
