// The floor-plan editor's rules on the tables overview: the working copy, the name field, every
// layout change and the save.
#include "data/pos_repositories.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_plan_edit_rules.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/tables_overview_screen.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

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
        // Qt fills in no background, so the board stays visible under the translucent paint.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PosColors::withAlpha(Qt::black, 0.14));
        // The shadow lies on top of the even dimming: at the left edge 0.14 and 0.18 combine to
        // about 0.29 black, falling back to 0.14 at 14 px.
        QLinearGradient shade(0, 0, 14, 0);
        shade.setColorAt(0, PosColors::withAlpha(Qt::black, 0.18));
        shade.setColorAt(1, PosColors::withAlpha(Qt::black, 0.0));
        painter.fillRect(QRect(0, 0, 14, height()), shade);
    }
};

} // namespace

bool TablesOverviewScreen::mayLayout() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan"));
}

// The common guard for layout changes. It includes a non-empty plan because the callers go on to
// read or replace the current floor.
bool TablesOverviewScreen::layoutEditable() const
{
    return m_controller->editing() && mayLayout() && !m_floors.isEmpty();
}

// Checks the stored index against the current floor, since floors can be replaced while it is
// kept. Index 5 on a floor with 5 tables gives no value, so callers may index with the result
// directly.
std::optional<int> TablesOverviewScreen::selectedInside() const
{
    if (!m_selectedIndex || m_floorIndex < 0 || m_floorIndex >= m_floors.size())
        return std::nullopt;
    if (*m_selectedIndex < 0 || *m_selectedIndex >= m_floors[m_floorIndex].tables().size())
        return std::nullopt;
    return m_selectedIndex;
}

// Closing here starts no load, unlike closeEditor(). Opening with the layout right first copies
// the floors, so edits work on a separate set.
void TablesOverviewScreen::toggleEditor()
{
    if (!mayEdit())
        return;
    if (m_controller->editing()) {
        // The floors stay as they are, unsaved changes included, until a load applies.
        m_controller->setEditing(false);
        m_selectedIndex = std::nullopt;
        m_controller->bump();
        return;
    }
    // Without the right (market mode only) the counter-table controls open over the home board.
    if (mayLayout())
        m_floors = FloorPlanMapper::deepCopyFloors(m_floors);
    m_controller->setEditing(true);
    syncNameField();
    m_controller->bump();
}

// The load started last brings back the stored plan, which replaces unsaved edits once it applies.
void TablesOverviewScreen::closeEditor()
{
    m_controller->setEditing(false);
    m_selectedIndex = std::nullopt;
    m_controller->bump();
    run(load());
}

void TablesOverviewScreen::refreshPlan()
{
    run(load());
}

// One text field serves two names: the selected table's label or, with no valid selection, the
// floor's name. Calling this overwrites typed text, so callers that want to keep it run
// commitPendingName() first.
void TablesOverviewScreen::syncNameField()
{
    if (m_floors.isEmpty()) {
        m_nameField.clear();
        return;
    }
    const std::optional<int> selected = selectedInside();
    m_nameField = selected ? currentFloor().tables()[*selected].label() : currentFloor().name();
}

// Only remembers the text. The plan changes when commitPendingName() runs, so typing does not
// cause a redraw from here.
void TablesOverviewScreen::setNameField(const QString &text)
{
    m_nameField = text;
}

// Works on a copy of the list and writes it back as a new floor value. The callback runs before
// this returns, so it may hold references to the caller's locals.
void TablesOverviewScreen::mutateCurrentFloorTables(const std::function<void(QList<PosFloorTableView> &)> &change)
{
    if (m_floorIndex < 0 || m_floorIndex >= m_floors.size())
        return;
    QList<PosFloorTableView> tables = m_floors[m_floorIndex].tables();
    change(tables);
    m_floors[m_floorIndex] = m_floors[m_floorIndex].copyWith({.tables = tables});
    m_controller->bump();
}

void TablesOverviewScreen::updateFloor(const PosFloorView &floor)
{
    if (m_floorIndex < 0 || m_floorIndex >= m_floors.size())
        return;
    m_floors[m_floorIndex] = floor;
    m_controller->bump();
}

