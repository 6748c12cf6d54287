/*
 * Maps a window's size to a size class and pushes that class's scale out when the class differs
 * from the last one. The constructor and the resize filter both go through updateForSize, and the
 * scale is shared by the whole process, so the latest change from any scaler wins.
 */
#include "theme/pos_text_scaler.h"

#include "theme/pos_theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
double g_current = 1.0;
} // namespace

PosTextScaler::PosTextScaler(QWidget *window, Apply apply)
    : QObject(window)
    , m_window(window)
    , m_apply(std::move(apply))
{
    if (!m_apply) {
        m_apply = [](double scale) {
            if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
                buildPosTheme(scale).applyTo(*app);
        };
    }
    if (window) {
        window->installEventFilter(this);
        updateForSize(window->size());
    }
}

double PosTextScaler::current()
{
    return g_current;
}

void PosTextScaler::updateForSize(const QSizeF &size)
{
    const PosLayout layout(size.width(), size.height());
    // The optional starts empty and equals no class, so the first call goes through.
    if (m_sizeClass == layout.sizeClass())
        return;
    m_sizeClass = layout.sizeClass();
    const double scale = layout.uiScale();
    // Stored before the apply function and the signal, so code run by either reads the new scale
    // from current().
    g_current = scale;
    m_apply(scale);
    emit textScaleChanged(scale);
}

bool PosTextScaler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        updateForSize(m_window->size());
    return false;
}

#include "moc_pos_text_scaler.cpp"
