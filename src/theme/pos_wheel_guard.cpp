#include "theme/pos_wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace {

bool wheelGuarded(const QObject *object)
{
    if (!object->isWidgetType() || qobject_cast<const QScrollBar *>(object))
        return false;
    return qobject_cast<const QAbstractSlider *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
           || qobject_cast<const QComboBox *>(object);
}

} // namespace

void PosWheelGuard::install(QApplication &app)
{
    static PosWheelGuard *installed = nullptr;
    if (installed)
        return;
    installed = new PosWheelGuard(&app);
    app.installEventFilter(installed);
}

bool PosWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && wheelGuarded(watched)) {
        // A wheel would otherwise give the focus on its way in, and the value would change.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && wheelGuarded(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
        // Ignored and filtered: the application hands the wheel on to the parent that scrolls.
        event->ignore();
        return true;
    }
    return false;
}
