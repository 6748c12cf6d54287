#pragma once

#include "domain/view_models/pos_floor_table_view.h"

#include <QList>
#include <QString>

#include <optional>

// One floor of the floor plan with its grid settings and tables.
class PosFloorView
{
public:
    struct Fields
    {
        std::optional<qint64> id;
        QString name;
        QString section = QStringLiteral("dine_in");
        bool showGrid = true;
        bool snapToGrid = true;
        qint64 gridSize = 48;
        QString planColor = QStringLiteral("gray");
        QList<PosFloorTableView> tables;

        bool operator==(const Fields &) const = default;
    };

    // What copyWith may change; a field left none keeps its value.
    struct Changes
    {
        std::optional<qint64> gridSize;
        std::optional<QString> name;
        std::optional<bool> showGrid;
        std::optional<bool> snapToGrid;
        std::optional<QList<PosFloorTableView>> tables;
    };

    PosFloorView() = default;
    explicit PosFloorView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    PosFloorView copyWith(const Changes &changes) const;
    // This floor with one table replaced, taking this floor's own values: its table list is
    // copied only when another view still shares it. An index outside the list changes nothing.
    PosFloorView withTable(qsizetype index, PosFloorTableView table) &&;

    const Fields &fields() const { return m_f; }
    const std::optional<qint64> &id() const { return m_f.id; }
    const QString &name() const { return m_f.name; }
    const QString &section() const { return m_f.section; }
    bool showGrid() const { return m_f.showGrid; }
    bool snapToGrid() const { return m_f.snapToGrid; }
    qint64 gridSize() const { return m_f.gridSize; }
    const QString &planColor() const { return m_f.planColor; }
    const QList<PosFloorTableView> &tables() const { return m_f.tables; }

    bool operator==(const PosFloorView &) const = default;

private:
    Fields m_f;
};
