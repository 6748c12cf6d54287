/*
 * Builds the type labels from the stored answer on each call; the QMap orders them by key, not as
 * the answer listed them.
 */
#include "domain/entities/pos_debt_accounts_entity.h"

QMap<QString, QString> PosDebtAccountsEntity::typeLabels() const
{
    QMap<QString, QString> labels;
    const Json *types = m_snapshot.reader().object("types");
    if (!types)
        return labels;
    for (const auto &[key, value] : types->items())
        labels.insert(QString::fromStdString(key), PosJson::textOf(value).value_or(QString()));
    return labels;
}
