/*
 * Wires up the objects of one table and rewires them when the settlement flag or the currency unit
 * changes. The constructor makes the lasting parts and then calls buildHandlers, which later flag
 * changes call again. Cart handlers of all rebuilds are tracked in one shared list of weak
 * references, and the payment handler gets a callback that asks this list whether an addition is
 * still under way.
 */
#include "application/table_order_flow_bundle.h"

#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "application/print_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_flow_options.h"
#include "application/table_order_coordinator.h"
#include "application/table_order_session.h"
#include "data/pos_repositories.h"
#include "offline/pos_transaction_engine.h"
#include "services/pos_api.h"

#include <algorithm>

// Members are initialised in the order of their declaration, so the repositories and the table key
// must stay declared before the coordinator, which is built from them.
TableOrderFlowBundle::TableOrderFlowBundle(bool taxesByDefault, PosAmountFormatter moneyFormatter,
                                           std::shared_ptr<const PosRepositories> repositories, qint64 tableId,
                                           QString tableKey, std::shared_ptr<const TableFlowOptions> options)
    : m_repositories(std::move(repositories))
    , m_tableKey(std::move(tableKey))
    , m_tableId(tableId)
    , m_options(options ? std::move(options) : std::make_shared<const TableFlowOptions>())
    , m_coordinator(std::make_shared<const TableOrderCoordinator>(m_repositories, m_tableKey))
    , m_session(std::make_shared<TableOrderSession>(taxesByDefault))
    , m_moneyFormatter(std::move(moneyFormatter))
    , m_currencyUnit(QStringLiteral("د.ع"))
    , m_carts(std::make_shared<CartList>())
{
    // Comes last, since the handlers take the session, options, coordinator, currency unit and
    // cart list made above.
    buildHandlers(false);
}

TableOrderFlowBundle::~TableOrderFlowBundle() = default;

// A missing list and handlers that have gone count as not busy. `lock` keeps a handler alive while
// it is asked.
bool TableOrderFlowBundle::cartsBusy(const std::shared_ptr<CartList> &carts)
{
    return carts && std::any_of(carts->cbegin(), carts->cend(), [](const std::weak_ptr<CartFlowHandler> &weak) {
               const auto cart = weak.lock();
               return cart && cart->isBusy();
           });
}

std::shared_ptr<PaymentFlowHandler> TableOrderFlowBundle::makePayment() const
{
    // Held weakly, so a payment handler that outlives the bundle doesn't keep the list; the
    // callback then answers false.
    const std::weak_ptr<CartList> carts = m_carts;
    auto additionsPending = [carts] { return cartsBusy(carts.lock()); };
    return std::make_shared<PaymentFlowHandler>(m_repositories, m_coordinator, m_session, m_applier, m_currencyUnit,
                                                m_moneyFormatter, TableOrderSettlementBuilders(), m_options,
                                                std::move(additionsPending));
}

void TableOrderFlowBundle::buildHandlers(bool settlementInProgress)
{
    // The applier comes first: the table, cart, order and payment handlers below are all given
    // this new one, not the one it replaces.
    m_applier = std::make_shared<OrderEntityApplier>(m_session, m_tableId, m_repositories->globalCache,
                                                     m_repositories->api->engine->context(), settlementInProgress);
    // The running heartbeat passes to the new table handler.
    m_table = std::make_shared<TableFlowHandler>(m_repositories, m_coordinator, m_session, m_applier, m_tableKey,
                                                 m_options, m_table ? m_table->heartbeat() : nullptr);
    // Assigning `m_cart` drops the bundle's reference to the old handler. This must precede the
    // pruning below, or the old one could not have expired yet.
    m_cart = std::make_shared<CartFlowHandler>(m_applier, m_coordinator, m_tableId, m_repositories, m_session,
                                               m_tableKey, m_options);
    // Replaced carts that are idle have gone; those still sending stay listed.
    std::erase_if(*m_carts, [](const std::weak_ptr<CartFlowHandler> &weak) { return weak.expired(); });
    m_carts->push_back(m_cart);
    m_order = std::make_shared<OrderFlowHandler>(m_repositories, m_session, m_applier, m_tableKey, m_options);
    // Needs the new `m_applier`, which makePayment reads from the member.
    m_payment = makePayment();
    m_print = std::make_shared<PrintFlowHandler>(m_repositories, m_repositories->api, m_options);
}

void TableOrderFlowBundle::updateSettlementInProgress(bool inProgress)
{
    buildHandlers(inProgress);
}

void TableOrderFlowBundle::updateCurrencySymbol(const QString &symbol)
{
    // Set before makePayment, which reads it. The applier stays, and with it the settlement flag
    // it was built with.
    m_currencyUnit = symbol;
    m_payment = makePayment();
}

void TableOrderFlowBundle::dispose()
{
    // One call is enough after any number of rebuilds, because buildHandlers hands the heartbeat
    // on to the latest table handler.
    m_table->dispose();
}
