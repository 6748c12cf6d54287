#pragma once

#include "theme/pos_metrics.h"

#include <QPushButton>

class PosProgressRing;

// The confirm button of a form that sends one request: filled, at least 46 high; while busy it is
// disabled and a small white ring stands where its caption was.
class PosBusyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PosBusyButton(const QString &text, QWidget *parent = nullptr);

    void setCaption(const QString &text);
    QString caption() const { return m_caption; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    PosProgressRing *ring() const { return m_ring; }

    static constexpr int minimumTapHeight = PosTap::action;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRing();

    QString m_caption;
    bool m_busy = false;
    PosProgressRing *m_ring;
};
