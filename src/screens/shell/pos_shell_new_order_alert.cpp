/*
 * Keeps at most one new-order toast over the shell's body, following the alert held by the order
 * poller. update() creates, refreshes or removes the toast, and place() sets its corner. A tap
 * runs view() as a detached coroutine, which ends by asking for either the online orders page or a
 * table. Dismissing goes to the poller alone: the toast itself leaves when update() next finds no
 * alert.
 */
#include "screens/shell/pos_shell_new_order_alert.h"

#include "background/pos_app_order_poller.h"
#include "core/json.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "theme/pos_metrics.h"
#include "widgets/app_order_format.h"

#include <QWidget>

namespace {

const QString kAlertLog = QStringLiteral("PosShellScreen: ");

// From the top and from the end edge of the body.
constexpr int kToastInset = PosSpace::medium;

} // namespace

PosShellNewOrderAlert::PosShellNewOrderAlert(std::shared_ptr<const PosRepositories> repositories,
                                             PosAppOrderPoller &orders, PosNewOrderOverlay::Options toastOptions,
                                             QObject *parent)
    : QObject(parent)
    , m_repositories(std::move(repositories))
    , m_orders(orders)
    , m_toastOptions(std::move(toastOptions))
{
}

void PosShellNewOrderAlert::remove()
{
    if (m_toast) {
        // Hidden at once but deleted from the event loop, so a removal reached from one of the
        // toast's own handlers does not destroy it while it runs.
        m_toast->hide();
        m_toast->deleteLater();
    }
    m_toast = nullptr;
}

void PosShellNewOrderAlert::update(QWidget *body, bool allowed)
{
    PosAppOrderPoller &store = m_orders;
    const bool wanted = body && allowed && store.alertVisible() && store.alertOrder().has_value();
    if (!wanted) {
        remove();
        return;
    }
    if (m_toast) {
        // The toast on screen takes the new order and count in place; it is neither rebuilt nor
        // moved here.
        m_toast->setOrder(*store.alertOrder(), store.knownPendingCount());
        return;
    }
    QPointer<PosShellNewOrderAlert> self(this);
    m_toast = new PosNewOrderOverlay(
        *store.alertOrder(), store.knownPendingCount(),
        [self] {
            // The toast is handed the body, not this object, so its callbacks check that this
            // object still exists.
            if (self)
                posRunDetached(self->view(), kAlertLog);
        },
        [self] {
            if (self)
                self->m_orders.dismissAlert();
        },
        body, m_toastOptions);
    m_toast->adjustSize();
    m_toast->show();
    m_toast->raise();
    place(body);
}

void PosShellNewOrderAlert::place(const QWidget *body)
{
    if (!m_toast || !body)
        return;
    const bool rtl = body->layoutDirection() == Qt::RightToLeft;
    m_toast->placeAt(QPoint(rtl ? kToastInset : body->width() - kToastInset, kToastInset));
}

QCoro::Task<void> PosShellNewOrderAlert::view()
{
    QPointer<PosShellNewOrderAlert> self(this);
    PosAppOrderPoller &store = m_orders;
    std::optional<PosOrderSummaryEntity> order = store.alertOrder();
    if (order && order->id()) {
        // The pending list's copy of the order is preferred; an order no longer listed keeps the
        // alert's copy.
        for (const PosOrderSummaryEntity &pending : store.pending()) {
            if (pending.id() == order->id()) {
                order = pending;
                break;
            }
        }
    }
    // An order that cannot be read is shown on the online-orders tab, whose card says so.
    const std::optional<PosAppOrderDetailView> view = order ? AppOrderFormat::readableView(*order) : std::nullopt;
    if (!view) {
        emit appOrdersWanted();
        co_return;
    }
    const QString service = view->serviceType.trimmed().toLower();
    const qint64 tableId = view->posFloorTableId.value_or(0);
    const Json &raw = order->order();
    QString channel;
    if (raw.is_object() && raw.contains("order_channel"))
        channel = PosJson::textOf(raw["order_channel"]).value_or(QString()).trimmed().toLower();
    // Only a dine-in order with a table and a channel of "web" or none goes on: " Dine_In " at
    // table 5 without a channel passes, while a missing table id became 0 and fails. The alert is
    // not dismissed on this path.
    if (service != QLatin1String("dine_in") || tableId < 1
        || !(channel.isEmpty() || channel == QLatin1String("web"))) {
        emit appOrdersWanted();
        co_return;
    }
    const qint64 orderId = order->id().value_or(0);
    if (orderId >= 1) {
        // A local share keeps the repositories alive through the await even if this object is
        // destroyed meanwhile.
        const std::shared_ptr<const PosRepositories> repositories = m_repositories;
        try {
            co_await repositories->useCases->commands.acceptOrder.execute(orderId);
        } catch (...) {
            // The table is opened all the same.
        }
        if (!self)
            co_return;
    }
    emit cashierTableWanted(tableId);
    // The poller is reached through the local reference, so nothing after the signal reads this
    // object's members.
    store.dismissAlert();
    posRunDetached(store.refresh(), kAlertLog);
}

#include "moc_pos_shell_new_order_alert.cpp"
