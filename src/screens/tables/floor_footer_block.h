#pragma once

#include <QStringList>
#include <QWidget>

class FloorStrip;
class QLabel;

// Under the tables overview's header: the floor tabs, then the tap hint, or while editing an edit
// icon and the editor's hint in the accent colour. Draws what showState() gives; a tapped tab goes
// out as floorSelected().
class FloorFooterBlock : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        // The floors' names in list order, and the current one.
        QStringList floorNames;
        int current = 0;
        bool editing = false;
    };

    explicit FloorFooterBlock(QWidget *parent = nullptr);

    void showState(const State &state);
    void setScale(double scale);
    void retranslate();

    FloorStrip *strip() const { return m_strip; }
    QLabel *editHint() const { return m_editHint; }

signals:
    void floorSelected(int index);

private:
    FloorStrip *m_strip;
    QLabel *m_tapHint;
    QWidget *m_editBar;
    QLabel *m_editHint;
};
