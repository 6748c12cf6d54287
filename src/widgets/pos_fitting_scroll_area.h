#pragma once

#include <QScrollArea>

// A vertical scroll area as tall as its content, so that a dialog shrinks to a short body and
// grows to a long one up to what the window allows, and only then scrolls (a plain QScrollArea
// asks for a fixed few lines of height whatever it holds).
class PosFittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 48}; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool viewportEvent(QEvent *event) override;
};
