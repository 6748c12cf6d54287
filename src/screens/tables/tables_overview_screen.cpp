/*
 * Shows one floor's tables as a board under a header, with an editor sidebar laid over the board's
 * left edge. The widgets keep only view state: redraw() reads the floors, flags and rights back
 * from the controller and hands them on. Input travels the other way, as signals from the buttons,
 * footer, board and sidebar to the controller, its editor or its actions, and the controller's
 * changed signal leads back to redraw(). A patch to one table takes a shorter path that repaints a
 * single card and the counts. Construction has a fixed order: build, connect, draw, then start
 * loading.
 */
#include "screens/tables/tables_overview_screen.h"

#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "screens/tables/floor_footer_block.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_plan_edit_rules.h"
#include "screens/tables/floor_plan_editor.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/floor_stats_block.h"
#include "screens/tables/floor_strip.h"
#include "screens/tables/shift_tables_summary_dialog.h"
#include "screens/tables/tables_header_buttons.h"
#include "screens/tables/tables_overview_actions.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/pos_snack_bar.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace PosLayouting;

namespace {

// The board beside the editor's sidebar, dimmed; taps pass through to the board. Its left edge
// carries the sidebar's shadow.
class TablesEditorDim : public QWidget
{
public:
    explicit TablesEditorDim(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("sidebarDim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With no background painted first, the translucent fill lies over the board's own pixels.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), posRoleColor(PosColorRole::shade, 0.14));
        // The shadow is laid over the even dim, so the two add up at the sidebar's edge and only
        // the 0.14 fill is left from 14 pixels on.
        QLinearGradient shade(0, 0, 14, 0);
        shade.setColorAt(0, posRoleColor(PosColorRole::shade, 0.18));
        shade.setColorAt(1, posRoleColor(PosColorRole::shade, 0.0));
        painter.fillRect(QRect(0, 0, 14, height()), shade);
    }
};

} // namespace

TablesOverviewScreen::TablesOverviewScreen(Inputs inputs, QWidget *parent)
    : TablesOverviewScreen(std::move(inputs), parent, Options())
{
}

// The controller has to exist before the body runs: buildPage() reads its inputs and rights, and
// connectController() its editor and actions. Both arguments are moved into it, so from here on
// they are read back through m_controller.
TablesOverviewScreen::TablesOverviewScreen(Inputs inputs, QWidget *parent, Options options)
    : PosHomeTabBody(parent)
    , m_controller(new FloorOverviewController(std::move(inputs), std::move(options), this))
{
    setObjectName(QStringLiteral("tablesOverview"));
    buildPage();
    connectController();
    // Registered only after buildPage(), because retranslate() touches the stats, footer and
    // buttons.
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    // Gives the page a consistent first picture before any load has begun. The signals are already
    // connected by then, so whatever start() reports early reaches the page.
    redraw();
    // Started after the host has placed the page.
    m_controller->start();
}

TablesOverviewScreen::~TablesOverviewScreen() = default;

FloorPlanEditor *TablesOverviewScreen::editor() const
{
    return m_controller->editor();
}

TablesOverviewActions *TablesOverviewScreen::actions() const
{
    return m_controller->actions();
}

// Null while there is no error. Each redraw() drops the current banner and builds another if the
// error remains, so callers must not keep the pointer.
PosAppErrorState *TablesOverviewScreen::errorBanner() const
{
    return m_banner;
}

FloorStrip *TablesOverviewScreen::floorStrip() const
{
    return m_footer->strip();
}

QLabel *TablesOverviewScreen::editHint() const
{
    return m_footer->editHint();
}

QToolButton *TablesOverviewScreen::registerSetupButton() const
{
    return m_buttons->registerSetupButton();
}

QToolButton *TablesOverviewScreen::refreshMenuButton() const
{
    return m_buttons->refreshMenuButton();
}

QToolButton *TablesOverviewScreen::recallButton() const
{
    return m_buttons->recallButton();
}

QToolButton *TablesOverviewScreen::settingsReportsButton() const
{
    return m_buttons->settingsReportsButton();
}

QToolButton *TablesOverviewScreen::settingsButton() const
{
    return m_buttons->settingsButton();
}

QToolButton *TablesOverviewScreen::optionsButton() const
{
    return m_buttons->optionsButton();
}

void TablesOverviewScreen::setOpenTableId(std::optional<qint64> id)
{
    m_controller->setOpenTableId(id);
}

// The header was given the name once, in buildPage(), so it has to be told as well as the
// controller.
void TablesOverviewScreen::setRestaurantName(const QString &name)
{
    m_controller->setRestaurantName(name);
    m_header->setRestaurantName(name);
}

void TablesOverviewScreen::openShiftSummary()
{
    // Asked again at the moment of opening, since buildPage() sets the header's enabled state only
    // once and that state may be older than the answer here.
    if (!m_controller->rights().shiftSummary())
        return;
    FloorOverviewController::run(ShiftTablesSummaryDialog::show(this, m_controller->inputs().repositories));
}

// ---- page ----

void TablesOverviewScreen::buildPage()
{
    const Inputs &in = m_controller->inputs();
    // Both pages are built once and stay alive; redraw() only picks the one on top. That is why
    // the header, footer and canvas can be updated even while the loading view is showing.
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(PosPadding::none);

    m_loadingView = new QWidget(this);
    m_loadingView->setObjectName(QStringLiteral("tablesLoading"));
    // A plain QWidget lets its parent show through. With this flag Qt fills it with the palette's
    // Window colour, which is set to white just below.
    m_loadingView->setAutoFillBackground(true);
    QPalette white = m_loadingView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_loadingView->setPalette(white);
    auto *ring = new PosProgressRing(36, posRoleColor(PosColorRole::accent), 3, m_loadingView);
    Column{Stretch{}, Item{ring, 0, Qt::AlignCenter}, Stretch{}}.attachTo(m_loadingView);
    m_pages->addWidget(m_loadingView);

    m_readyView = new QWidget(this);
    m_header = new PosShellPageHeader(in.titleKey, in.permissions, in.restaurantName, m_readyView);
    connect(m_header, &PosShellPageHeader::logoutRequested, this, [this] {
        // Looked up when the signal arrives, not at construction. The callback may be unset, and
        // the request then does nothing.
        if (m_controller->inputs().onLogout)
            m_controller->inputs().onLogout();
    });
    connect(m_header, &PosShellPageHeader::shiftSummaryRequested, this, &TablesOverviewScreen::openShiftSummary);
    m_header->setShiftSummaryEnabled(m_controller->rights().shiftSummary());
    // The page never widens its window: on a narrow one the header's row gives way (its title
    // elides) instead of pushing the window past the screen.
    m_header->setMinimumWidth(1);

    // Read once, at construction. Later redraws pass only the busy, refreshing and editing flags,
    // so a right that changes afterwards does not come through here again.
    TablesHeaderButtons::Present present;
    present.registerSetup = bool(in.onOpenRegisterSetup);
    present.recall = m_controller->rights().recall();
    present.reports = m_controller->rights().reports();
    present.settings = m_controller->rights().settings();
    // This follows edit() and not layout(), because a market-mode user without the floor-plan
    // right still needs the panel for park tables.
    present.options = m_controller->rights().edit();
    m_buttons = new TablesHeaderButtons(present, m_readyView);
    m_header->setActions(m_buttons->widgets());

    m_stats = new FloorStatsBlock;
    m_header->setBottom(m_stats);
    m_footer = new FloorFooterBlock;
    m_header->setFooter(m_footer);

    m_canvas = new FloorPlanCanvas(m_readyView);
    m_canvas->setObjectName(QStringLiteral("floorCanvas"));
    // Kept as a member because redrawBanner() inserts into this column by position; a change to
    // the order here means checking that index too. The canvas has the stretch of 1 and so takes
    // the spare height.
    m_readyColumn = Column{Spacing{PosSpace::none}, m_header, Item{m_canvas, 1}}.attachTo(m_readyView);
    m_pages->addWidget(m_readyView);
    // Has to come after the canvas exists, since the sidebar code installs an event filter on it.
    buildSidebar();
}

void TablesOverviewScreen::connectController()
{
    // The lambdas below that capture one of these raw pointers also name the same object as the
    // connection's context, so Qt drops the connection when that object is destroyed.
    FloorOverviewController *c = m_controller;
    FloorPlanEditor *editor = c->editor();
    TablesOverviewActions *actions = c->actions();
    connect(c, &FloorOverviewController::changed, this, &TablesOverviewScreen::redraw);
    connect(c, &FloorOverviewController::loadFinished, this, &TablesOverviewScreen::loadFinished);
    connect(c, &FloorOverviewController::tablePatched, this, &TablesOverviewScreen::redrawPatchedTable);
    // Patched cards are repainted one by one through tablePatched, which leaves the counts alone.
    // They are brought up to date here without a full redraw, and redrawn() is emitted so that
    // listeners hear of patches too.
    connect(c, &FloorOverviewController::patchesApplied, this, [this] {
        refreshStats(m_controller->currentFloor());
        emit redrawn();
    });
    connect(c, &FloorOverviewController::message, this, &TablesOverviewScreen::snack);
    connect(c, &FloorOverviewController::failed, this, &TablesOverviewScreen::failureSnack);
    // The text arrives ready to show, so it does not go through failureSnack(), which expects an
    // exception. The same rule holds: nothing appears unless this page is the one shown.
    connect(actions, &TablesOverviewActions::menuRefreshFailed, this, [this](const QString &text) {
        if (PosPageRoute::isShown(this))
            PosSnackBar::showFailure(this, text);
    });

    connect(m_buttons, &TablesHeaderButtons::registerSetupRequested, actions, &TablesOverviewActions::openRegisterSetup);
    connect(m_buttons, &TablesHeaderButtons::refreshMenuRequested, actions,
            [actions] { FloorOverviewController::run(actions->refreshMenu()); });
    connect(m_buttons, &TablesHeaderButtons::recallRequested, actions,
            [actions] { FloorOverviewController::run(actions->recallInvoice()); });
    connect(m_buttons, &TablesHeaderButtons::settingsReportsRequested, actions,
            &TablesOverviewActions::openSettingsReports);
    connect(m_buttons, &TablesHeaderButtons::optionsRequested, editor, &FloorPlanEditor::toggleEditor);
    connect(m_footer, &FloorFooterBlock::floorSelected, c, &FloorOverviewController::selectFloor);
    connect(m_canvas, &FloorPlanCanvas::tableTapped, c, [c](const PosFloorTableView &table, int index) {
        FloorOverviewController::run(c->openTable(table, index));
    });
    // The editor finds the table by its index, so the table view that comes with the signal is
    // dropped.
    connect(m_canvas, &FloorPlanCanvas::tableMoved, editor,
            [editor](const PosFloorTableView &, int index, double x, double y) { editor->moveTable(index, x, y); });
}

void TablesOverviewScreen::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_stats->setCaptions({l10n.t(QStringLiteral("tables.statFree")), l10n.t(QStringLiteral("tables.statBusy")),
                          l10n.t(QStringLiteral("tables.statTotal")), l10n.t(QStringLiteral("tables.legendFree")),
                          l10n.t(QStringLiteral("tables.legendBusy"))});
    m_footer->retranslate();
    m_buttons->retranslate();
    // The banner has no retranslation step of its own; redraw() replaces it with a new one.
    redraw();
}

