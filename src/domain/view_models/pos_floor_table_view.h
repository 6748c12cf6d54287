#pragma once

#include <QString>

#include <optional>

// One table tile of the floor plan: its place on the grid and its live state.
class PosFloorTableView
{
public:
    struct Fields
    {
        std::optional<qint64> id;
        QString label;
        std::optional<QString> display;
        double posX = 0;
        double posY = 0;
        double width = 100;
        double height = 100;
        std::optional<double> cornerRadius;
        bool isOpen = false;
        QString occupiedBy;
        double total = 0;
        qint64 unprintedCount = 0;
        qint64 itemsCount = 0;
        bool awaitingAccept = false;
        std::optional<qint64> pendingOrderId;

        bool operator==(const Fields &) const = default;
    };

    // What copyWith may change; a field left none keeps its value (so the corner radius cannot be
    // reset to none). The id, display text, occupant and pending order always stay.
    struct Changes
    {
        std::optional<bool> awaitingAccept;
        std::optional<double> cornerRadius;
        std::optional<double> height;
        std::optional<bool> isOpen;
        std::optional<qint64> itemsCount;
        std::optional<QString> label;
        std::optional<double> posX;
        std::optional<double> posY;
        std::optional<double> total;
        std::optional<qint64> unprintedCount;
        std::optional<double> width;
    };

    PosFloorTableView() = default;
    explicit PosFloorTableView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    PosFloorTableView copyWith(const Changes &changes) const;

    const Fields &fields() const { return m_f; }
    const std::optional<qint64> &id() const { return m_f.id; }
    const QString &label() const { return m_f.label; }
    const std::optional<QString> &display() const { return m_f.display; }
    double posX() const { return m_f.posX; }
    double posY() const { return m_f.posY; }
    double width() const { return m_f.width; }
    double height() const { return m_f.height; }
    const std::optional<double> &cornerRadius() const { return m_f.cornerRadius; }
    bool isOpen() const { return m_f.isOpen; }
    const QString &occupiedBy() const { return m_f.occupiedBy; }
    double total() const { return m_f.total; }
    qint64 unprintedCount() const { return m_f.unprintedCount; }
    qint64 itemsCount() const { return m_f.itemsCount; }
    bool awaitingAccept() const { return m_f.awaitingAccept; }
    const std::optional<qint64> &pendingOrderId() const { return m_f.pendingOrderId; }

    bool operator==(const PosFloorTableView &) const = default;

private:
    Fields m_f;
};
