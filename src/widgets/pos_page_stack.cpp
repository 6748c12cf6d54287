#include "widgets/pos_page_stack.h"

#include "theme/pos_metrics.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_overlay.h"

#include <QStackedLayout>
#include <QVBoxLayout>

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
    if (QWidget *holder = strip->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(strip);
    m_strips->addWidget(strip);
}

PosPageStack::~PosPageStack()
{
    // Waits end with none before the pages go with their stack.
    const QList<Entry> entries = m_entries;
    m_entries.clear();
    for (const Entry &entry : entries) {
        if (entry.page)
            disconnect(entry.page, nullptr, this, nullptr);
        if (entry.outcome)
            emit entry.outcome->settled();
    }
}

PosPageStack *PosPageStack::of(const QWidget *page)
{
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
    m_entries.append({page, nullptr, std::make_shared<std::optional<bool>>()});
    m_layout->addWidget(page);
    // A page deleted from outside leaves with none.
    connect(page, &QObject::destroyed, this, [this, page] {
        for (int i = 0; i < m_entries.size(); ++i) {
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
    entry.outcome = outcome.get();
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
    while (m_entries.size() > 1)
        leave(0, std::nullopt);
    showTop();
}

void PosPageStack::leave(int index, std::optional<bool> result)
{
    const Entry entry = m_entries.takeAt(index);
    if (entry.page) {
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
    QWidget *top = current();
    if (top && m_layout->currentWidget() != top) {
        m_layout->setCurrentWidget(top);
        emit currentChanged(top);
    }
}

#include "moc_pos_page_stack.cpp"
