/*
 * Shows a widget as a panel centred over a barrier that covers its window, and keeps input from
 * the widgets underneath. A list shared by the overlays tells which one is on top of a window; an
 * application-wide event filter asks it about mouse, key, touch and shortcut events and drops
 * those aimed outside the top overlay. Opening enters the overlay in the list, places and shows it
 * and moves focus into the panel. Accepting and cancelling both end in finish(), which leaves the
 * list, hands focus back, emits closed and schedules the deletion.
 */
#include "widgets/pos_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

// List order is stacking order: the constructor appends and raises, so a window's newest overlay
// comes last. Overlays of different windows share the list, hence the window() comparisons by its
// readers.
QList<QPointer<PosOverlay>> &openOverlays()
{
    static QList<QPointer<PosOverlay>> list;
    return list;
}

PosOverlay *topOverlayOf(const QWidget *window)
{
    const auto &list = openOverlays();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        PosOverlay *overlay = *it;
        if (overlay && !overlay->isClosed() && overlay->window() == window)
            return overlay;
    }
    return nullptr;
}

bool overlayBlocksEventType(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Drops input meant for anything of a window below that window's top overlay, whoever sent it:
// the windowing system, a shortcut or a synthetic event.
class PosOverlayInputBlocker : public QObject
{
public:
    static void ensureInstalled()
    {
        // The static is initialised once, so repeated opens share one filter, which stays on the
        // application.
        static PosOverlayInputBlocker *blocker = [] {
            auto *b = new PosOverlayInputBlocker;
            qApp->installEventFilter(b);
            return b;
        }();
        Q_UNUSED(blocker);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!overlayBlocksEventType(event->type()) || openOverlays().isEmpty())
            return false;
        const QWidget *target = nullptr;
        // A shortcut is judged by its parent widget. Other objects, such as the QWindow that gets
        // native input first, pass; the event is judged once it reaches a widget.
        if (watched->isWidgetType())
            target = static_cast<const QWidget *>(watched);
        else if (auto *shortcut = qobject_cast<QShortcut *>(watched))
            target = qobject_cast<const QWidget *>(shortcut->parent());
        if (!target)
            return false;
        // A popup such as a combo box list is a window of its own, so a list opened from the panel
        // finds no overlay here and keeps its input.
        const PosOverlay *top = topOverlayOf(target->window());
        if (!top)
            return false;
        // True drops the event. The overlay is compared separately because isAncestorOf() is false
        // for the widget itself, and the barrier needs its taps.
        return target != top && !top->isAncestorOf(target);
    }
};

} // namespace

PosOverlay *PosOverlay::open(QWidget *opener, QWidget *content, PosOverlayOptions options)
{
    // The content belongs to this call from the start, so it is deleted even when nothing can be
    // shown.
    if (!opener) {
        delete content;
        return nullptr;
    }
    PosOverlayInputBlocker::ensureInstalled();
    auto *overlay = new PosOverlay(opener->window(), content, std::move(options));
    connect(opener, &QObject::destroyed, overlay, &PosOverlay::cancel);
    return overlay;
}

PosOverlay::PosOverlay(QWidget *window, QWidget *content, PosOverlayOptions options)
    : QWidget(window)
    , m_content(content)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("posOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    content->installEventFilter(this);
    window->installEventFilter(this);
    openOverlays().append(this);

    // Must be read before setFocus() below moves the focus. A widget of another window is dropped,
    // so closing does not pull focus across windows.
    m_focusBefore = QApplication::focusWidget();
    if (m_focusBefore && m_focusBefore->window() != window)
        m_focusBefore = nullptr;
    place();
    show();
    raise();
    content->show();
    // Keys go to the panel from now on: its first focusable child, else the overlay itself.
    QWidget *first = nullptr;
    for (QWidget *w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
        if (!content->isAncestorOf(w))
            break;
        if (w->isEnabled() && w->isVisibleTo(content) && (w->focusPolicy() & Qt::TabFocus)) {
            first = w;
            break;
        }
    }
    // A child that already asked for focus inside the content wins over the first one in the
    // chain.
    if (QWidget *focus = content->focusWidget(); focus && content->isAncestorOf(focus))
        first = focus;
    (first ? first : static_cast<QWidget *>(this))->setFocus(Qt::PopupFocusReason);
}

