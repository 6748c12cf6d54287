/*
 * Keeps a window's pages in order, shows the last one and hands each popped page's result to the
 * coroutine that pushed it. Pages sit in a stacked layout under a column of strips, while
 * m_entries holds the order and, for pushed pages, the outcome their opener waits on. A page taken
 * off by pop, replace or clear goes through leave(), which stores the result before it signals the
 * outcome. Separately, a strip that shifts the page starts a short hold, during which an
 * application-wide event filter swallows new presses on the stack.
 */
#include "widgets/pos_page_stack.h"

#include "theme/pos_metrics.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

PosPageStack::PosPageStack(QWidget *parent)
    : QWidget(parent)
    , m_strips(new QVBoxLayout)
    , m_layout(new QStackedLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    m_strips->setContentsMargins(PosPadding::none);
    m_strips->setSpacing(PosSpace::none);
    m_layout->setContentsMargins(PosPadding::none);
    column->addLayout(m_strips);
    column->addLayout(m_layout, 1);
}

void PosPageStack::addTopStrip(QWidget *strip)
{
    if (!strip)
        return;
    // Taken out of its old layout first, so that two layouts do not both manage the strip.
    if (QWidget *holder = strip->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(strip);
    m_strips->addWidget(strip);
    strip->installEventFilter(this);
}

bool PosPageStack::holdsTaps() const
{
    return m_watchingPresses && !m_tapsHeldUntil.hasExpired();
}

void PosPageStack::holdTaps()
{
    // A stack nobody sees has no page that moved under a finger.
    if (!isVisible())
        return;
    m_tapsHeldUntil = QDeadlineTimer(m_tapGuard);
    if (!m_watchingPresses) {
        m_watchingPresses = true;
        qApp->installEventFilter(this);
    }
    // Each hold starts its own timer, and the latest deadline counts. With holds at 0 and 300 ms
    // and a 500 ms guard, the timer at 500 finds the deadline at 800 still open and changes
    // nothing; the one at 800 ends the watch.
    QTimer::singleShot(m_tapGuard, this, &PosPageStack::stopWatchingPresses);
}

void PosPageStack::stopWatchingPresses()
{
    // The watch ends with the last hold; a press held back keeps it until its release.
    if (m_watchingPresses && m_tapsHeldUntil.hasExpired() && !m_holdingMouse && !m_holdingTouch) {
        m_watchingPresses = false;
        qApp->removeEventFilter(this);
    }
}

bool PosPageStack::heldBack(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        return m_holdingMouse;
    case QEvent::MouseButtonRelease:
        // Returns the old flag and clears it, so a release is swallowed exactly when its press
        // was. A widget thus never gets a release for a press it did not see.
        return std::exchange(m_holdingMouse, false);
    case QEvent::TouchUpdate:
        return m_holdingTouch;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return std::exchange(m_holdingTouch, false);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        break;
    default:
        return false;
    }
    // The native window object sees a press before the widget does; it passes here, and the hold
    // is decided on the widget.
    if (m_tapsHeldUntil.hasExpired() || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // Over the stack, and not in a dialog laid over it: that one did not move.
    if ((target != this && !isAncestorOf(target)) || PosOverlay::of(target))
        return false;
    (event->type() == QEvent::TouchBegin ? m_holdingTouch : m_holdingMouse) = true;
    return true;
}

bool PosPageStack::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watchingPresses && heldBack(watched, event)) {
        // After a held release the filter is removed from the event loop, not in the middle of its
        // own call.
        if (!m_holdingMouse && !m_holdingTouch)
            QTimer::singleShot(0, this, &PosPageStack::stopWatchingPresses);
        return true;
    }
    // A strip that comes, goes or changes its height moves the page below it.
    if (watched->isWidgetType() && static_cast<QWidget *>(watched)->parentWidget() == this) {
        // A resize that changes the width alone does not count, as it leaves the page at the same
        // height.
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide
            || (type == QEvent::Resize
                && static_cast<QResizeEvent *>(event)->oldSize().height() != static_cast<QResizeEvent *>(event)->size().height()))
            holdTaps();
    }
    return QWidget::eventFilter(watched, event);
}

