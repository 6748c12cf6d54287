#pragma once

#include "domain/view_models/pos_floor_view.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FloorOverviewController;

// The floor-plan editor's operations on the overview's floors. The header button opens it (a working
// copy with the explicit floor-plan right) and closes it keeping what is on screen; the sidebar's
// close reloads, dropping unsaved changes. Every layout change checks the explicit right again and
// ignores stale indexes.
class FloorPlanEditor : public QObject
{
    Q_OBJECT

public:
    explicit FloorPlanEditor(FloorOverviewController *controller);

    void toggleEditor();
    void closeEditor();
    void refreshPlan();
    void mutateCurrentFloorTables(const std::function<void(QList<PosFloorTableView> &)> &change);
    void updateFloor(const PosFloorView &floor);
    void setNameField(const QString &text);
    void commitPendingName();
    void applyName();
    void editFloorName();
    void moveTable(int index, double x, double y);
    void setTableWidth(int width);
    void setTableHeight(int height);
    void setTableCornerRadius(int radius);
    void nudge(int dx, int dy);
    void setShowGrid(bool on);
    void setSnapToGrid(bool on);
    void setGridSize(int size);
    void addFloor();
    void removeFloor();
    void addTable();
    void removeSelectedTable();
    // Saves the section's floors; a save asked for while one runs does nothing.
    QCoro::Task<void> save();

private:
    // A layout change may run: editing with the explicit right, and a floor to change.
    bool layoutEditable() const;
    // Replaces the selected table by a changed copy; nothing without a selection inside the list.
    void changeSelectedTable(const std::function<PosFloorTableView(const PosFloorTableView &)> &change);
    // A new selection (none for the floor), with the name field following it.
    void select(std::optional<int> index);

    FloorOverviewController *m_c;
};
