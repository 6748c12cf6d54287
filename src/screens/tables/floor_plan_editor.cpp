/*
 * Applies the user's edits of floors and tables to the controller's working floors and sends the
 * plan to the repositories. The state lives in the controller: the selection, the name field, the
 * floor index and the floors. An edit checks the rights, builds a changed copy of the floor, puts
 * it back through mutateCurrentFloorTables() or updateFloor(), and bumps the controller. The typed
 * name belongs to whatever is selected, so commitPendingName() has to run before an action that
 * changes the selection or the floor if the text is to be kept.
 */
#include "screens/tables/floor_plan_editor.h"

#include "data/pos_repositories.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_edit_rules.h"

#include <QPointer>

FloorPlanEditor::FloorPlanEditor(FloorOverviewController *controller)
    : QObject(controller)
    , m_c(controller)
{
}

bool FloorPlanEditor::layoutEditable() const
{
    // addFloor() and removeFloor() test the first two conditions themselves, because a first floor
    // must be addable to an empty plan.
    return m_c->editing() && m_c->rights().layout() && !m_c->floors().isEmpty();
}

void FloorPlanEditor::select(std::optional<int> index)
{
    // The index is set before the name field is synced. A typed name that has not been committed
    // is not written here.
    m_c->setSelectedIndex(index);
    m_c->syncNameField();
    m_c->bump();
}

void FloorPlanEditor::toggleEditor()
{
    if (!m_c->rights().edit())
        return;
    if (m_c->editing()) {
        // The floors stay as they are, unsaved changes included, until a load applies.
        m_c->setEditing(false);
        m_c->setSelectedIndex(std::nullopt);
        m_c->bump();
        return;
    }
    // Without the right (market mode only) the counter-table controls open over the home board.
    if (m_c->rights().layout())
        m_c->workingFloors() = FloorPlanMapper::deepCopyFloors(m_c->floors());
    // The copy above has to be made before editing starts, as the edits that follow write to the
    // working floors.
    m_c->setEditing(true);
    m_c->syncNameField();
    m_c->bump();
}

void FloorPlanEditor::closeEditor()
{
    m_c->setEditing(false);
    m_c->setSelectedIndex(std::nullopt);
    m_c->bump();
    // toggleEditor() leaves without a load; here one starts at once, so unsaved changes last only
    // until it applies.
    FloorOverviewController::run(m_c->load());
}

void FloorPlanEditor::refreshPlan()
{
    FloorOverviewController::run(m_c->load());
}

void FloorPlanEditor::setNameField(const QString &text)
{
    m_c->setNameField(text);
}

void FloorPlanEditor::mutateCurrentFloorTables(const std::function<void(QList<PosFloorTableView> &)> &change)
{
    const int index = m_c->floorIndex();
    QList<PosFloorView> &floors = m_c->workingFloors();
    if (index < 0 || index >= floors.size())
        return;
    // The list is copied out, changed and put back with a new floor value. The change runs without
    // any check of table indexes, so callers must validate theirs first. When the floor index is
    // out of range the change does not run and nothing is bumped.
    QList<PosFloorTableView> tables = floors[index].tables();
    change(tables);
    floors[index] = floors[index].copyWith({.tables = tables});
    m_c->bump();
}

void FloorPlanEditor::updateFloor(const PosFloorView &floor)
{
    const int index = m_c->floorIndex();
    QList<PosFloorView> &floors = m_c->workingFloors();
    if (index < 0 || index >= floors.size())
        return;
    // The whole floor is replaced, so the argument must be built from the current floor as it is
    // now; an older copy would undo edits made since.
    floors[index] = floor;
    m_c->bump();
}

void FloorPlanEditor::commitPendingName()
{
    if (!layoutEditable())
        return;
    const QString text = m_c->nameField().trimmed();
    if (text.isEmpty())
        return;
    const PosFloorView floor = m_c->currentFloor();
    // Without a selection the text is the floor's name, otherwise the label of the selected table.
    if (!m_c->selectedIndex()) {
        if (floor.name() != text)
            updateFloor(floor.copyWith({.name = text}));
        return;
    }
    const int index = *m_c->selectedIndex();
    // The selection may point past the floor's tables. selectedInside() is tested first, because
    // the label lookup after it would then be out of range; in that case the text is not written.
    if (!m_c->selectedInside() || floor.tables()[index].label() == text)
        return;
    mutateCurrentFloorTables([index, text](QList<PosFloorTableView> &tables) {
        tables[index] = tables[index].copyWith({.label = text});
    });
}

