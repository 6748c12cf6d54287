#include "widgets/pos_window_watch.h"

#include <QEvent>
#include <QWidget>

PosWindowWatch::PosWindowWatch(QWidget *widget, Changed changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
    widget->installEventFilter(this);
}

PosLayout PosWindowWatch::layout() const
{
    // Not yet placed in a window: its own default size says nothing about the screen.
    if (m_widget->isWindow() && !m_widget->isVisible())
        return PosLayout::fromConstraints(PosLayout::unbounded, PosLayout::unbounded);
    return PosLayout::of(m_widget);
}

void PosWindowWatch::attach()
{
    QWidget *window = m_widget->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_widget)
        window->installEventFilter(this);
}

void PosWindowWatch::notify()
{
    if (m_changed)
        m_changed(layout());
}

bool PosWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Also on joining a window that is not shown yet: the window sets its minimum size from its
    // layout when it is shown, before the widgets inside it see their own show events.
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        attach();
        notify();
    }
    if (watched == m_window && event->type() == QEvent::Resize)
        notify();
    return QObject::eventFilter(watched, event);
}

#include "moc_pos_window_watch.cpp"
