#pragma once

#include <QObject>

class MenuBrowserPanel;
class TableOrderCartFooter;
class TableOrderCartPanel;
class TableOrderScreen;
class TableOrderScreenToolbar;
struct CartFooterState;
struct CartLineCardFacts;
struct CartPanelState;
struct OrderToolbarState;

// Tells the table-order screen's regions what to show and carries their taps back. Each region is
// given its state, made from the screen's state, whenever the controller, the order or the
// language says that state changed; a region's intents become the screen's operations, which
// check their conditions again when they start.
class TableOrderRegionFeed : public QObject
{
    Q_OBJECT

public:
    explicit TableOrderRegionFeed(TableOrderScreen *screen);

    void wireToolbar(TableOrderScreenToolbar *toolbar);
    void wireMenuBrowser(MenuBrowserPanel *browser);
    // After the screen has started: the cart reads the table's flow.
    void wireCart(TableOrderCartPanel *panel);

    // `arrange`: the window's size or the page's flags may have changed the toolbar's form.
    void showToolbar(bool arrange);

    OrderToolbarState toolbarState() const;
    CartPanelState cartPanelState() const;
    CartLineCardFacts cartLineFacts(qint64 lineId) const;
    // The figures, the note, and the order buttons this actor may use, enabled as the order and
    // the running work allow.
    CartFooterState cartFooterState() const;

private:
    void wireCartFooter(TableOrderCartFooter *footer);

    TableOrderScreen *m_screen;
    TableOrderScreenToolbar *m_toolbar = nullptr;
};