// Writes the typed name into the plan. It runs before steps that change the selection, add
// something or save, as the text would otherwise be lost or land on the wrong item. Blank text is
// ignored: a name can be replaced here but not emptied.
void TablesOverviewScreen::commitPendingName()
{
    if (!layoutEditable())
        return;
    const QString text = m_nameField.trimmed();
    if (text.isEmpty())
        return;
    // Tests the raw index on purpose of meaning: a selection that no longer fits the floor must
    // not let a table's text become the floor's name. The range check below then ends the call.
    if (!m_selectedIndex) {
        if (currentFloor().name() != text)
            updateFloor(currentFloor().copyWith({.name = text}));
        return;
    }
    const int index = *m_selectedIndex;
    if (!selectedInside() || currentFloor().tables()[index].label() == text)
        return;
    mutateCurrentFloorTables([index, text](QList<PosFloorTableView> &tables) {
        tables[index] = tables[index].copyWith({.label = text});
    });
}

// The sync afterwards shows the name as stored, so " A5 " becomes "A5" in the field.
void TablesOverviewScreen::applyName()
{
    if (!layoutEditable() || m_nameField.trimmed().isEmpty())
        return;
    commitPendingName();
    syncNameField();
    m_controller->bump();
}

void TablesOverviewScreen::editFloorName()
{
    if (!layoutEditable())
        return;
    // Must come before the selection is cleared; afterwards the pending table label would be taken
    // for the floor's name.
    commitPendingName();
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

// The position is stored as given, with no snapping or limits applied here. The moved table
// becomes the selected one, so the field switches to its label.
void TablesOverviewScreen::moveTable(int index, double x, double y)
{
    if (!layoutEditable() || index < 0 || index >= currentFloor().tables().size())
        return;
    mutateCurrentFloorTables([index, x, y](QList<PosFloorTableView> &tables) {
        tables[index] = tables[index].copyWith({.posX = x, .posY = y});
    });
    m_selectedIndex = index;
    syncNameField();
    m_controller->bump();
}

// Replaces the selected table with what the callback returns, and does nothing without edit
// rights, editing mode or a valid selection. The size, corner and nudge setters rely on these
// checks.
void TablesOverviewScreen::changeSelectedTable(const std::function<PosFloorTableView(const PosFloorTableView &)> &change)
{
    const std::optional<int> selected = layoutEditable() ? selectedInside() : std::nullopt;
    if (!selected)
        return;
    mutateCurrentFloorTables([i = *selected, &change](QList<PosFloorTableView> &tables) { tables[i] = change(tables[i]); });
}

void TablesOverviewScreen::setTableWidth(int width)
{
    const double value = FloorPlanEditRules::clampSize(width);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.width = value}); });
}

void TablesOverviewScreen::setTableHeight(int height)
{
    const double value = FloorPlanEditRules::clampSize(height);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.height = value}); });
}

void TablesOverviewScreen::setTableCornerRadius(int radius)
{
    const double value = FloorPlanEditRules::clampCornerRadius(radius);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.cornerRadius = value}); });
}

void TablesOverviewScreen::nudge(int dx, int dy)
{
    const int step = FloorPlanEditRules::nudgeStep(currentFloor());
    // The arguments count as directions, not distances: a dx of 5 becomes 1 and moves the table by
    // one step.
    changeSelectedTable([dx = std::clamp(dx, -1, 1), dy = std::clamp(dy, -1, 1), step](const PosFloorTableView &t) {
        return FloorPlanEditRules::nudged(t, dx, dy, step);
    });
}

void TablesOverviewScreen::setShowGrid(bool on)
{
    if (layoutEditable())
        updateFloor(currentFloor().copyWith({.showGrid = on}));
}

void TablesOverviewScreen::setSnapToGrid(bool on)
{
    if (layoutEditable())
        updateFloor(currentFloor().copyWith({.snapToGrid = on}));
}

void TablesOverviewScreen::setGridSize(int size)
{
    if (layoutEditable())
        updateFloor(currentFloor().copyWith({.gridSize = size}));
}

