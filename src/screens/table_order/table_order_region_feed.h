#pragma once

#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_toolbar_actions.h"

#include <QObject>
#include <QSize>

class MenuBrowserPanel;
class TableOrderCartFooter;
class TableOrderCartPanel;
class TableOrderScreenToolbar;
struct CartFooterState;
struct CartLineCardFacts;
struct CartPanelState;
struct OrderToolbarState;

// Tells the table-order screen's regions what to show and carries their taps on. Each region is
// given its state, made from the controller's, when the controller's one announcement names a
// part that region shows; the regions' intents leave as this feed's signals, which the page turns
// into its operations (they check their conditions again when they start).
class TableOrderRegionFeed : public QObject
{
    Q_OBJECT

public:
    TableOrderRegionFeed(TableOrderScreenController *controller, QObject *parent);

    void wireToolbar(TableOrderScreenToolbar *toolbar);
    void wireMenuBrowser(MenuBrowserPanel *browser);
    // After the page has started: the cart reads the table's flow.
    void wireCart(TableOrderCartPanel *panel);

    // The toolbar's form and widths follow the page's size.
    void setPageSize(QSize size) { m_pageSize = size; }
    // `arrange`: the window's size or the page's flags may have changed the toolbar's form.
    void showToolbar(bool arrange);

    OrderToolbarState toolbarState() const;
    CartPanelState cartPanelState() const;
    CartLineCardFacts cartLineFacts(qint64 lineId) const;
    // The figures, the note, and the order buttons this actor may use, enabled as the order and
    // the running work allow.
    CartFooterState cartFooterState() const;

signals:
    void backTapped();
    void menuDrawerTapped();
    void actionTapped(TableOrderToolbarAction action);
    void disabledActionTapped(TableOrderToolbarAction action);
    void categoryTapped(qint64 categoryId);
    void categoriesTapped();
    void menuItemTapped(int itemRow);
    // The cart's table-note tile, while nothing was busy.
    void tableNoteTapped();

private:
    void wireCartFooter(TableOrderCartFooter *footer);
    void showRegions(TableOrderScreenController::Parts parts);

    TableOrderScreenController *m_controller;
    QSize m_pageSize;
    TableOrderScreenToolbar *m_toolbar = nullptr;
    MenuBrowserPanel *m_browser = nullptr;
    TableOrderCartPanel *m_cart = nullptr;
};
