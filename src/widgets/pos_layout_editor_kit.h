#pragma once

#include "widgets/pos_item_list_layouts.h"

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <functional>

class PosElidedLabel;
class PosStyledButton;
class QLabel;
class QPainter;

// The controls of the paper-layout editors (the customer receipt and the general report): choice
// chips, sliders in whole steps, two-way segments, switch tiles and radio tiles, and the layouts
// that arrange them by the available width. Each control shows the value it is given and reports
// a change through its callback; giving it a value never calls back.

// A horizontal slider in whole steps, tall enough to drag with a finger; while it is dragged a
// bubble above the thumb shows the value.
class PosStepSlider : public QSlider
{
    Q_OBJECT

public:
    PosStepSlider(int minimum, int maximum, std::function<void(double)> onChanged, QWidget *parent = nullptr);

    // Shows the value rounded to a whole step, without calling back.
    void showValue(double value);

    // The step under a point of the widget: a tap sets the value where it lands.
    int valueAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(double)> m_onChanged;
};

// A chip of a one-of-many choice: white on the accent when selected, dark on light grey otherwise.
// A tap reports its choice even when it is already selected.
class PosChoiceChip : public QWidget
{
    Q_OBJECT

public:
    PosChoiceChip(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    PosStyledButton *button() const { return m_button; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setLabel(const QString &label);

private:
    PosStyledButton *m_button;
    bool m_selected = false;
};

// Two or more segments of which exactly one is chosen, filling the width; no check mark.
class PosSegmentChoice : public QWidget
{
    Q_OBJECT

public:
    // Values and their labels, in order.
    PosSegmentChoice(const QList<std::pair<QString, QString>> &options, std::function<void(QString)> onChosen,
                     QWidget *parent = nullptr);

    void showValue(const QString &value);
    QString value() const { return m_value; }
    PosStyledButton *segment(const QString &value) const;

private:
    QList<std::pair<QString, PosStyledButton *>> m_segments;
    QString m_value;
};

// A show-flag: its label (two lines at most) above a switch, the border in the accent while on. A
// tap anywhere on the tile asks for the opposite value.
class PosFlagTile : public QAbstractButton
{
    Q_OBJECT

public:
    PosFlagTile(const QString &label, std::function<void(bool)> onToggle, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void showOn(bool on);
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect switchRect() const;

    PosElidedLabel *m_label;
    bool m_on = false;
};

// One option of a radio choice drawn as a tile: a radio mark and its label; the chosen tile has a
// filled mark and a stronger border.
class PosRadioTile : public QAbstractButton
{
    Q_OBJECT

public:
    PosRadioTile(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isChosen() const { return m_chosen; }
    void showChosen(bool chosen);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    bool m_chosen = false;
};

// A labelled slider: the label (with an optional hint under it) and the value text at the end of
// the row, then the slider; or, in the row style, the label above the slider with the value after
// it, at the end of a box 32 wide.
class PosLabelledSlider : public QWidget
{
    Q_OBJECT

public:
    PosLabelledSlider(const QString &label, const QString &hint, int minimum, int maximum, const QString &unit,
                      std::function<void(double)> onChanged, QWidget *parent = nullptr);
    enum class Style { valueInHeading, valueAfterSlider };
    PosLabelledSlider(Style style, const QString &label, int minimum, int maximum, std::function<void(double)> onChanged,
                      QWidget *parent = nullptr);

    void showValue(double value);
    PosStepSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_value; }

private:
    PosStepSlider *m_slider;
    QLabel *m_value;
    QString m_unit;
};

// A paper card row: 58 mm, 80 mm and A4 chips.
class PosPaperChips : public QWidget
{
    Q_OBJECT

public:
    explicit PosPaperChips(std::function<void(int)> onPaper, QWidget *parent = nullptr);

    void showPaper(int paperMm);
    PosChoiceChip *chip(int paperMm) const;

private:
    QList<std::pair<int, PosChoiceChip *>> m_chips;
};

// The kit's switch: a rounded track, accent red when on, and its white knob, at the trailing end
// of the direction when on.
void posPaintSwitch(QPainter &painter, const QRectF &track, bool on, Qt::LayoutDirection direction,
                    const QColor &offColor);

// The whole number a step control shows for a value ("13" for 12.6).
QString posLayoutWhole(double value);

// The four margins in the order the editors show them: the field and its text key.
const QList<std::pair<QString, QString>> &posLayoutMarginSides();

// Reads or sets the margin named by a field ("marginTop" …) of anything with the four margin
// members (a layout's values, its changes, the report layout).
template<typename T>
double posLayoutMargin(const T &layout, const QString &field)
{
    if (field == QLatin1String("marginTop"))
        return layout.marginTop;
    if (field == QLatin1String("marginBottom"))
        return layout.marginBottom;
    if (field == QLatin1String("marginLeft"))
        return layout.marginLeft;
    return layout.marginRight;
}

template<typename T>
void posLayoutSetMargin(T &layout, const QString &field, double value)
{
    if (field == QLatin1String("marginTop"))
        layout.marginTop = value;
    else if (field == QLatin1String("marginBottom"))
        layout.marginBottom = value;
    else if (field == QLatin1String("marginLeft"))
        layout.marginLeft = value;
    else
        layout.marginRight = value;
}
