// The floor-plan editor's rules on the tables overview: the working copy, the name field, every
// layout change and the save.
#include "data/pos_repositories.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_edit_rules.h"
#include "screens/tables/tables_overview_screen.h"

#include <QPointer>

bool TablesOverviewScreen::mayLayout() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan"));
}

bool TablesOverviewScreen::layoutEditable() const
{
    return m_controller->editing() && mayLayout() && !m_floors.isEmpty();
}

std::optional<int> TablesOverviewScreen::selectedInside() const
{
    if (!m_selectedIndex || m_floorIndex < 0 || m_floorIndex >= m_floors.size())
        return std::nullopt;
    if (*m_selectedIndex < 0 || *m_selectedIndex >= m_floors[m_floorIndex].tables().size())
        return std::nullopt;
    return m_selectedIndex;
}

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

void TablesOverviewScreen::syncNameField()
{
    if (m_floors.isEmpty()) {
        m_nameField.clear();
        return;
    }
    const std::optional<int> selected = selectedInside();
    m_nameField = selected ? currentFloor().tables()[*selected].label() : currentFloor().name();
}

void TablesOverviewScreen::setNameField(const QString &text)
{
    m_nameField = text;
}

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

void TablesOverviewScreen::commitPendingName()
{
    if (!layoutEditable())
        return;
    const QString text = m_nameField.trimmed();
    if (text.isEmpty())
        return;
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
    commitPendingName();
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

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
    if (!m_controller->editing() || !mayLayout())
        return;
    if (isDelivery()) {
        snack(posL10n().t(QStringLiteral("delivery.singleFloor")));
        return;
    }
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
    const PosFloorView floor = currentFloor();
    QList<PosFloorTableView> tables = floor.tables();
    const QString prefix = isDelivery() ? QStringLiteral("D") : QStringLiteral("A");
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
    if (!m_selectedIndex || !layoutEditable())
        return;
    if (selected)
        mutateCurrentFloorTables([i = *selected](QList<PosFloorTableView> &tables) { tables.removeAt(i); });
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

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
        co_await repos->cacheInvalidation.onFloorPlanSaved();
        if (!self)
            co_return;
        if (PosPageRoute::isShown(this)) {
            m_floors = FloorPlanMapper::filterSection(
                FloorPlanMapper::deepCopyFloors(FloorPlanMapper::floorsFromEntity(saved)), section);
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
