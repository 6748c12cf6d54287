#pragma once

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

} // namespace TableOrderFigures
