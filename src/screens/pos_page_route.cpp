/*
 * Finds the page stack entry that holds a widget by walking up its parents, then moves that stack.
 * The moves take over the new page: when it cannot be placed they delete it, so a caller must not
 * use it afterwards without a guard.
 */
#include "screens/pos_page_route.h"

#include "widgets/pos_page_stack.h"

#include <QPointer>
#include <QWidget>

QWidget *PosPageRoute::pageOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<PosPageStack *>(w->parentWidget()))
            return const_cast<QWidget *>(w);
    }
    return nullptr;
}

bool PosPageRoute::isShown(const QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *page = pageOf(widget);
    PosPageStack *stack = page ? PosPageStack::of(page) : nullptr;
    if (!stack)
        return true;
    for (int i = 0; i < stack->count(); ++i) {
        // A page that has left the stack may still be its child until it is deleted, so parentage
        // alone does not prove that it is an entry.
        if (stack->pageAt(i) == page)
            return true;
    }
    return false;
}

void PosPageRoute::replace(const QWidget *from, QWidget *page)
{
    QWidget *own = pageOf(from);
    PosPageStack *stack = own ? PosPageStack::of(own) : nullptr;
    // The stack's replace is not told which page to leave, so it may be reached only while the
    // page of `from` is the current one.
    if (!stack || stack->current() != own) {
        delete page;
        return;
    }
    stack->replace(page);
}

void PosPageRoute::pushAndClear(const QWidget *from, QWidget *page)
{
    QWidget *own = pageOf(from);
    PosPageStack *stack = own ? PosPageStack::of(own) : nullptr;
    if (!stack) {
        delete page;
        return;
    }
    stack->pushAndClear(page);
}

QCoro::Task<std::optional<bool>> PosPageRoute::push(const QWidget *from, QWidget *page)
{
    QWidget *own = pageOf(from);
    QPointer<PosPageStack> stack = own ? PosPageStack::of(own) : nullptr;
    if (!stack) {
        delete page;
        co_return std::nullopt;
    }
    co_return co_await stack->push(page);
}