void TablesOverviewScreen::addFloor()
{
    // layoutEditable() would be too strict here, because it refuses an empty plan and the first
    // floor could then not be added.
    if (!m_controller->editing() || !mayLayout())
        return;
    if (isDelivery()) {
        snack(posL10n().t(QStringLiteral("delivery.singleFloor")));
        return;
    }
    // Done while the old floor is still current, so the typed name goes to it and not to the new
    // one.
    commitPendingName();
    m_floors.append(FloorPlanEditRules::newFloor(posL10n().t(QStringLiteral("tables.newFloor")), m_in.section));
    m_floorIndex = int(m_floors.size()) - 1;
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

void TablesOverviewScreen::removeFloor()
{
    if (!m_controller->editing() || !mayLayout())
        return;
    if (isDelivery()) {
        snack(posL10n().t(QStringLiteral("delivery.singleFloor")));
        return;
    }
    if (m_floors.size() <= 1) {
        snack(posL10n().t(QStringLiteral("tables.keepOneFloor")));
        return;
    }
    // After removing the last of three floors, index 2 no longer fits a list of two and becomes 1.
    // Removing the first keeps index 0, which now shows the next floor.
    m_floors.removeAt(std::clamp(m_floorIndex, 0, int(m_floors.size()) - 1));
    if (m_floorIndex >= m_floors.size())
        m_floorIndex = int(m_floors.size()) - 1;
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

void TablesOverviewScreen::addTable()
{
    if (!layoutEditable())
        return;
    commitPendingName();
    // Read after the commit, so the copy carries the name just typed and the next free label is
    // worked out from current labels.
    const PosFloorView floor = currentFloor();
    QList<PosFloorTableView> tables = floor.tables();
    const QString prefix = isDelivery() ? QStringLiteral("D") : QStringLiteral("A");
    // Label and position are computed from the list before the append: with three tables on the
    // floor, the new one gets position number 3 and ends up at index 3.
    tables.append(FloorPlanEditRules::newTable(
        FloorPlanEditRules::nextTableLabel(tables, prefix),
        FloorPlanEditRules::newTablePosition(int(tables.size()), floor.gridSize())));
    updateFloor(floor.copyWith({.tables = tables}));
    m_selectedIndex = int(tables.size()) - 1;
    syncNameField();
    m_controller->bump();
}

void TablesOverviewScreen::removeSelectedTable()
{
    const std::optional<int> selected = layoutEditable() ? selectedInside() : std::nullopt;
    // Tests the raw index, so a selection that no longer fits the floor is still cleared below,
    // though no table is removed.
    if (!m_selectedIndex || !layoutEditable())
        return;
    if (selected)
        mutateCurrentFloorTables([i = *selected](QList<PosFloorTableView> &tables) { tables.removeAt(i); });
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

// Sends the whole working plan and takes over what the server returns. The payload is built before
// the first wait, so later edits do not reach the request. Failures are sorted after the try
// block, and busy ends there for success and failure alike.
QCoro::Task<void> TablesOverviewScreen::save()
{
    if (!m_controller->editing() || !mayLayout() || m_controller->busy())
        co_return;
    commitPendingName();
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    const QString section = m_in.section;
    // The name is already applied by the commit above; the copy keeps the working floors apart
    // from what is sent.
    const Json payload = FloorPlanMapper::toSavePayload(FloorPlanMapper::deepCopyFloors(m_floors));
    // Busy before the first wait: a second save meanwhile does nothing.
    m_controller->setBusy(true);
    m_controller->setError(std::nullopt);
    std::exception_ptr failure;
    try {
        const PosFloorPlanEntity saved = co_await repos->useCases->commands.saveFloorPlan.execute(payload);
        // Comes before the test of self: the plan has been saved by now, so the caches must learn
        // of it even if the screen is gone.
        co_await repos->cacheInvalidation.onFloorPlanSaved();
        if (!self)
            co_return;
        if (PosPageRoute::isShown(this)) {
            m_floors = FloorPlanMapper::filterSection(
                FloorPlanMapper::deepCopyFloors(FloorPlanMapper::floorsFromEntity(saved)), section);
            m_floorsUnpatched = true;
            // The returned plan, cut down to this section, may hold fewer floors than before; the
            // view then falls back to the first.
            if (m_floorIndex >= m_floors.size())
                m_floorIndex = 0;
            syncNameField();
            m_controller->bump();
            snack(posL10n().t(QStringLiteral("tables.saved")));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && PosPageRoute::isShown(this)) {
        // Rethrowing the kept exception is the way to sort it by type. A duplicate label gets a
        // lasting error text and a shorter passing message, both naming the label.
        try {
            std::rethrow_exception(failure);
        } catch (const PosDomainException &e) {
            if (e.key() == QLatin1String("floor_plan.duplicate_label")) {
                const PosL10nParams params{{QStringLiteral("label"), e.label()}};
                m_controller->setError(posL10n().t(QStringLiteral("tables.duplicateTable"), params));
                snack(posL10n().t(QStringLiteral("tables.duplicateShort"), params));
            } else {
                m_controller->setError(e.label());
            }
        } catch (...) {
            m_controller->setError(failure);
        }
    }
    m_controller->setBusy(false);
}

// ---- the sidebar ----

bool TablesOverviewScreen::sidebarShown() const
{
    // In market mode the panel also opens without the layout right, as it then carries the
    // counter-table controls.
    return m_controller->editing() && (mayLayout() || m_in.marketCounter);
}

int TablesOverviewScreen::sidebarWidth() const
{
    // Limited to the screen's own width: a layout width of 320 on a 300 px screen gives 300.
    return int(std::lround(std::min<double>(PosLayout::of(this).floorSidebarWidth(), width())));
}

// Needs the canvas and the ready view to exist. Both new widgets start hidden, and redrawSidebar()
// decides when they appear.
void TablesOverviewScreen::buildSidebar()
{
    m_dim = new TablesEditorDim(m_readyView);
    m_dim->hide();
    m_sidebar = new FloorPlanOptionsSidebar(m_readyView);
    m_sidebar->hide();
    // The panel and its dimming are placed by hand over the canvas, so they have to hear when it
    // moves or changes size.
    m_canvas->installEventFilter(this);

    m_insetAnimation = new QVariantAnimation(this);
    m_insetAnimation->setDuration(220);
    m_insetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_insetAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_canvas->setLeftInset(value.toInt()); });

    FloorPlanOptionsSidebar *bar = m_sidebar;
    connect(bar, &FloorPlanOptionsSidebar::closeRequested, this, &TablesOverviewScreen::closeEditor);
    connect(bar, &FloorPlanOptionsSidebar::saveRequested, this, [this] { run(save()); });
    connect(bar, &FloorPlanOptionsSidebar::showGridChanged, this, &TablesOverviewScreen::setShowGrid);
    connect(bar, &FloorPlanOptionsSidebar::snapToGridChanged, this, &TablesOverviewScreen::setSnapToGrid);
    connect(bar, &FloorPlanOptionsSidebar::gridSizeChanged, this, &TablesOverviewScreen::setGridSize);
    // In market mode the panel's table buttons are the register's counter tables.
    connect(bar, &FloorPlanOptionsSidebar::addTableRequested, this, [this] {
        if (m_in.marketCounter)
            run(addParkTable());
        else
            addTable();
    });
    connect(bar, &FloorPlanOptionsSidebar::removeTableRequested, this, [this] {
        if (m_in.marketCounter)
            run(removeParkTable());
        else
            removeSelectedTable();
    });
    connect(bar, &FloorPlanOptionsSidebar::addFloorRequested, this, &TablesOverviewScreen::addFloor);
    connect(bar, &FloorPlanOptionsSidebar::removeFloorRequested, this, &TablesOverviewScreen::removeFloor);
    connect(bar, &FloorPlanOptionsSidebar::editFloorNameRequested, this, &TablesOverviewScreen::editFloorName);
    connect(bar, &FloorPlanOptionsSidebar::nameEdited, this, &TablesOverviewScreen::setNameField);
    connect(bar, &FloorPlanOptionsSidebar::applyNameRequested, this, &TablesOverviewScreen::applyName);
    connect(bar, &FloorPlanOptionsSidebar::nudgeRequested, this, &TablesOverviewScreen::nudge);
    connect(bar, &FloorPlanOptionsSidebar::widthChanged, this, &TablesOverviewScreen::setTableWidth);
    connect(bar, &FloorPlanOptionsSidebar::heightChanged, this, &TablesOverviewScreen::setTableHeight);
    connect(bar, &FloorPlanOptionsSidebar::cornerRadiusChanged, this, &TablesOverviewScreen::setTableCornerRadius);
    connect(bar, &FloorPlanOptionsSidebar::refreshRequested, this, &TablesOverviewScreen::refreshPlan);
    connect(bar, &FloorPlanOptionsSidebar::addParkTableRequested, this, [this] { run(addParkTable()); });
    connect(bar, &FloorPlanOptionsSidebar::removeParkTableRequested, this, [this] { run(removeParkTable()); });
}

// Refreshes the panel's values on each call while it is shown, but places and animates it only
// when its visibility changes.
void TablesOverviewScreen::redrawSidebar()
{
    const bool shown = sidebarShown();
    if (shown) {
        const PosFloorView floor = currentFloor();
        const std::optional<int> selected = selectedInside();
        // The limit is applied in 64 bits before narrowing to int, so a stored size of
        // 3,000,000,000 shows as 1,000,000 instead of overflowing.
        const auto whole = [](double value) { return int(std::clamp<qint64>(FloorPlanEditRules::truncated(value), -1'000'000, 1'000'000)); };
        FloorPlanOptionsSidebar::Values v;
        v.name = m_nameField;
        v.showGrid = floor.showGrid();
        v.snapToGrid = floor.snapToGrid();
        v.gridSize = int(std::clamp<qint64>(floor.gridSize(), -1'000'000, 1'000'000));
        // This follows the raw selection, while sizes are filled in only for an index that fits
        // the floor; otherwise they keep the defaults of Values.
        v.hasSelection = m_selectedIndex.has_value();
        if (selected) {
            const PosFloorTableView &table = floor.tables()[*selected];
            v.tableWidth = whole(table.width());
            v.tableHeight = whole(table.height());
            // A table without a radius of its own is shown with 2.
            v.cornerRadius = table.cornerRadius() ? whole(*table.cornerRadius()) : 2;
        }
        v.busy = m_controller->busy();
        v.isDeliverySection = isDelivery();
        v.marketCounter = m_in.marketCounter;
        v.parkTablesOnly = m_in.marketCounter && !mayLayout();
        m_sidebar->setValues(v);
    }
    if (shown == m_drawnSidebar)
        return;
    // Set before placeSidebar(), which reads it to decide whether the dimming shows.
    m_drawnSidebar = shown;
    placeSidebar();
    m_sidebar->setVisible(shown);
    m_sidebar->raise();
    m_insetAnimation->stop();
    // Starts from the inset as it stands: reopening while the board is still sliding back at 150
    // goes on from 150 and does not jump.
    m_insetAnimation->setStartValue(m_canvas->leftInset());
    m_insetAnimation->setEndValue(shown ? sidebarWidth() : 0);
    m_insetAnimation->start();
}

// Divides the canvas between panel and dimming. On a canvas 1000 wide with a panel of 320, the
// dimming takes the remaining 680; if the panel fills the canvas, the dimming is hidden.
void TablesOverviewScreen::placeSidebar()
{
    if (!m_sidebar)
        return;
    const QRect area = m_canvas->geometry();
    const int width = std::min(sidebarWidth(), area.width());
    // Physical geometry: the left edge in every language.
    m_sidebar->setGeometry(QRect(area.left(), area.top(), width, area.height()));
    m_dim->setGeometry(QRect(area.left() + width, area.top(), std::max(0, area.width() - width), area.height()));
    const bool dimmed = m_drawnSidebar && area.width() > width;
    m_dim->setVisible(dimmed);
    if (dimmed)
        m_dim->raise();
    // Raised after the dimming, so the panel ends up on top of it.
    m_sidebar->raise();
    // While the animation runs it sets the inset itself, so writing it here would make the board
    // jump. Otherwise the board follows a new width at once.
    if (m_drawnSidebar && m_insetAnimation->state() != QAbstractAnimation::Running)
        m_canvas->setLeftInset(width);
}

bool TablesOverviewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeSidebar();
    // The event is only observed; the base class result is passed on so that the canvas still
    // handles its own resize.
    return QWidget::eventFilter(watched, event);
}
