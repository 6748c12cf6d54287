#include "widgets/pos_finger_scroll.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>

namespace {

// The scroll area measures a sideways scroll from its start, which is the right edge of a
// right-to-left page, while the drag is measured in screen coordinates from the left: the drag
// is mirrored here for such an area, so the content follows the finger.
class FingerScrollMirror : public QObject
{
public:
    FingerScrollMirror(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        QScrollBar *h = m_area->horizontalScrollBar();
        if (!m_area->isRightToLeft() || h->maximum() <= 0)
            return false;
        QScrollBar *v = m_area->verticalScrollBar();
        if (event->type() == QEvent::ScrollPrepare) {
            auto *prepare = static_cast<QScrollPrepareEvent *>(event);
            prepare->setViewportSize(QSizeF(m_area->viewport()->size()));
            prepare->setContentPosRange(QRectF(0, 0, h->maximum(), v->maximum()));
            prepare->setContentPos(QPointF(h->maximum() - h->value(), v->value()));
            prepare->accept();
            return true;
        }
        if (event->type() == QEvent::Scroll) {
            const QPointF at = static_cast<QScrollEvent *>(event)->contentPos();
            h->setValue(h->maximum() - qRound(at.x()));
            v->setValue(qRound(at.y()));
            return true;
        }
        return false;
    }

private:
    QAbstractScrollArea *m_area;
};

} // namespace

void posEnableFingerScroll(QAbstractScrollArea *area)
{
    QWidget *viewport = area->viewport();
    if (QScroller::hasScroller(viewport))
        return;
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // Widgets do not stretch past their ends: the content stops at the edge.
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    // Grids and lists follow the finger pixel by pixel, not row by row.
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    viewport->installEventFilter(new FingerScrollMirror(area));
}