void FloorPlanEditor::applyName()
{
    if (!layoutEditable() || m_c->nameField().trimmed().isEmpty())
        return;
    commitPendingName();
    // An unchanged name is not written or bumped by the commit, for example when only spaces were
    // added around it, so the field and the page are refreshed here in any case.
    m_c->syncNameField();
    m_c->bump();
}

void FloorPlanEditor::editFloorName()
{
    if (!layoutEditable())
        return;
    // Must come before the selection is cleared: afterwards a label typed for a table would be
    // taken as the floor's name.
    commitPendingName();
    select(std::nullopt);
}

void FloorPlanEditor::moveTable(int index, double x, double y)
{
    if (!layoutEditable() || index < 0 || index >= m_c->currentFloor().tables().size())
        return;
    mutateCurrentFloorTables([index, x, y](QList<PosFloorTableView> &tables) {
        tables[index] = tables[index].copyWith({.posX = x, .posY = y});
    });
    select(index);
}

void FloorPlanEditor::changeSelectedTable(const std::function<PosFloorTableView(const PosFloorTableView &)> &change)
{
    const std::optional<int> selected = layoutEditable() ? m_c->selectedInside() : std::nullopt;
    if (!selected)
        return;
    // The change can be captured by reference because mutateCurrentFloorTables() runs it before
    // returning.
    mutateCurrentFloorTables([i = *selected, &change](QList<PosFloorTableView> &tables) { tables[i] = change(tables[i]); });
}

void FloorPlanEditor::setTableWidth(int width)
{
    // A width of 20 is stored as 48 and one of 500 as 200.
    const double value = FloorPlanEditRules::clampSize(width);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.width = value}); });
}

void FloorPlanEditor::setTableHeight(int height)
{
    const double value = FloorPlanEditRules::clampSize(height);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.height = value}); });
}

void FloorPlanEditor::setTableCornerRadius(int radius)
{
    const double value = FloorPlanEditRules::clampCornerRadius(radius);
    changeSelectedTable([value](const PosFloorTableView &t) { return t.copyWith({.cornerRadius = value}); });
}

void FloorPlanEditor::nudge(int dx, int dy)
{
    const int step = FloorPlanEditRules::nudgeStep(m_c->currentFloor());
    // The arguments give only a direction: a dx of 5 with a step of 48 moves the table by 48, not
    // 240.
    changeSelectedTable([dx = std::clamp(dx, -1, 1), dy = std::clamp(dy, -1, 1), step](const PosFloorTableView &t) {
        return FloorPlanEditRules::nudged(t, dx, dy, step);
    });
}

void FloorPlanEditor::setShowGrid(bool on)
{
    if (layoutEditable())
        updateFloor(m_c->currentFloor().copyWith({.showGrid = on}));
}

void FloorPlanEditor::setSnapToGrid(bool on)
{
    if (layoutEditable())
        updateFloor(m_c->currentFloor().copyWith({.snapToGrid = on}));
}

void FloorPlanEditor::setGridSize(int size)
{
    if (layoutEditable())
        updateFloor(m_c->currentFloor().copyWith({.gridSize = size}));
}

void FloorPlanEditor::addFloor()
{
    if (!m_c->editing() || !m_c->rights().layout())
        return;
    if (m_c->isDelivery()) {
        emit m_c->message(posL10n().t(QStringLiteral("delivery.singleFloor")));
        return;
    }
    // Done while the old floor is still current; after the index moves, the typed text would
    // rename the new floor.
    commitPendingName();
    QList<PosFloorView> &floors = m_c->workingFloors();
    floors.append(FloorPlanEditRules::newFloor(posL10n().t(QStringLiteral("tables.newFloor")), m_c->inputs().section));
    m_c->setFloorIndex(int(floors.size()) - 1);
    select(std::nullopt);
}

void FloorPlanEditor::removeFloor()
{
    if (!m_c->editing() || !m_c->rights().layout())
        return;
    if (m_c->isDelivery()) {
        emit m_c->message(posL10n().t(QStringLiteral("delivery.singleFloor")));
        return;
    }
    QList<PosFloorView> &floors = m_c->workingFloors();
    if (floors.size() <= 1) {
        emit m_c->message(posL10n().t(QStringLiteral("tables.keepOneFloor")));
        return;
    }
    // The check above leaves at least two floors here, so the upper bound of the clamp is not
    // negative.
    floors.removeAt(std::clamp(m_c->floorIndex(), 0, int(floors.size()) - 1));
    // The index normally stays and now names the floor that followed. It steps back only when the
    // last one went: removing index 2 of three floors selects index 1.
    if (m_c->floorIndex() >= floors.size())
        m_c->setFloorIndex(int(floors.size()) - 1);
    select(std::nullopt);
}

