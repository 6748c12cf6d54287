#include "widgets/pos_fitting_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

QSize PosFittingScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    return content ? content->sizeHint() : QScrollArea::sizeHint();
}

bool PosFittingScrollArea::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

// Tall enough for the content at the width it keeps beside a scroll bar: a bar shown once (while
// the dialog was still being sized) stays as long as the content does not fit that narrower width,
// and a body that wraps there (chips on two lines) would scroll. The scroll area also shows its bar
// once the viewport is below the content's minimum height: both are asked for.
int PosFittingScrollArea::heightForWidth(int width) const
{
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return std::max(widget()->heightForWidth(std::max(1, width - bar)), widget()->minimumSizeHint().height());
}

// The content grew or shrank (a helper line appeared): the dialog is sized again, not scrolled.
bool PosFittingScrollArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}
