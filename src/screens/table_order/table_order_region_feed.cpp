/*
 * Turns the controller's state into plain state structs for the toolbar, menu browser and cart,
 * and passes their taps on as signals. A change arrives in showRegions as a set of parts, which
 * decides what is shown again; the struct builders read the controller afresh each time, so no
 * copy of the order is kept here. A region is a null pointer until its wire method has run, and
 * changes announced before that pass it by. The cart must be wired after the controller has its
 * flow, because the line facts read the flow's session.
 */
#include "screens/table_order/table_order_region_feed.h"

#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/menu_browser_index.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_figures.h"
#include "screens/table_order/table_order_screen_toolbar.h"

#include <QTimer>

using Part = TableOrderScreenController::Part;
using Parts = TableOrderScreenController::Parts;

// The connection is made before any region exists; showRegions tests each pointer for that reason.
TableOrderRegionFeed::TableOrderRegionFeed(TableOrderScreenController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
    connect(controller, &TableOrderScreenController::changed, this, &TableOrderRegionFeed::showRegions);
}

// `parts` may name several changes at once. The toolbar and browser answer to chosen parts, while
// the cart's two states are shown again whatever the change was.
void TableOrderRegionFeed::showRegions(Parts parts)
{
    // An order change may alter the toolbar's arrangement, so it wins over the lighter parts:
    // order together with busy arranges once, busy alone just refreshes the state.
    if (m_toolbar) {
        if (parts & Part::order)
            showToolbar(true);
        else if (parts & (Part::busy | Part::settling | Part::cart | Part::orderPresence))
            showToolbar(false);
    }
    if (m_browser && (parts & Part::menu)) {
        const TableOrderMenuState &menu = m_controller->menu();
        // The index is compared by identity and handed over when it was replaced, so a new
        // category or search text does not set the menu again. It goes before showState, whose
        // category and query refer to it.
        if (m_browser->menu() != menu.menuIndex())
            m_browser->setMenu(menu.menuIndex());
        m_browser->showState(
            {menu.openCategoryId(), menu.menuQuery(), menu.barcodeScanningEnabled(), menu.currencyUnit()});
    }
    // The cart is wired last, after loading may have begun; until then there is nothing further to
    // show.
    if (!m_cart)
        return;
    // Both states are made again from any change (a load may turn the counter wording on); the
    // footer first: its placement follows once the panel knows its lines.
    m_cart->footer()->showState(cartFooterState());
    m_cart->showState(cartPanelState());
    // The line list is told of changes apart from the panel state: linesChanged for the order's
    // lines, cartChanged for what the cards show about them.
    if (parts & Part::order)
        m_cart->linesChanged();
    // A menu in another language renames the lines too.
    if (parts & (Part::lineBusy | Part::cart | Part::menu))
        m_cart->cartChanged();
}

// Only connects; the first state comes with a later showToolbar or an announced change.
void TableOrderRegionFeed::wireToolbar(TableOrderScreenToolbar *toolbar)
{
    m_toolbar = toolbar;
    connect(toolbar, &TableOrderScreenToolbar::backTapped, this, &TableOrderRegionFeed::backTapped);
    connect(toolbar, &TableOrderScreenToolbar::menuTapped, this, &TableOrderRegionFeed::menuDrawerTapped);
    connect(toolbar, &TableOrderScreenToolbar::actionTapped, this, &TableOrderRegionFeed::actionTapped);
    connect(toolbar, &TableOrderScreenToolbar::disabledActionTapped, this, &TableOrderRegionFeed::disabledActionTapped);
}

void TableOrderRegionFeed::showToolbar(bool arrange)
{
    if (m_toolbar)
        m_toolbar->showState(toolbarState(), arrange);
}

OrderToolbarState TableOrderRegionFeed::toolbarState() const
{
    OrderToolbarState s;
    s.pageSize = m_pageSize;
    s.facts = m_controller->toolbarFacts();
    s.tableLabel = m_controller->inputs().tableLabel;
    s.tableDisplayText = m_controller->tableDisplayText();
    s.orderId = m_controller->orderId();
    return s;
}

