#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdlib>

// What the screenshot suites share: where the PNG files go, the wait for the layouts to settle, and
// the geometry check that nothing visible sticks out of the window.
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

// Counts the layout requests delivered while it is installed on the application.
class LayoutRequestCounter : public QObject
{
public:
    int seen = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++seen;
        return false;
    }
};

// Delivers posted events until a pass brings no layout request. A changed size hint climbs one
// level of nested layouts per pass (a label's box, then the box's parent, ...), so a picture taken
// after a fixed number of passes may show a parent still laid out for the old hint.
inline void settle()
{
    LayoutRequestCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int pass = 0; pass < 64; ++pass) {
        counter.seen = 0;
        QCoreApplication::processEvents();
        if (counter.seen == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// The widget's box in the window's coordinates.
inline QRect boxIn(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint()), w->size());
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

// The corners of a card with rounded corners, painted at `card` in the image, that show the card's
// own fill (read beside its middle, clear of a centred label) instead of being rounded off: a frame
// painted cut short leaves its far corners square.
inline QList<QPoint> squareCorners(const QImage &image, const QRect &card)
{
    const QColor fill = image.pixelColor(card.left() + card.width() / 6, card.center().y());
    QList<QPoint> square;
    for (const QPoint &corner : {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()}) {
        const QColor c = image.pixelColor(corner);
        if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) <= 100)
            square << corner;
    }
    return square;
}

} // namespace PosScreenshots
