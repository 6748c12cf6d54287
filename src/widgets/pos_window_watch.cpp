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
        m_changed(PosLayout::of(m_widget));
}

bool PosWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        attach();
        if (m_widget->isVisible() || event->type() == QEvent::Show)
            notify();
    }
    if (watched == m_window && event->type() == QEvent::Resize)
        notify();
    return QObject::eventFilter(watched, event);
}
