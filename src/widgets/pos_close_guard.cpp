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
    // Installed from show events too, while Qt walks the window's children: the guard already
    // there takes the new handler rather than being deleted under that walk.
    if (auto *guard = window->findChild<PosCloseGuard *>(QStringLiteral("closeGuard"), Qt::FindDirectChildrenOnly)) {
        guard->m_onCloseRequested = std::move(onCloseRequested);
        return;
    }
    new PosCloseGuard(window, std::move(onCloseRequested));
}

void PosCloseGuard::remove(QWidget *window)
{
    if (!window)
        return;
    const auto guards = window->findChildren<PosCloseGuard *>(QStringLiteral("closeGuard"), Qt::FindDirectChildrenOnly);
    for (PosCloseGuard *guard : guards) {
        // Off at once, freed later: the caller may be inside a walk over the window's children.
        window->removeEventFilter(guard);
        guard->setObjectName(QString());
        guard->m_onCloseRequested = {};
        guard->deleteLater();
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

#include "moc_pos_close_guard.cpp"
