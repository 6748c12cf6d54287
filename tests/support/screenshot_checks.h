#pragma once

#include <QAbstractScrollArea>
#include <QDir>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the screenshot suites share: where the PNG files go, and the geometry check that nothing
// visible sticks out of the window.
namespace PosScreenshots {

// POS_SCREENSHOT_DIR, else "screenshots" in the working folder; made when missing.
inline QString directory()
{
    const QByteArray fromEnv = qgetenv("POS_SCREENSHOT_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir::current().filePath(QStringLiteral("screenshots"))
                                          : QString::fromLocal8Bit(fromEnv);
    QDir().mkpath(dir);
    return dir;
}

// Visible widgets that stick out of the window; what lies inside a scroll area's viewport may
// scroll out of sight and is left out.
inline QStringList outside(QWidget *window)
{
    QStringList out;
    const QRect frame = window->rect();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() == 0 || w->height() == 0)
            continue;
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
                scrolled = true;
        }
        if (scrolled)
            continue;
        const QRect box(w->mapTo(window, QPoint()), w->size());
        if (!frame.contains(box))
            out << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(box.x())
                       .arg(box.y())
                       .arg(box.width())
                       .arg(box.height());
    }
    return out;
}

} // namespace PosScreenshots
