#pragma once

#include <QApplication>
#include <QPointer>
#include <QPointingDevice>
#include <QScroller>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <QWidget>

// A finger on a touch screen, as the platform delivers it: touch points pressed, moved and lifted
// on the window, which Qt turns into the events the widgets see.
namespace PosFinger {

inline QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// Counts the scroll steps a scroller applies to its target.
class ScrollSteps : public QObject
{
public:
    int seen = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Scroll)
            ++seen;
        return false;
    }
};

// The scroller that follows a drag on `widget`: on it or on one of its parents.
inline QWidget *scrollerTarget(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (QScroller::hasScroller(w))
            return w;
    return nullptr;
}

// Presses at `from` (in `widget`'s coordinates), moves to `to` in even steps and lifts; then waits
// until any scrolling it started has come to rest. A scroller applies a drag at its own frame rate:
// once it drags, each step waits until the scroller has taken it, as a real finger's pace allows.
inline void drag(QWidget *widget, QPoint from, QPoint to, int steps = 12)
{
    QPointer<QWidget> alive = widget;
    QWidget *window = widget->window();
    QPointer<QWidget> target = scrollerTarget(widget);
    ScrollSteps counter;
    if (target)
        target->installEventFilter(&counter);
    const auto at = [&](QPoint p) { return widget->mapTo(window, p); };
    QTest::touchEvent(window, touchScreen()).press(0, at(from), window);
    for (int i = 1; i <= steps && alive; ++i) {
        const int before = counter.seen;
        QTest::touchEvent(window, touchScreen()).move(0, at(from + (to - from) * i / steps), window);
        if (target && QScroller::scroller(target)->state() == QScroller::Dragging)
            (void)QTest::qWaitFor([&] { return counter.seen > before; }, 500);
    }
    QTest::touchEvent(window, touchScreen()).release(0, at(to), window);
    // A flick glides on after the finger is lifted.
    QTRY_VERIFY_WITH_TIMEOUT(!target || QScroller::scroller(target)->state() == QScroller::Inactive, 5000);
    if (target)
        target->removeEventFilter(&counter);
}

// A tap with a finger at `at` (in `widget`'s coordinates).
inline void tap(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    const QPoint p = widget->mapTo(window, at);
    QTest::touchEvent(window, touchScreen()).press(0, p, window);
    QTest::touchEvent(window, touchScreen()).release(0, p, window);
}

// One notch of a mouse wheel (120 up, -120 down) over the point of `widget`, delivered as the
// application delivers the platform's: to the widget under the pointer, then on to its parents
// while they ignore it (a test cannot post a wheel as the platform's own, so the walk is done here).
inline void wheel(QWidget *widget, QPoint at, int angle)
{
    QWidget *window = widget->window();
    const QPoint inWindow = widget->mapTo(window, at);
    QWidget *under = window->childAt(inWindow);
    for (QWidget *w = under ? under : window; w; w = w->parentWidget()) {
        QWheelEvent event(QPointF(w->mapFrom(window, inWindow)), QPointF(window->mapToGlobal(inWindow)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(w, &event) && event.isAccepted())
            break;
        if (w->isWindow())
            break;
    }
}

} // namespace PosFinger