void FloorPlanEditor::addTable()
{
    if (!layoutEditable())
        return;
    commitPendingName();
    // Read after the commit, because updateFloor() replaces the whole floor and an earlier copy
    // would bring the old name back.
    const PosFloorView floor = m_c->currentFloor();
    QList<PosFloorTableView> tables = floor.tables();
    const QString prefix = m_c->isDelivery() ? QStringLiteral("D") : QStringLiteral("A");
    // The label fills gaps while the place follows the count: with A1, A2 and A4 on a grid of 48
    // the new table is A3 at 184, 16.
    tables.append(FloorPlanEditRules::newTable(
        FloorPlanEditRules::nextTableLabel(tables, prefix),
        FloorPlanEditRules::newTablePosition(int(tables.size()), floor.gridSize())));
    updateFloor(floor.copyWith({.tables = tables}));
    select(int(tables.size()) - 1);
}

void FloorPlanEditor::removeSelectedTable()
{
    // A selection that lies outside the floor removes no table but is still cleared below. After a
    // removal it must be cleared too, since the same index would name the next table.
    const std::optional<int> selected = layoutEditable() ? m_c->selectedInside() : std::nullopt;
    if (!m_c->selectedIndex() || !layoutEditable())
        return;
    if (selected)
        mutateCurrentFloorTables([i = *selected](QList<PosFloorTableView> &tables) { tables.removeAt(i); });
    select(std::nullopt);
}

QCoro::Task<void> FloorPlanEditor::save()
{
    if (!m_c->editing() || !m_c->rights().layout() || m_c->busy())
        co_return;
    commitPendingName();
    // The editor is a child of the controller and is destroyed with it, so a null self also means
    // that c is gone. After each wait self is checked before c is used.
    QPointer<FloorPlanEditor> self(this);
    FloorOverviewController *c = m_c;
    // Held by this coroutine so that the repositories outlive both waits, even if the page is
    // closed meanwhile. The section is copied for the same reason, and the reply is filtered by
    // the section that was current when saving began.
    const std::shared_ptr<const PosRepositories> repos = c->inputs().repositories;
    const QString section = c->inputs().section;
    // The name is already applied by the commit above; the copy keeps the working floors apart
    // from what is sent.
    const Json payload = FloorPlanMapper::toSavePayload(FloorPlanMapper::deepCopyFloors(c->floors()));
    // Busy before the first wait: a second save meanwhile does nothing.
    c->setBusy(true);
    c->setError(std::nullopt);
    std::exception_ptr failure;
    try {
        const PosFloorPlanEntity saved = co_await repos->useCases->commands.saveFloorPlan.execute(payload);
        // Runs before the check of self, so the caches are told about a finished save even when
        // the editor no longer exists.
        co_await repos->cacheInvalidation.onFloorPlanSaved();
        if (!self)
            co_return;
        // With the page hidden the reply is not applied and no message is sent, but the busy flag
        // is still cleared at the end.
        if (c->pageShown()) {
            c->setFloors(FloorPlanMapper::filterSection(
                             FloorPlanMapper::deepCopyFloors(FloorPlanMapper::floorsFromEntity(saved)), section),
                         true);
            c->syncNameField();
            c->bump();
            emit c->message(posL10n().t(QStringLiteral("tables.saved")));
        }
    } catch (...) {
        // Kept for after the block, so that success and failure go through the same check of self.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && c->pageShown()) {
        try {
            std::rethrow_exception(failure);
        } catch (const PosDomainException &e) {
            // For this key label() is put into the translated texts as the table's label; for
            // other keys it is itself the error shown.
            if (e.key() == QLatin1String("floor_plan.duplicate_label")) {
                const PosL10nParams params{{QStringLiteral("label"), e.label()}};
                c->setError(posL10n().t(QStringLiteral("tables.duplicateTable"), params));
                emit c->message(posL10n().t(QStringLiteral("tables.duplicateShort"), params));
            } else {
                c->setError(e.label());
            }
        } catch (...) {
            c->setError(failure);
        }
    }
    c->setBusy(false);
}

#include "moc_floor_plan_editor.cpp"
