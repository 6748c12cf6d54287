#pragma once

#include "domain/view_models/pos_floor_view.h"
#include "screens/tables/tables_overview_inputs.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class FloorFooterBlock;
class FloorOverviewController;
class FloorPlanCanvas;
class FloorPlanEditor;
class FloorPlanOptionsSidebar;
class FloorStatsBlock;
class FloorStrip;
class PosAppErrorState;
class PosShellPageHeader;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;
class TablesHeaderButtons;
class TablesOverviewActions;

// The floor plan of one section ("dine_in" on the cashier tab, "delivery" on the delivery tab),
// floor by floor with the live state of every table: a tap opens a table (accepting a waiting
// online order first), the header carries the menu refresh, invoice recall, settings, the shift
// summary and, in market mode, the register's counter tables. The plan reloads every 5 seconds
// (not while idle or editing), on sync events, after a table-order screen closes and with live
// table patches. The page lays out its regions and draws the controller's state into them; the
// controller, the editor and the header actions do the work.
class TablesOverviewScreen : public PosHomeTabBody
{
    Q_OBJECT

public:
    using Inputs = TablesOverviewInputs;
    using Options = TablesOverviewOptions;

    explicit TablesOverviewScreen(Inputs inputs, QWidget *parent = nullptr);
    TablesOverviewScreen(Inputs inputs, QWidget *parent, Options options);
    ~TablesOverviewScreen() override;

    // New inputs from the host: only a changed, set table to open is acted on.
    void setOpenTableId(std::optional<qint64> id) override;
    void setRestaurantName(const QString &name);

    FloorOverviewController *controller() const { return m_controller; }
    FloorPlanEditor *editor() const;
    TablesOverviewActions *actions() const;
    void openShiftSummary();

    // The page's parts.
    PosShellPageHeader *header() const { return m_header; }
    FloorPlanCanvas *canvas() const { return m_canvas; }
    FloorStrip *floorStrip() const;
    FloorStatsBlock *statsBlock() const { return m_stats; }
    PosAppErrorState *errorBanner() const;
    QWidget *loadingView() const { return m_loadingView; }
    QToolButton *registerSetupButton() const;
    QToolButton *refreshMenuButton() const;
    QToolButton *recallButton() const;
    QToolButton *settingsReportsButton() const;
    QToolButton *settingsButton() const;
    QToolButton *optionsButton() const;
    QLabel *editHint() const;
    // The editor's sidebar (hidden outside editing) and the layer that dims the board beside it.
    FloorPlanOptionsSidebar *optionsSidebar() const { return m_sidebar; }
    QWidget *sidebarDim() const { return m_dim; }

signals:
    // The page was brought up to date with the state.
    void redrawn();
    // A load ended (its fetches done, whatever the outcome).
    void loadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPage();
    void buildSidebar();
    void connectController();
    void redrawSidebar();
    // The sidebar at the physical left edge over the canvas, the dimming beside it.
    void placeSidebar();
    int sidebarWidth() const;
    void redraw();
    void redrawBanner();
    void retranslate();
    void redrawPatchedTable(int floorIndex, int index, const PosFloorTableView &table);
    void refreshStats(const PosFloorView &floor);
    void updateHeaderScale();
    void snack(const QString &text);
    void failureSnack(const std::exception_ptr &error);

    FloorOverviewController *m_controller;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_readyView = nullptr;
    QVBoxLayout *m_readyColumn = nullptr;
    PosShellPageHeader *m_header = nullptr;
    TablesHeaderButtons *m_buttons = nullptr;
    FloorStatsBlock *m_stats = nullptr;
    FloorFooterBlock *m_footer = nullptr;
    QPointer<PosAppErrorState> m_banner;
    FloorPlanCanvas *m_canvas = nullptr;
    FloorPlanOptionsSidebar *m_sidebar = nullptr;
    QWidget *m_dim = nullptr;
    QVariantAnimation *m_insetAnimation = nullptr;
    bool m_drawnSidebar = false;
};
