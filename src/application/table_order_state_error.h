#pragma once

#include <QString>

#include <stdexcept>

// The table's flow was asked for something its state does not allow: there is no order to work
// on, or a settlement was sent without being started. Not a validation failure of the input (that
// is PosDomainException) and not a server answer.
class TableOrderStateError : public std::runtime_error
{
public:
    enum class Kind { noActiveOrder, settlementNotStarted };

    explicit TableOrderStateError(Kind kind);

    Kind kind() const { return m_kind; }
    // "No active table order" / "Settlement not started".
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};
