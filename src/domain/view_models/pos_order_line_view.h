#pragma once

#include "core/json.h"

#include <QString>

#include <functional>
#include <optional>

// The kitchen-pending test shared by line views and raw line objects: a line waits for the kitchen
// when it is flagged pending, or still has a pending quantity of 0.001 or more, or was neither
// printed nor dispatched.
bool posLineWaitsForKitchen(bool kitchenPending, std::optional<double> kitchenPendingQty, bool kitchenPrinted,
                            bool kitchenDispatched);

// Builds the colour-and-size subtitle of a line; the screens pass the shared variant-label
// formatter.
using PosVariantLabelFormatter =
    std::function<std::optional<QString>(const std::optional<QString> &color, const std::optional<QString> &size)>;

// One line of the typed order state.
class PosOrderLineView
{
public:
    struct Fields
    {
        qint64 id = 0;
        // The menu item the line sells, when the server names it.
        std::optional<qint64> itemId;
        QString name;
        double qty = 1;
        bool kitchenDispatched = false;
        bool isHospitality = false;
        bool kitchenPending = false;
        bool kitchenPrinted = false;
        std::optional<double> kitchenPendingQty;
        bool soldByWeight = false;
        double lineTotal = 0;
        QString notes;
        std::optional<QString> color;
        std::optional<QString> size;

        bool operator==(const Fields &) const = default;
    };

    PosOrderLineView() = default;
    explicit PosOrderLineView(Fields fields)
        : m_f(std::move(fields))
    {
    }
    // A server line object, read tolerantly (numeric text accepted for the numbers).
    static PosOrderLineView fromMap(const Json &line);

    // A copy with the fields changed by `edit`.
    template<class Edit>
    PosOrderLineView copyWith(Edit &&edit) const
    {
        Fields f = m_f;
        edit(f);
        return PosOrderLineView(std::move(f));
    }

    const Fields &fields() const { return m_f; }
    qint64 id() const { return m_f.id; }
    const QString &name() const { return m_f.name; }
    std::optional<qint64> itemId() const { return m_f.itemId; }
    double qty() const { return m_f.qty; }
    bool kitchenDispatched() const { return m_f.kitchenDispatched; }
    bool isHospitality() const { return m_f.isHospitality; }
    bool kitchenPending() const { return m_f.kitchenPending; }
    bool kitchenPrinted() const { return m_f.kitchenPrinted; }
    std::optional<double> kitchenPendingQty() const { return m_f.kitchenPendingQty; }
    bool soldByWeight() const { return m_f.soldByWeight; }
    double lineTotal() const { return m_f.lineTotal; }
    const QString &notes() const { return m_f.notes; }
    const std::optional<QString> &color() const { return m_f.color; }
    const std::optional<QString> &size() const { return m_f.size; }

    // The kitchen-pending test of this line.
    bool needsKitchenDispatch() const;
    std::optional<QString> variantSubtitle(const PosVariantLabelFormatter &format) const
    {
        return format(m_f.color, m_f.size);
    }

    bool operator==(const PosOrderLineView &) const = default;

private:
    Fields m_f;
};
