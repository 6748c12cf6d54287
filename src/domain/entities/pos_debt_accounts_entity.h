#pragma once

#include "domain/entities/pos_debt_account_entity.h"

#include <QList>
#include <QMap>

// The debt-account list with the whole answer (its "types" labels).
class PosDebtAccountsEntity
{
public:
    PosDebtAccountsEntity() = default;
    PosDebtAccountsEntity(QList<PosDebtAccountEntity> accounts, JsonSnapshot snapshot)
        : m_accounts(std::move(accounts))
        , m_snapshot(std::move(snapshot))
    {
    }

    const QList<PosDebtAccountEntity> &accounts() const { return m_accounts; }
    const JsonSnapshot &snapshot() const { return m_snapshot; }

    // When "types" is an object, each key to its value's text (a null value gives the empty text).
    QMap<QString, QString> typeLabels() const;

private:
    QList<PosDebtAccountEntity> m_accounts;
    JsonSnapshot m_snapshot;
};