void TablesOverviewScreen::redraw()
{
    const FloorOverviewController *c = m_controller;
    const bool editing = c->editing();
    // The loading view is only for a load with nothing to show yet. A reload with floors present
    // keeps the board on screen, and a load that ends without floors also switches to the ready
    // view, which is where the error banner sits.
    m_pages->setCurrentWidget(c->loading() && c->floors().isEmpty() ? m_loadingView : m_readyView);
    m_buttons->showState({.busy = c->busy(), .menuRefreshing = c->menuRefreshing(), .editing = editing});
    redrawBanner();

    const PosFloorView floor = c->currentFloor();
    refreshStats(floor);
    FloorFooterBlock::State footer;
    for (const PosFloorView &f : c->floors())
        footer.floorNames << f.name();
    footer.current = c->floorIndex();
    footer.editing = editing;
    m_footer->showState(footer);

    FloorPlanCanvas::State board;
    // Editing alone is not enough: market mode lets a user into the editor without the layout
    // right. The board then stays an ordinary one, with the grid and selection fields left at
    // their defaults.
    board.editorBoard = editing && c->rights().layout();
    if (board.editorBoard) {
        board.showGrid = floor.showGrid();
        board.gridSize = FloorPlanEditRules::boardGrid(floor.gridSize());
        board.snapToGrid = floor.snapToGrid();
        board.selected = c->selectedIndex();
    }
    board.tables = floor.tables();
    m_canvas->showState(board);
    redrawSidebar();
    // Emitted last, when the banner, footer, board and sidebar have all been brought up to date.
    emit redrawn();
}

