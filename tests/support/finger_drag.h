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

// Presses at `from` (in `widget`'s coordinates), moves to `to` in even steps and lifts; then waits
// until any scrolling it started has come to rest.
inline void drag(QWidget *widget, QPoint from, QPoint to, int steps = 12)
{
    QPointer<QWidget> alive = widget;
    QWidget *window = widget->window();
    const auto at = [&](QPoint p) { return widget->mapTo(window, p); };
    QTest::touchEvent(window, touchScreen()).press(0, at(from), window);
    for (int i = 1; i <= steps && alive; ++i)
        QTest::touchEvent(window, touchScreen()).move(0, at(from + (to - from) * i / steps), window);
    QTest::touchEvent(window, touchScreen()).release(0, at(to), window);
    // A flick glides on after the finger is lifted.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (QWidget *w = alive; w; w = w->parentWidget())
            if (QScroller::hasScroller(w) && QScroller::scroller(w)->state() != QScroller::Inactive)
                return false;
        return true;
    }(), 5000);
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