PosPageStack::~PosPageStack()
{
    if (m_watchingPresses)
        qApp->removeEventFilter(this);
    // Waits end with none before the pages go with their stack.
    const QList<Entry> entries = m_entries;
    // The list is emptied before the signals, so whoever reacts finds no pages here.
    m_entries.clear();
    for (const Entry &entry : entries) {
        // The base class deletes the pages after m_entries is gone; a destroyed handler still
        // connected would then use a dead list.
        if (entry.page)
            disconnect(entry.page, nullptr, this, nullptr);
        if (entry.outcome)
            emit entry.outcome->settled();
    }
}

PosPageStack *PosPageStack::of(const QWidget *page)
{
    // Starts at the parent, so a page that is itself a stack finds the one around it.
    for (const QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<PosPageStack *>(const_cast<QWidget *>(w)))
            return stack;
    }
    return nullptr;
}

QWidget *PosPageStack::current() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().page.data();
}

QWidget *PosPageStack::pageAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).page.data() : nullptr;
}

void PosPageStack::add(QWidget *page)
{
    // The outcome stays null for pages that come by replace() or pushAndClear(): nobody waits for
    // those. Showing the page is left to the caller.
    m_entries.append({page, nullptr, std::make_shared<std::optional<bool>>()});
    m_layout->addWidget(page);
    // A page deleted from outside leaves with none.
    connect(page, &QObject::destroyed, this, [this, page] {
        for (int i = 0; i < m_entries.size(); ++i) {
            // By the time destroyed is emitted the QPointer is already cleared, so the entry is
            // found by its null page.
            if (m_entries.at(i).page.isNull() || m_entries.at(i).page == page) {
                const Entry entry = m_entries.takeAt(i);
                if (entry.outcome)
                    emit entry.outcome->settled();
                showTop();
                return;
            }
        }
    });
}

QCoro::Task<std::optional<bool>> PosPageStack::push(QWidget *page)
{
    auto outcome = std::make_unique<PosAwaitedOutcome>();
    add(page);
    Entry &entry = m_entries.last();
    // The coroutine owns the outcome and the entry merely watches it, so an abandoned wait leaves
    // a null that is skipped when signalling.
    entry.outcome = outcome.get();
    // Copied before showTop(), whose signal may lead to changes in m_entries that invalidate the
    // reference.
    const std::shared_ptr<std::optional<bool>> result = entry.result;
    showTop();
    co_await qCoro(outcome.get(), &PosAwaitedOutcome::settled);
    // The stack may be gone by now: only the shared result is read.
    co_return *result;
}

void PosPageStack::pop(std::optional<bool> result)
{
    if (m_entries.size() > 1)
        leave(int(m_entries.size()) - 1, result);
}

void PosPageStack::popPage(QWidget *page, std::optional<bool> result)
{
    PosPageStack *stack = of(page);
    if (stack && stack->current() == page)
        stack->pop(result);
}

void PosPageStack::replace(QWidget *page)
{
    // The old index is read before the new page goes on top. With three pages, old is 2, the new
    // page lands at 3 and moves down to 2 when the old one leaves; the replaced page's opener gets
    // none.
    const int old = int(m_entries.size()) - 1;
    add(page);
    if (old >= 0)
        leave(old, std::nullopt);
    showTop();
}

void PosPageStack::pushAndClear(QWidget *page)
{
    PosOverlay::closeAll(this);
    add(page);
    // Removes from the bottom until the page just added is left, so the stack is not empty in
    // between.
    while (m_entries.size() > 1)
        leave(0, std::nullopt);
    showTop();
}

void PosPageStack::leave(int index, std::optional<bool> result)
{
    const Entry entry = m_entries.takeAt(index);
    if (entry.page) {
        // The page is already out of the list, so its coming deletion must not be handled as one
        // from outside.
        disconnect(entry.page, &QObject::destroyed, this, nullptr);
        m_layout->removeWidget(entry.page);
        entry.page->hide();
        entry.page->deleteLater();
    }
    *entry.result = result;
    if (entry.outcome)
        emit entry.outcome->settled();
    showTop();
}

void PosPageStack::showTop()
{
    // Does nothing when the layout already shows the last entry, so callers may repeat it.
    QWidget *top = current();
    if (top && m_layout->currentWidget() != top) {
        m_layout->setCurrentWidget(top);
        emit currentChanged(top);
    }
}

#include "moc_pos_page_stack.cpp"
