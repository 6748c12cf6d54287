#include "screens/table_order/table_order_region_feed.h"

#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_figures.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"

#include <QTimer>

namespace {

const QString kRegionFeedLog = QStringLiteral("TableOrderScreen: ");

} // namespace

TableOrderRegionFeed::TableOrderRegionFeed(TableOrderScreen *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

void TableOrderRegionFeed::wireToolbar(TableOrderScreenToolbar *toolbar)
{
    m_toolbar = toolbar;
    TableOrderScreen *screen = m_screen;
    connect(toolbar, &TableOrderScreenToolbar::backTapped, screen,
            [screen] { posRunDetached(screen->leave(), kRegionFeedLog); });
    connect(toolbar, &TableOrderScreenToolbar::menuTapped, screen, &TableOrderScreen::openMenuDrawer);
    connect(toolbar, &TableOrderScreenToolbar::actionTapped, screen, &TableOrderScreen::runAction);
    const auto show = [this] { showToolbar(false); };
    TableOrderScreenController *c = screen->controller();
    connect(c, &TableOrderScreenController::toolbarActionsChanged, toolbar, show);
    connect(c, &TableOrderScreenController::toolbarChanged, toolbar, show);
    connect(c, &TableOrderScreenController::orderPresenceRevisionChanged, toolbar, show);
    connect(c, &TableOrderScreenController::cartRevisionChanged, toolbar, show);
}

void TableOrderRegionFeed::showToolbar(bool arrange)
{
    if (m_toolbar)
        m_toolbar->showState(toolbarState(), arrange);
}

OrderToolbarState TableOrderRegionFeed::toolbarState() const
{
    OrderToolbarState s;
    s.pageSize = m_screen->size();
    s.facts = m_screen->toolbarFacts();
    s.tableLabel = m_screen->inputs().tableLabel;
    s.tableDisplayText = m_screen->tableDisplayText();
    s.orderId = m_screen->orderId();
    return s;
}

void TableOrderRegionFeed::wireMenuBrowser(MenuBrowserPanel *browser)
{
    TableOrderScreen *screen = m_screen;
    const auto show = [screen, browser] {
        if (browser->menu() != screen->menuIndex())
            browser->setMenu(screen->menuIndex());
        browser->showState({screen->selectedCategoryId(), screen->searchQuery(), screen->barcodeScanningEnabled(),
                            screen->currencyUnit()});
    };
    connect(screen->controller(), &TableOrderScreenController::menuChanged, browser, show);
    connect(browser, &MenuBrowserPanel::categoryTapped, screen, &TableOrderScreen::openCategory);
    connect(browser, &MenuBrowserPanel::backTapped, screen, &TableOrderScreen::backToCategories);
    connect(browser, &MenuBrowserPanel::itemTapped, screen, &TableOrderScreen::tapMenuItem);
    show();
}

void TableOrderRegionFeed::wireCart(TableOrderCartPanel *panel)
{
    // The footer first: its placement follows once the panel knows its lines.
    wireCartFooter(panel->footer());
    const auto show = [this, panel] { panel->showState(cartPanelState()); };
    connect(&m_screen->orderState(), &PosOrderStateModel::versionChanged, panel, [panel, show] {
        show();
        panel->linesChanged();
    });
    connect(m_screen->controller(), &TableOrderScreenController::cartLineChanged, panel, [panel, show] {
        show();
        panel->cartChanged();
    });
    connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, panel, show);
    show();
}

CartPanelState TableOrderRegionFeed::cartPanelState() const
{
    const PosL10n &l10n = posL10n();
    CartPanelState s;
    s.title = m_screen->useMarketLabels()
                  ? l10n.t(QStringLiteral("order.marketOrderTitle"))
                  : l10n.t(QStringLiteral("order.table"), {{QStringLiteral("table"), m_screen->tableDisplayText()}});
    s.orderId = m_screen->orderId();
    s.lineBusy = m_screen->controller()->lineBusy();
    return s;
}

CartLineCardFacts TableOrderRegionFeed::cartLineFacts(qint64 lineId) const
{
    CartLineCardFacts f;
    f.requiresKitchen = m_screen->requiresKitchen();
    f.perms = m_screen->perms();
    f.partialPrintMode = m_screen->partialPrintMode();
    f.selected = m_screen->flow()->session()->printLineIds.contains(lineId);
    f.lineBusy = m_screen->controller()->lineBusy();
    f.currencyUnit = m_screen->currencyUnit();
    return f;
}

void TableOrderRegionFeed::wireCartFooter(TableOrderCartFooter *footer)
{
    TableOrderScreen *screen = m_screen;
    TableOrderScreenController *c = screen->controller();
    const auto show = [this, footer] { footer->showState(cartFooterState()); };
    connect(&screen->orderState(), &PosOrderStateModel::versionChanged, footer, show);
    connect(c, &TableOrderScreenController::cartRevisionChanged, footer, show);
    connect(c, &TableOrderScreenController::busyChanged, footer, show);
    connect(c, &TableOrderScreenController::settlingChanged, footer, show);
    connect(c, &TableOrderScreenController::orderPresenceRevisionChanged, footer, show);
    // The totals' labels are in the interface language.
    connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, footer, show);
    // At the next turn: the action may change what the footer shows while the tap ends.
    connect(footer, &TableOrderCartFooter::actionTapped, screen, [screen](TableOrderToolbarAction action) {
        QTimer::singleShot(0, screen, [screen, action] { screen->runAction(action); });
    });
    connect(footer, &TableOrderCartFooter::tableNoteTapped, screen, [screen, c] {
        if (c->busy() || c->lineBusy() || !screen->isMounted())
            return;
        emit screen->tableNoteEditorRequested();
    });
    show();
}

CartFooterState TableOrderRegionFeed::cartFooterState() const
{
    CartFooterState s;
    const PosOrderStateModel &model = m_screen->orderState();
    s.totals = TableOrderFigures::totalRows(model, m_screen->taxesApply(), m_screen->discount());
    s.currencyUnit = m_screen->currencyUnit();
    s.printHint = m_screen->partialPrintMode() && m_screen->perms().canPrintStationAll();
    s.noteTile = m_screen->requiresKitchen();
    const auto &state = model.state();
    s.tableNote = state ? state->notes().trimmed() : QString();
    TableOrderToolbarFacts facts = m_screen->toolbarFacts();
    facts.settling = m_screen->controller()->settling();
    s.buttons = TableOrderToolbarActions::cartButtons(facts);
    for (TableOrderToolbarAction a : s.buttons)
        if (TableOrderToolbarActions::cartButtonEnabled(a, facts))
            s.enabledButtons << a;
    return s;
}