// Shows the current menu at once, since a menu announced before this call would have been missed.
void TableOrderRegionFeed::wireMenuBrowser(MenuBrowserPanel *browser)
{
    m_browser = browser;
    connect(browser, &MenuBrowserPanel::categoryTapped, this, &TableOrderRegionFeed::categoryTapped);
    connect(browser, &MenuBrowserPanel::backTapped, this, &TableOrderRegionFeed::categoriesTapped);
    connect(browser, &MenuBrowserPanel::itemTapped, this, &TableOrderRegionFeed::menuItemTapped);
    showRegions(Part::menu);
}

// The footer gets its state before the panel, the same order as in showRegions.
void TableOrderRegionFeed::wireCart(TableOrderCartPanel *panel)
{
    m_cart = panel;
    wireCartFooter(panel->footer());
    panel->showState(cartPanelState());
}

CartPanelState TableOrderRegionFeed::cartPanelState() const
{
    const PosL10n &l10n = posL10n();
    CartPanelState s;
    s.title = m_controller->useMarketLabels()
                  ? l10n.t(QStringLiteral("order.marketOrderTitle"))
                  : l10n.t(QStringLiteral("order.table"), {{QStringLiteral("table"), m_controller->tableDisplayText()}});
    s.orderId = m_controller->orderId();
    s.lineBusy = m_controller->lineBusy();
    return s;
}

// Called for one line at a time. The name stays empty when there is no order state or the id is no
// longer among its lines.
CartLineCardFacts TableOrderRegionFeed::cartLineFacts(qint64 lineId) const
{
    CartLineCardFacts f;
    f.requiresKitchen = m_controller->menu().requiresKitchen();
    f.perms = m_controller->perms();
    f.partialPrintMode = m_controller->partialPrintMode();
    f.selected = m_controller->flow()->session()->printLineIds.contains(lineId);
    f.lineBusy = m_controller->lineBusy();
    f.currencyUnit = m_controller->menu().currencyUnit();
    if (const auto &state = m_controller->orderState().state())
        for (const PosOrderLineView &line : state->lines())
            if (line.id() == lineId)
                f.name = m_controller->lineName(line);
    return f;
}

void TableOrderRegionFeed::wireCartFooter(TableOrderCartFooter *footer)
{
    TableOrderScreenController *c = m_controller;
    // At the next turn: the action may change what the footer shows while the tap ends.
    connect(footer, &TableOrderCartFooter::actionTapped, this, [this](TableOrderToolbarAction action) {
        // The feed is the timer's context, so a tap still waiting is dropped if the feed is
        // destroyed first.
        QTimer::singleShot(0, this, [this, action] { emit actionTapped(action); });
    });
    connect(footer, &TableOrderCartFooter::disabledActionTapped, this, &TableOrderRegionFeed::disabledActionTapped);
    connect(footer, &TableOrderCartFooter::tableNoteTapped, this, [this, c] {
        // The tile has no disabled state to rely on here, so a tap during running work, or on an
        // inactive controller, is swallowed.
        if (c->busy() || c->lineBusy() || !c->active())
            return;
        emit tableNoteTapped();
    });
    footer->showState(cartFooterState());
}

CartFooterState TableOrderRegionFeed::cartFooterState() const
{
    CartFooterState s;
    const PosOrderStateModel &model = m_controller->orderState();
    s.totals = TableOrderFigures::totalRows(model, m_controller->taxesApply(), m_controller->discount());
    s.currencyUnit = m_controller->menu().currencyUnit();
    // The hint needs both the mode and the right to print.
    s.printHint = m_controller->partialPrintMode() && m_controller->perms().canPrintStationAll();
    s.noteTile = m_controller->menu().requiresKitchen();
    const auto &state = model.state();
    // Trimmed, so a note of blanks counts as none; without an order state it is empty as well.
    s.tableNote = state ? state->notes().trimmed() : QString();
    TableOrderToolbarFacts facts = m_controller->toolbarFacts();
    // The settling flag is put on this copy of the facts before the buttons are chosen, because
    // both the choice and the enabling below read it.
    facts.settling = m_controller->settling();
    s.buttons = TableOrderToolbarActions::cartButtons(facts);
    // The enabled buttons are a subset of the shown ones in the same order; the rest stay visible
    // but disabled.
    for (TableOrderToolbarAction a : s.buttons)
        if (TableOrderToolbarActions::cartButtonEnabled(a, facts))
            s.enabledButtons << a;
    return s;
}

#include "moc_table_order_region_feed.cpp"