void TablesOverviewScreen::redrawBanner()
{
    // The error banner above the canvas, built anew for each failure.
    const std::optional<FloorOverviewController::Error> &error = m_controller->error();
    // A press on the banner's retry can lead back here through load() while that press is still
    // being handled. So the banner is hidden at once but deleted only when control returns to the
    // event loop.
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (!error)
        return;
    FloorOverviewController *c = m_controller;
    // Captures the controller and not the banner, which the next redraw() replaces.
    const auto retry = [c] { FloorOverviewController::run(c->load()); };
    // The error holds either an exception or a ready-made text. The text case is shown under the
    // unknown kind, and std::get would throw if the variant ever gained a third alternative.
    if (const auto *failure = std::get_if<std::exception_ptr>(&*error))
        m_banner = PosAppErrorState::fromError(*failure, retry, PosErrorLayout::banner, m_readyView);
    else
        m_banner = new PosAppErrorState(AppErrorKind::unknown, std::get<QString>(*error), retry, PosErrorLayout::banner,
                                        m_readyView);
    m_banner->setObjectName(QStringLiteral("floorError"));
    m_readyColumn->insertWidget(1, m_banner);
}

// The size test must come before at(), which may not be given an index past the end. The id test
// catches a board whose order differs from the controller's: if the canvas holds ids 5, 8, 9 and a
// patch for id 9 comes with index 1, place 1 holds 8 and nothing is painted.
void TablesOverviewScreen::redrawPatchedTable(int floorIndex, int index, const PosFloorTableView &table)
{
    // Only a card the canvas shows in that place is repainted; anything else waits for a redraw.
    if (floorIndex == m_controller->floorIndex() && index < m_canvas->tables().size()
        && m_canvas->tables().at(index).id() == table.id())
        m_canvas->setTable(index, table);
}