PosOverlay::~PosOverlay()
{
    // Reached without finish() when, for example, the window deletes its children. The list is
    // cleaned before the signal, so a slot that asks for open overlays no longer finds this one.
    openOverlays().removeAll(this);
    openOverlays().removeAll(nullptr);
    if (!m_closed) {
        m_closed = true;
        emit closed(false);
    }
}

PosOverlay *PosOverlay::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<PosOverlay *>(const_cast<QWidget *>(w)))
            return overlay;
    }
    return nullptr;
}

QList<PosOverlay *> PosOverlay::openIn(const QWidget *anyWidgetOfWindow)
{
    QList<PosOverlay *> found;
    if (!anyWidgetOfWindow)
        return found;
    const QWidget *window = anyWidgetOfWindow->window();
    for (const QPointer<PosOverlay> &overlay : std::as_const(openOverlays())) {
        if (overlay && !overlay->isClosed() && overlay->window() == window)
            found.append(overlay);
    }
    return found;
}

void PosOverlay::closeAll(const QWidget *anyWidgetOfWindow)
{
    // Works on a copy, because cancel() removes entries from the shared list. Going from the top
    // down hands focus to the next lower overlay each time.
    const QList<PosOverlay *> overlays = openIn(anyWidgetOfWindow);
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it)
        (*it)->cancel();
}

void PosOverlay::finish(bool accepted)
{
    if (m_closed)
        return;
    // Set first, so a slot or focus change that calls accept() or cancel() again returns at once.
    // Leaving the list before the focus step makes topOverlayOf() find the overlay below, not this
    // one.
    m_closed = true;
    openOverlays().removeAll(this);
    if (QWidget *w = window(); w != this)
        w->removeEventFilter(this);
    hide();
    // The earlier focus widget gets focus back once no overlay is left in the window; otherwise
    // the next overlay takes it.
    if (m_focusBefore && !topOverlayOf(window()))
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    else if (PosOverlay *below = topOverlayOf(window()))
        below->setFocus(Qt::PopupFocusReason);
    emit closed(accepted);
    deleteLater();
}

void PosOverlay::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    const PosLayout layout(window->width(), window->height());
    const QMargins insets = m_options.insets ? m_options.insets(layout) : QMargins(16, 24, 16, 24);
    const QRect area = rect().marginsRemoved(insets);
    // Insets larger than the window would give a negative size, so the limit stops at zero. A 1000
    // x 700 window with the default insets leaves 968 x 652.
    QSize limit = area.size().expandedTo(QSize(0, 0));
    if (m_options.maxSize)
        limit = limit.boundedTo(m_options.maxSize(layout));
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    // Width is settled first because a wrapping content's height depends on it. The limit has the
    // last word: a hint 1200 wide becomes 968 in the example above, and even the minimum height is
    // cut to fit.
    const int width = std::min(std::max(hint.width(), 0), limit.width());
    const int wanted = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : hint.height();
    const int height = std::min(std::max(wanted, m_content->minimumSizeHint().height()), limit.height());
    QRect box(0, 0, width, height);
    box.moveCenter(area.center());
    m_content->setGeometry(box);
}

bool PosOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The content sits in no layout of the overlay, so its changed size hints take effect only
    // through this call.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    else if (watched == m_content && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

void PosOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses the panel's children ignore also arrive here, hence the geometry test. A tap
    // dismisses only if press and release are both beside the panel; a drag out of a text field
    // does not.
    m_pressedOnBarrier = !m_content->geometry().contains(event->position().toPoint());
    event->accept();
}

void PosOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool beside = !m_content->geometry().contains(event->position().toPoint());
    if (m_pressedOnBarrier && beside && m_options.dismissOnBarrierTap)
        cancel();
    m_pressedOnBarrier = false;
}

void PosOverlay::keyPressEvent(QKeyEvent *event)
{
    // Keys the panel leaves unhandled stop here and do not travel on to the page.
    event->accept();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_options.dismissOnEscape)
        cancel();
}

void PosOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_options.barrier);
}

// Tab and Backtab stay inside the panel.
bool PosOverlay::focusNextPrevChild(bool next)
{
    QList<QWidget *> chain;
    for (QWidget *w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain()) {
        if (!m_content->isAncestorOf(w))
            continue;
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    if (chain.isEmpty())
        return true;
    // Wraps at both ends: with three widgets, Backtab from index 0 gives (0 + 2) % 3 = 2. Focus
    // outside the chain starts at 0.
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

#include "moc_pos_overlay.cpp"
