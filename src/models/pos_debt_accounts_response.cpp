#include "models/pos_debt_accounts_response.h"

PosDebtAccountsResponse PosDebtAccountsResponse::fromJson(Json answer)
{
    PosDebtAccountsResponse model;
    model.m_answer = JsonSnapshot(std::move(answer));
    for (Json &account : model.m_answer.strictReader().objectList("accounts"))
        model.m_accounts.append(PosDebtAccount::fromJson(std::move(account)));
    return model;
}
