#pragma once

#include "widgets/pos_item_list_layouts.h"

// Two items on one line, the first at the leading edge and the second at the trailing edge, each
// at its size hint and centred on the line. When the line is too narrow for both side by side, the
// second goes under the first, still at the trailing edge: neither is ever cut.
class PosSpreadRowLayout : public PosItemListLayout
{
public:
    explicit PosSpreadRowLayout(QWidget *parent = nullptr, int spacing = 8);

    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_spacing;
};
