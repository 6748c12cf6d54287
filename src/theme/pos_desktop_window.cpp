#include "theme/pos_desktop_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSizeF kMinimum(800, 560);
constexpr QSizeF kFallback(1024, 680);

} // namespace

PosDesktopWindowGeometry posDesktopWindowGeometry(const QRectF &workArea)
{
    const double w = workArea.width();
    const double h = workArea.height();
    QSizeF size = kFallback;
    // clamp(x, 800, W) is undefined when the work area is below the minimum; those screens, and
    // unreadable sizes (NaN fails both tests), take the fallback.
    if (w >= kMinimum.width() && h >= kMinimum.height()) {
        size = QSizeF(std::min(std::max(std::min(0.94 * w, 1120.0), kMinimum.width()), w),
                      std::min(std::max(std::min(0.9 * h, 820.0), kMinimum.height()), h));
    }
    // An area without a size cannot be centred on; the window then opens at the origin.
    const bool placed = std::isfinite(workArea.left()) && std::isfinite(workArea.top()) && std::isfinite(w)
                        && std::isfinite(h) && w > 0 && h > 0;
    const QPointF topLeft = placed ? QPointF(workArea.left() + (w - size.width()) / 2,
                                             workArea.top() + (h - size.height()) / 2)
                                   : QPointF(0, 0);
    return {size, topLeft, kMinimum};
}

QRectF posPrimaryWorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    return available.isEmpty() ? QRectF(screen->geometry()) : QRectF(available);
}

void applyPosDesktopWindowGeometry(QWidget *window, const PosDesktopWindowGeometry &geometry, const QString &title)
{
    window->setWindowState(Qt::WindowNoState);
    window->setMinimumSize(geometry.minimumSize.toSize());
    window->resize(geometry.size.toSize());
    window->move(geometry.topLeft.toPoint());
    window->setWindowTitle(title);
    window->show();
    window->raise();
    window->activateWindow();
}

QCoro::Task<void> configurePosDesktopWindow(QWidget *window, QString title, std::function<QRectF()> workArea)
{
    QRectF area;
    try {
        area = workArea ? workArea() : QRectF();
    } catch (...) {
        // An unreadable work area takes the fallback size.
        area = QRectF();
    }
    applyPosDesktopWindowGeometry(window, posDesktopWindowGeometry(area), title);
    co_return;
}
