#pragma once

#include <QCoroTask>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QWidget;

// Size and place of the normal mode's window at start, for a given work area.
struct PosDesktopWindowGeometry
{
    QSizeF size;
    QPointF topLeft;
    QSizeF minimumSize;
};

// Pure: the window fills most of the work area within 800 x 560 … 1120 x 820, centred. A work area
// smaller than the minimum (or unreadable) gives 1024 x 680.
PosDesktopWindowGeometry posDesktopWindowGeometry(const QRectF &workArea);

// The primary screen's work area without the taskbar; its full size when that is unknown.
QRectF posPrimaryWorkArea();

// Leaves full-screen, maximised or minimised state, applies the geometry and title, shows the window
// and gives it focus.
void applyPosDesktopWindowGeometry(QWidget *window, const PosDesktopWindowGeometry &geometry, const QString &title);

// Sizes, centres, titles and shows the desktop window. The work area is read through the given
// function (the primary screen's by default).
QCoro::Task<void> configurePosDesktopWindow(QWidget *window, QString title,
                                            std::function<QRectF()> workArea = posPrimaryWorkArea);
