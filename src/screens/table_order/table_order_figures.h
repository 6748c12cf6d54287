#pragma once

#include <QList>
#include <QString>

#include <optional>

class PosOrderStateModel;
class PosTableOrderEntity;

// The order figures the cart footer and the settlement read.
namespace TableOrderFigures {

// Whether state tax and service charge apply: the embedded server order's service type decides,
// else the screen's default (false for delivery tables).
bool taxesApply(const std::optional<PosTableOrderEntity> &entity, bool taxesByDefault);

// The discount to show: the cached discount when above 0; else, when the order names a discount,
// what the cached totals imply (subtotal, plus taxes when they apply, minus total) when above 0.5.
double discountToShow(const PosOrderStateModel &model, bool taxesApply);

// One row of the cart footer's totals; a divider stands before the grand total.
struct TotalRow
{
    enum class Kind { subtotal, discount, stateTax, serviceTax, preHospitality, grandTotal };
    Kind kind;
    QString label;
    double amount = 0;

    bool operator==(const TotalRow &) const = default;
};

// The footer's rows in order: the subtotal always; the discount (negative) when above 0; each tax
// above 0 when taxes apply, under the order's label or the fallback; the gross total of a free
// order; then the grand total (0 to pay for a free order).
QList<TotalRow> totalRows(const PosOrderStateModel &model, bool taxesApply, double discount);

} // namespace TableOrderFigures
