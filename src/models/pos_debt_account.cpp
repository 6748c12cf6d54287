#include "models/pos_debt_account.h"

std::optional<qint64> PosDebtAccount::id() const
{
    // Refused outside 64 bits (number or text), as an order's id: two accounts would share none.
    return m_account.reader().id("id");
}

QString PosDebtAccount::name() const
{
    return m_account.reader().text("name", QString());
}

QString PosDebtAccount::type() const
{
    return m_account.reader().text("type", QStringLiteral("person"));
}

bool PosDebtAccount::isActive() const
{
    return m_account.reader().isTrue("is_active");
}
