/*
 * Keeps the cashier's note text in step with the order's note. Text is read from the order through
 * a callback and written through the flow's order handler; after a save, the order's copy is read
 * back, provided the page is still there and active.
 */
#include "screens/table_order/table_order_table_note.h"

#include "application/order_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "domain/entities/pos_table_order_entity.h"
#include "screens/table_order/table_order_screen_controller.h"

#include <QPointer>

#include <memory>
#include <utility>

TableOrderTableNote::TableOrderTableNote(TableOrderScreenController *controller)
    : QObject(controller)
    , m_controller(controller)
{
}

void TableOrderTableNote::syncFromOrder()
{
    m_controller->flow()->order()->syncNotesFromOrder([this](const QString &notes) { m_text = notes; });
}

QCoro::Task<void> TableOrderTableNote::ensureSaved()
{
    const QString typed = m_text.trimmed();
    QString saved;
    const std::shared_ptr<OrderFlowHandler> order = m_controller->flow()->order();
    // The comparison below needs the callback to have run before this call returns, as it fills a
    // local by reference.
    order->syncNotesFromOrder([&saved](const QString &notes) { saved = notes; });
    // Outer spaces do not count: " no onions " against "no onions" sends nothing.
    if (typed == saved.trimmed())
        co_return;
    QPointer<TableOrderTableNote> self(this);
    QCoro::Task<PosTableOrderEntity> saving = order->saveTableNotes(typed);
    co_await std::move(saving);
    if (self && m_controller->active())
        syncFromOrder();
}

QCoro::Task<void> TableOrderTableNote::save(QString notes)
{
    QPointer<TableOrderTableNote> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    QCoro::Task<PosTableOrderEntity> saving = flow->order()->saveTableNotes(std::move(notes));
    co_await std::move(saving);
    if (self && m_controller->active()) {
        syncFromOrder();
        m_controller->notifyCartUi();
    }
}

#include "moc_table_order_table_note.cpp"
