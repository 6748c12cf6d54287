/*
 * Reads an account's optional display texts out of its stored JSON on each call.
 */
#include "domain/entities/pos_debt_account_entity.h"

QString PosDebtAccountEntity::typeLabel() const
{
    return m_raw.reader().text("type_label", m_type);
}

QString PosDebtAccountEntity::notes() const
{
    return m_raw.reader().text("notes", QString());
}
