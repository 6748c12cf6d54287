#pragma once

#include <QWidget>

class QLabel;

// The empty panel of an online-order list: an icon in a tinted circle and a grey text, by segment
// (0 pending, 2 history, any other active). In the list form it sits below a gap of 12 % of the
// window's height; otherwise it is centred.
class AppOrdersEmpty : public QWidget
{
    Q_OBJECT

public:
    AppOrdersEmpty(int segment, bool listForm, QWidget *parent = nullptr);

    int segment() const { return m_segment; }
    QLabel *textLabel() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeGap();

    int m_segment;
    bool m_listForm;
    QWidget *m_gap = nullptr;
    QLabel *m_text;
};
