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

// Two corrections to how the scroll area takes a drag. A press outside the area's visible part
// (which only a program can make) is not a drag: it goes to its widget at once. And the scroll area
// measures a sideways scroll from its start, which is the right edge of a right-to-left page, while
// the drag is measured in screen coordinates from the left: the drag is mirrored for such an area,
// so the content follows the finger.
class FingerScrollFilter : public QObject
{
public:
    FingerScrollFilter(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ScrollPrepare
            && !m_area->viewport()->rect().contains(static_cast<QScrollPrepareEvent *>(event)->startPos().toPoint())) {
            event->ignore();
            return true;
        }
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
    if (area->property("posFingerScroll").toBool())
        return;
    area->setProperty("posFingerScroll", true);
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
    viewport->installEventFilter(new FingerScrollFilter(area));
    // The drag is taken only while there is something to scroll: elsewhere a press reaches its
    // control at once, without the wait that tells a tap from a drag. Taken and given back from
    // the event loop, never inside a delivery: a tap's press is held by the gesture manager and
    // handed on at its release, and a gesture (un)registered while it does so breaks its books.
    const auto sync = [area] {
        QWidget *view = area->viewport();
        const bool scrolls = area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum()
                             || area->horizontalScrollBar()->maximum() > area->horizontalScrollBar()->minimum();
        const bool grabbed = posFingerScrollActive(area);
        if (scrolls && !grabbed) {
            QScroller::grabGesture(view, QScroller::LeftMouseButtonGesture);
            area->setProperty("posFingerScrollGrabbed", true);
        } else if (!scrolls && grabbed && QScroller::scroller(view)->state() == QScroller::Inactive) {
            // Also runs after a key whose text shortened the content: the queue in `follow`
            // keeps this out of that key's delivery too.
            QScroller::ungrabGesture(view);
            area->setProperty("posFingerScrollGrabbed", false);
        }
    };
    const auto follow = [area, sync] {
        if (area->property("posFingerScrollQueued").toBool())
            return;
        area->setProperty("posFingerScrollQueued", true);
        QMetaObject::invokeMethod(area, [area, sync] {
            area->setProperty("posFingerScrollQueued", false);
            sync();
        }, Qt::QueuedConnection);
    };
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, follow);
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, area, follow);
    QObject::connect(scroller, &QScroller::stateChanged, area, follow);
    sync();
}

bool posFingerScrollActive(const QAbstractScrollArea *area)
{
    return area->property("posFingerScrollGrabbed").toBool();
}
