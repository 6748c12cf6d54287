#pragma once

#include "widgets/pos_item_list_layouts.h"

// Lays its items out in lines that wrap, like chips: each line starts at the leading edge of the
// layout direction (the right in right-to-left pages), or is centred, and items keep their size
// hints.
class PosFlowLayout : public PosItemListLayout
{
public:
    explicit PosFlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }
    // Each line centred in the width instead of starting at the leading edge.
    void setCentred(bool centred);
    bool isCentred() const { return m_centred; }

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_hSpacing;
    int m_vSpacing;
    bool m_centred = false;
};
