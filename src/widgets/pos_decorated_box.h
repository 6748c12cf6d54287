#pragma once

#include "theme/pos_metrics.h"

#include <QColor>
#include <QFrame>

// A box drawn from data: fill, corner radius and outline (a selected cart line, say).
struct PosBoxLook
{
    QColor fill = Qt::white;
    double radius = PosRadius::control;
    double borderWidth = 1;
    QColor borderColor;

    bool operator==(const PosBoxLook &) const = default;
};

class PosDecoratedBox : public QFrame
{
    Q_OBJECT

public:
    explicit PosDecoratedBox(const PosBoxLook &look, QWidget *parent = nullptr);

    const PosBoxLook &look() const { return m_look; }
    void setLook(const PosBoxLook &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosBoxLook m_look;
};
