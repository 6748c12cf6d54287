#pragma once

#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_scroll_strip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

// What a finger can reach. Every control a person taps (buttons, fields, sliders, spin and combo
// boxes) either lies inside the window or is brought there by the scroll areas that hold it, and a
// tap at its centre then lands on it, not on something drawn over it or beside a clipping edge.
namespace PosReach {

inline bool takesTaps(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w);
}

// A part of another control (a spin box's own field, a field's clear button) is reached with it.
inline bool partOfControl(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (takesTaps(p))
            return true;
    return false;
}

inline QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            name = button->text().isEmpty() ? button->toolTip() : button->text();
    if (name.isEmpty())
        name = w->accessibleName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

inline QString boxText(const QRect &box)
{
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// The scroll areas whose viewport holds `w`, innermost first.
inline QList<QScrollArea *> holders(const QWidget *w)
{
    QList<QScrollArea *> out;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->viewport()->isAncestorOf(w))
            out << area;
    return out;
}

// Scrolls the area until `target` (inside its content) lies wholly in its viewport, or is centred
// when larger. QScrollArea::ensureWidgetVisible is not used: it aims at a field's caret instead
// of the field, and measures sideways from the left on a right-to-left page too.
inline void scrollToShow(QScrollArea *area, const QWidget *target)
{
    const QWidget *content = area->widget();
    const QRect box(target->mapTo(content, QPoint()), target->size());
    const QSize room = area->viewport()->size();
    const auto wanted = [](int start, int length, int shownFrom, int shownLength) {
        if (length > shownLength)
            return start + length / 2 - shownLength / 2;
        if (start + length > shownFrom + shownLength)
            return start + length - shownLength;
        return start < shownFrom ? start : shownFrom;
    };
    QScrollBar *v = area->verticalScrollBar();
    v->setValue(wanted(box.top(), box.height(), v->value(), room.height()));
    // Sideways the bar counts from the start of the reading direction: the right edge, right to left.
    QScrollBar *h = area->horizontalScrollBar();
    const bool rtl = area->isRightToLeft();
    const int shownLeft = rtl ? h->maximum() - h->value() : h->value();
    const int left = wanted(box.left(), box.width(), shownLeft, room.width());
    h->setValue(rtl ? h->maximum() - left : left);
}

// Scrolls the areas that hold `w`, innermost first, until it is in sight.
inline void bringIntoView(QWidget *w)
{
    QWidget *target = w;
    for (QScrollArea *area : holders(w)) {
        if (area->widget() && area->widget()->isAncestorOf(target)) {
            // A strip shows the controls of its row whole or not at all: the one holding `w` is
            // brought into sight.
            QWidget *shown = target;
            if (qobject_cast<PosScrollStrip *>(area))
                while (shown->parentWidget() != area->widget())
                    shown = shown->parentWidget();
            scrollToShow(area, shown);
        }
        target = area;
    }
}

// Why a tap cannot reach `w` once it is scrolled into sight; empty when it can.
inline QString whyOutOfReach(QWidget *w)
{
    QWidget *window = w->window();
    bringIntoView(w);
    const QRect box(w->mapTo(window, QPoint()), w->size());
    QWidget *hit = window->childAt(box.center());
    if (!hit || (hit != w && !w->isAncestorOf(hit)))
        return QStringLiteral("%1 at %2: a tap at its centre lands on %3")
            .arg(describe(w), boxText(box), hit ? describe(hit) : QStringLiteral("nothing"));
    const auto fits = [](const QRect &frame, const QRect &b) {
        return frame.contains(b) || b.width() > frame.width() || b.height() > frame.height();
    };
    if (!fits(window->rect(), box))
        return QStringLiteral("%1 at %2 sticks out of the window").arg(describe(w), boxText(box));
    for (QScrollArea *area : holders(w)) {
        const QRect viewport(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
        if (!fits(viewport, box))
            return QStringLiteral("%1 at %2 is cut by its scroll area at %3").arg(describe(w), boxText(box), boxText(viewport));
    }
    return {};
}

// The controls under `root` (shown, of any state) that a finger cannot reach; the scroll areas are
// left scrolled to the last one checked.
inline QStringList unreachable(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!takesTaps(w) || !w->isVisible() || w->width() <= 0 || w->height() <= 0
            || w->testAttribute(Qt::WA_TransparentForMouseEvents) || partOfControl(w, root))
            continue;
        const QString why = whyOutOfReach(w);
        if (!why.isEmpty())
            out << why;
    }
    return out;
}

// Controls of a sideways strip under `root` that show only in part as it stands: each is either
// whole in sight or wholly hidden, beyond the strip's edge or behind the chevron there.
inline QStringList halfShown(QWidget *root)
{
    QStringList out;
    for (PosScrollStrip *strip : root->findChildren<PosScrollStrip *>()) {
        if (!strip->isVisible() || !strip->widget())
            continue;
        QRegion open(QRect(strip->viewport()->mapTo(strip, QPoint()), strip->viewport()->size()));
        for (const QWidget *sign : {static_cast<QWidget *>(strip->startSign()), static_cast<QWidget *>(strip->endSign())})
            if (sign->isVisible())
                open -= sign->geometry();
        for (QWidget *w : strip->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || w->width() <= 0)
                continue;
            const QRect box(w->mapTo(strip, QPoint()), w->size());
            const QRegion seen = open.intersected(box);
            if (!seen.isEmpty() && seen != QRegion(box))
                out << QStringLiteral("%1 at %2 shows %3 of %4 px beside the strip's edge")
                           .arg(describe(w), boxText(box))
                           .arg(seen.boundingRect().width())
                           .arg(box.width());
        }
    }
    return out;
}

// The items of a grid or list that cannot be scrolled into its viewport whole.
inline QStringList unreachableItems(QAbstractItemView *view)
{
    QStringList out;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        view->scrollTo(index);
        const QRect item = view->visualRect(index);
        if (!view->viewport()->rect().contains(item) && item.height() <= view->viewport()->height())
            out << QStringLiteral("%1 item %2 at %3 outside %4")
                       .arg(describe(view))
                       .arg(row)
                       .arg(boxText(item), boxText(view->viewport()->rect()));
    }
    return out;
}

// Scroll areas under `root` with more content than room that a finger drag cannot scroll. Text
// areas keep the drag for selecting text; the classes named in `ownDrag` pan under a finger by
// themselves.
inline QStringList withoutFingerScroll(QWidget *root, const QStringList &ownDrag = {})
{
    // The drag is taken from the event loop after the content's size changes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QStringList out;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisible() || qobject_cast<QPlainTextEdit *>(area) || qobject_cast<QTextEdit *>(area)
            || ownDrag.contains(QString::fromLatin1(area->metaObject()->className())))
            continue;
        const bool overflows = area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
        if (overflows && !posFingerScrollActive(area))
            out << describe(area);
    }
    return out;
}

} // namespace PosReach