void TablesOverviewScreen::refreshStats(const PosFloorView &floor)
{
    // Only open tables are counted and the free ones are the rest, so the two figures add up to
    // the total: 12 tables with 5 open give 7 free, 5 busy, 12 in all. An empty floor gives three
    // zeros.
    int open = 0;
    for (const PosFloorTableView &t : floor.tables())
        open += t.isOpen() ? 1 : 0;
    const int total = int(floor.tables().size());
    m_stats->setCounts(total - open, open, total);
}

void TablesOverviewScreen::updateHeaderScale()
{
    const double scale = PosLayout::of(this).homeHeaderScale();
    m_stats->setScale(scale);
    m_footer->setScale(scale);
}

void TablesOverviewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeaderScale();
    // The sidebar's width is capped by this screen's own width, so it is placed again here and not
    // only when the canvas changes.
    placeSidebar();
}

void TablesOverviewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The scale is read again on showing, because the layout it comes from may have changed
    // without this page being resized.
    updateHeaderScale();
}

void TablesOverviewScreen::snack(const QString &text)
{
    // A message that arrives while another page is shown is dropped, not kept for later.
    if (PosPageRoute::isShown(this))
        PosSnackBar::showMessage(this, text);
}

void TablesOverviewScreen::failureSnack(const std::exception_ptr &error)
{
    if (PosPageRoute::isShown(this))
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(error));
}

// ---- the editor's sidebar ----

int TablesOverviewScreen::sidebarWidth() const
{
    // The layout's width, but never more than the screen's, rounded to whole pixels: a wanted
    // 380.6 gives 381 on a screen 1024 wide and 320 on one 320 wide. The explicit double is there
    // because width() is an int and std::min needs both arguments of one type.
    return int(std::lround(std::min<double>(PosLayout::of(this).floorSidebarWidth(), width())));
}

