#pragma once

#include "models/pos_debt_account.h"
#include "models/pos_json_response.h"

#include <QList>

// The debt-account list; the answer also carries the "types" labels.
class PosDebtAccountsResponse final : public PosJsonResponse
{
public:
    // "accounts" as a list of objects (a non-object element is a PosJsonTypeError); an account
    // whose "id" is sent but does not read as an id is left out.
    static PosDebtAccountsResponse fromJson(Json answer);

    const QList<PosDebtAccount> &accounts() const { return m_accounts; }

private:
    QList<PosDebtAccount> m_accounts;
};
