/*
 * Feeds the customer-facing display from the order on screen. bind() subscribes to the order
 * model's version changes and opens the display; from then on each change runs sync(), which
 * publishes a fresh snapshot(). reopen() opens the display on request and reports the outcome, and
 * unbind() ends the subscription and closes the display. The opening calls are coroutines, so this
 * object may be destroyed while they wait and is checked again afterwards.
 */
#include "screens/table_order/table_order_customer_display.h"

#include "core/pos_detached.h"
#include "devices/pos_customer_display_service.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_snack.h"
#include "util/order_line_variant_subtitle.h"

#include <QPointer>
#include <QWidget>

namespace {

const QString kCustomerDisplayLog = QStringLiteral("TableOrderScreen: ");

} // namespace

TableOrderCustomerDisplay::TableOrderCustomerDisplay(QWidget *host, TableOrderScreenController *controller)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
{
}

// Without an order state the line list stays empty, while the sums still come from the model and
// the controller.
CustomerDisplaySnapshot TableOrderCustomerDisplay::snapshot() const
{
    CustomerDisplaySnapshot::Fields f;
    const PosOrderStateModel &model = m_controller->orderState();
    if (const auto &state = model.state()) {
        for (const PosOrderLineView &line : state->lines())
            f.lines << CustomerDisplayLine(CustomerDisplayLine::Fields{
                line.name(), line.qty(), line.lineTotal(), formatOrderLineVariantSubtitle(line.color(), line.size())});
    }
    f.subtotal = model.subtotal();
    // In hospitality mode the total is sent as 0 whatever the order adds up to; the subtotal goes
    // out unchanged.
    f.total = m_controller->isHospitality() ? 0.0 : model.total();
    f.discount = m_controller->discount();
    f.currencySymbol = m_controller->menu().currencyUnit();
    return CustomerDisplaySnapshot(std::move(f));
}

void TableOrderCustomerDisplay::bind()
{
    if (!m_controller->useMarketLabels())
        return;
    // bind() can run again after another menu load. The flag keeps one listener, so a change is
    // not published twice; the opening below is repeated each time.
    if (!m_bound) {
        m_bound = true;
        m_listener = connect(&m_controller->orderState(), &PosOrderStateModel::versionChanged, this,
                             [this] { sync(); });
    }
    QPointer<TableOrderCustomerDisplay> self(this);
    // The lambda captures nothing and takes the guard as a parameter: parameters are copied into
    // the coroutine's frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    posRunDetached(
        [](QPointer<TableOrderCustomerDisplay> display) -> QCoro::Task<void> {
            co_await PosCustomerDisplayService::instance().ensureOpen();
            if (display && display->m_controller->active())
                display->sync();
        }(self),
        kCustomerDisplayLog);
}

void TableOrderCustomerDisplay::sync()
{
    // Each publish carries the snapshot of its own change.
    if (m_controller->active() && m_controller->useMarketLabels())
        PosCustomerDisplayService::instance().publish(snapshot());
}

QCoro::Task<void> TableOrderCustomerDisplay::reopen()
{
    if (!m_controller->active() || !m_controller->actionPermitted(TableOrderToolbarAction::customerDisplay))
        co_return;
    QPointer<TableOrderCustomerDisplay> self(this);
    const bool open = co_await PosCustomerDisplayService::instance().ensureOpen();
    // The guard is tested before any member is touched, since the page may have closed during the
    // wait.
    if (!self || !m_controller->active())
        co_return;
    sync();
    tableOrderSnack(m_host, posL10n().t(open ? QStringLiteral("order.customerDisplayOpened")
                                             : QStringLiteral("order.customerDisplayUnavailable")));
}

void TableOrderCustomerDisplay::unbind()
{
    // A screen that never fed the display leaves its window alone.
    if (!m_bound)
        return;
    // Cleared so that a later bind() subscribes anew and a second unbind() does nothing.
    m_bound = false;
    disconnect(m_listener);
    PosCustomerDisplayService::instance().close();
}

#include "moc_table_order_customer_display.cpp"
