#pragma once

#include "widgets/pos_laid_text.h"

#include <QLabel>

// A QLabel that lays its plain text out once: QLabel shapes the text again on every paint, which
// is most of what a page switch costs in a form of many labels. This one keeps the laid-out lines
// until the text, font, size, alignment or word wrap change and draws the same pixels. What it does
// not reproduce exactly (rich text, a selectable or focusable label, a buddy's shortcut, a
// disabled label, an indent, tabs, a word-wrapped right-to-left paragraph, whose lines end in
// spaces that QLabel's painting treats its own way, a palette changed once the style sheet has
// polished the label, which QLabel's painting overrules with the style sheet's colour) is painted
// by QLabel itself.
class PosShapedLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsItself() const;

    PosLaidText m_text;
    bool m_paletteAfterPolish = false;
};