void TablesOverviewScreen::buildSidebar()
{
    // The dim and the sidebar share the canvas's parent but stay out of the column layout. They
    // lie over the board and are positioned by hand in placeSidebar().
    m_dim = new TablesEditorDim(m_readyView);
    m_dim->hide();
    m_sidebar = new FloorPlanOptionsSidebar(m_readyView);
    m_sidebar->hide();
    m_canvas->installEventFilter(this);

    m_insetAnimation = new QVariantAnimation(this);
    m_insetAnimation->setDuration(220);
    m_insetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Only the board's inset is animated; the sidebar itself appears and disappears at once in
    // redrawSidebar().
    connect(m_insetAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_canvas->setLeftInset(value.toInt()); });

    using Bar = FloorPlanOptionsSidebar;
    FloorPlanOptionsSidebar *bar = m_sidebar;
    FloorPlanEditor *editor = m_controller->editor();
    TablesOverviewActions *actions = m_controller->actions();
    // Market mode is fixed into the connections here for the life of the screen, whereas
    // redrawSidebar() reads it afresh each time.
    const bool counter = m_controller->inputs().marketCounter;
    // Each of these two serves two signals: the panel's own park-table button, connected in both
    // modes, and the general table button, connected to it in market mode only.
    const auto addParkTable = [actions] { FloorOverviewController::run(actions->addParkTable()); };
    const auto removeParkTable = [actions] { FloorOverviewController::run(actions->removeParkTable()); };
    connect(bar, &Bar::closeRequested, editor, &FloorPlanEditor::closeEditor);
    connect(bar, &Bar::saveRequested, editor, [editor] { FloorOverviewController::run(editor->save()); });
    connect(bar, &Bar::showGridChanged, editor, &FloorPlanEditor::setShowGrid);
    connect(bar, &Bar::snapToGridChanged, editor, &FloorPlanEditor::setSnapToGrid);
    connect(bar, &Bar::gridSizeChanged, editor, &FloorPlanEditor::setGridSize);
    // In market mode the panel's table buttons are the register's counter tables.
    if (counter) {
        connect(bar, &Bar::addTableRequested, actions, addParkTable);
        connect(bar, &Bar::removeTableRequested, actions, removeParkTable);
    } else {
        connect(bar, &Bar::addTableRequested, editor, &FloorPlanEditor::addTable);
        connect(bar, &Bar::removeTableRequested, editor, &FloorPlanEditor::removeSelectedTable);
    }
    connect(bar, &Bar::addFloorRequested, editor, &FloorPlanEditor::addFloor);
    connect(bar, &Bar::removeFloorRequested, editor, &FloorPlanEditor::removeFloor);
    connect(bar, &Bar::editFloorNameRequested, editor, &FloorPlanEditor::editFloorName);
    connect(bar, &Bar::nameEdited, editor, &FloorPlanEditor::setNameField);
    connect(bar, &Bar::applyNameRequested, editor, &FloorPlanEditor::applyName);
    connect(bar, &Bar::nudgeRequested, editor, &FloorPlanEditor::nudge);
    connect(bar, &Bar::widthChanged, editor, &FloorPlanEditor::setTableWidth);
    connect(bar, &Bar::heightChanged, editor, &FloorPlanEditor::setTableHeight);
    connect(bar, &Bar::cornerRadiusChanged, editor, &FloorPlanEditor::setTableCornerRadius);
    connect(bar, &Bar::refreshRequested, editor, &FloorPlanEditor::refreshPlan);
    connect(bar, &Bar::addParkTableRequested, actions, addParkTable);
    connect(bar, &Bar::removeParkTableRequested, actions, removeParkTable);
}

