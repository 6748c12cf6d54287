#pragma once

#include <QLayout>
#include <QList>

// Two items on one line, the first at the leading edge and the second at the trailing edge, each
// at its size hint and centred on the line. When the line is too narrow for both side by side, the
// second goes under the first, still at the trailing edge: neither is ever cut.
class PosSpreadRowLayout : public QLayout
{
public:
    explicit PosSpreadRowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~PosSpreadRowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};
