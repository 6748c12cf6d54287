/*
 * Gives each kind of state error its fixed text.
 */
#include "application/table_order_state_error.h"

namespace {

const char *stateErrorText(TableOrderStateError::Kind kind)
{
    switch (kind) {
    case TableOrderStateError::Kind::noActiveOrder:
        return "No active table order";
    case TableOrderStateError::Kind::settlementNotStarted:
        return "Settlement not started";
    }
    // Reached only by a value outside the enumerators; both named kinds return above.
    return "Table order state error";
}

} // namespace

TableOrderStateError::TableOrderStateError(Kind kind)
    : std::runtime_error(stateErrorText(kind))
    , m_kind(kind)
{
}