void TablesOverviewScreen::redrawSidebar()
{
    const FloorOverviewController *c = m_controller;
    const bool shown = c->sidebarShown();
    // A hidden sidebar is not fed. When it opens, it gets its values here, before it is made
    // visible further down.
    if (shown) {
        const PosFloorView floor = c->currentFloor();
        const std::optional<int> selected = c->selectedInside();
        // The clamp works on qint64 before the cast, because a value beyond int's range would not
        // survive the conversion. A width of 5,000,000 comes out as 1,000,000.
        const auto whole = [](double value) { return int(std::clamp<qint64>(FloorPlanEditRules::truncated(value), -1'000'000, 1'000'000)); };
        FloorPlanOptionsSidebar::Values v;
        v.name = c->nameField();
        v.showGrid = floor.showGrid();
        v.snapToGrid = floor.snapToGrid();
        v.gridSize = int(std::clamp<qint64>(floor.gridSize(), -1'000'000, 1'000'000));
        v.hasSelection = c->selectedIndex().has_value();
        // The index is used on floor.tables() directly, so it comes from selectedInside(), while
        // hasSelection follows selectedIndex(). Without an inside index the three size fields keep
        // their defaults.
        if (selected) {
            const PosFloorTableView &table = floor.tables()[*selected];
            v.tableWidth = whole(table.width());
            v.tableHeight = whole(table.height());
            // A table with no corner radius of its own shows 2 in the panel; nothing is written to
            // the table.
            v.cornerRadius = table.cornerRadius() ? whole(*table.cornerRadius()) : 2;
        }
        v.busy = c->busy();
        v.isDeliverySection = c->isDelivery();
        v.marketCounter = c->inputs().marketCounter;
        // True for a user whom market mode alone lets into the editor: edit() holds but layout()
        // does not.
        v.parkTablesOnly = c->inputs().marketCounter && !c->rights().layout();
        m_sidebar->setValues(v);
    }
    // redraw() comes through here on every change, mostly with the sidebar as it was. Going on
    // regardless would restart the animation each time.
    if (shown == m_drawnSidebar)
        return;
    // Set before placeSidebar(), which reads it to decide whether the dim is shown.
    m_drawnSidebar = shown;
    placeSidebar();
    m_sidebar->setVisible(shown);
    m_sidebar->raise();
    m_insetAnimation->stop();
    // Starting from the present inset avoids a jump when the sidebar is reopened during its
    // closing slide: if the inset has come down to 150, it grows again from 150.
    m_insetAnimation->setStartValue(m_canvas->leftInset());
    m_insetAnimation->setEndValue(shown ? sidebarWidth() : 0);
    m_insetAnimation->start();
}

void TablesOverviewScreen::placeSidebar()
{
    // The dim is created before the sidebar, so this one test covers both.
    if (!m_sidebar)
        return;
    // The canvas, sidebar and dim have the same parent, so this rectangle can be used for all
    // three without converting coordinates.
    const QRect area = m_canvas->geometry();
    const int width = std::min(sidebarWidth(), area.width());
    // Physical geometry: the left edge in every language.
    m_sidebar->setGeometry(QRect(area.left(), area.top(), width, area.height()));
    // The dim takes what the sidebar leaves: a canvas 1000 wide with a sidebar of 320 gives it
    // 680, starting 320 from the canvas's left edge. When the sidebar fills the canvas nothing is
    // left and the dim stays hidden.
    m_dim->setGeometry(QRect(area.left() + width, area.top(), std::max(0, area.width() - width), area.height()));
    const bool dimmed = m_drawnSidebar && area.width() > width;
    m_dim->setVisible(dimmed);
    if (dimmed)
        m_dim->raise();
    // Raised after the dim, so the sidebar ends up on top.
    m_sidebar->raise();
    // With the animation at rest, a width changed by a resize goes straight to the board. While it
    // runs, the inset is left to it, or the two would overwrite each other.
    if (m_drawnSidebar && m_insetAnimation->state() != QAbstractAnimation::Running)
        m_canvas->setLeftInset(width);
}

bool TablesOverviewScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The layout can move or shrink the canvas without the screen being resized, for instance when
    // the error banner is inserted above it. resizeEvent() is not called then, so the sidebar
    // follows the canvas from here. The event is only observed and still reaches the canvas.
    if (watched == m_canvas && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeSidebar();
    return QWidget::eventFilter(watched, event);
}

#include "moc_tables_overview_screen.cpp"
