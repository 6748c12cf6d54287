#include "widgets/pos_close_guard.h"

#include <QCloseEvent>
#include <QWidget>

PosCloseGuard::PosCloseGuard(QWidget *window, std::function<void()> onCloseRequested)
    : QObject(window)
    , m_window(window)
    , m_onCloseRequested(std::move(onCloseRequested))
{
    setObjectName(QStringLiteral("closeGuard"));
    window->installEventFilter(this);
}

void PosCloseGuard::install(QWidget *window, std::function<void()> onCloseRequested)
{
    if (!window)
        return;
    remove(window);
    new PosCloseGuard(window, std::move(onCloseRequested));
}

void PosCloseGuard::remove(QWidget *window)
{
    if (!window)
        return;
    const auto guards = window->findChildren<PosCloseGuard *>(QStringLiteral("closeGuard"), Qt::FindDirectChildrenOnly);
    for (PosCloseGuard *guard : guards) {
        window->removeEventFilter(guard);
        delete guard;
    }
}

bool PosCloseGuard::isInstalled(const QWidget *window)
{
    return window && window->findChild<PosCloseGuard *>(QStringLiteral("closeGuard"), Qt::FindDirectChildrenOnly);
}

bool PosCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        event->ignore();
        if (m_onCloseRequested)
            m_onCloseRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
