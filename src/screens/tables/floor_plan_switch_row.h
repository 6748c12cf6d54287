#pragma once

#include <QAbstractButton>
#include <QString>

class QLabel;

// An on/off row of the sidebar: its caption at the leading side, a painted switch at the trailing
// one; a tap anywhere on the row asks for the opposite value and changes nothing itself.
class FloorPlanSwitchRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FloorPlanSwitchRow(QWidget *parent = nullptr);

    void showOn(bool on);
    bool isOn() const { return m_on; }
    void setCaption(const QString &caption);
    QLabel *captionLabel() const { return m_caption; }
    // Where the switch is drawn, in the row's coordinates.
    QRect switchRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_caption;
    bool m_on = false;
};
