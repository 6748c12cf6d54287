#include "models/pos_debt_account.h"

std::optional<qint64> PosDebtAccount::id() const
{
    return m_account.reader().withNumericText().wholeNumber("id");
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
