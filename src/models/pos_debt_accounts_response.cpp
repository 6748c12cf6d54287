#include "models/pos_debt_accounts_response.h"

#include "core/pos_json_type_error.h"

#include <QDebug>

PosDebtAccountsResponse PosDebtAccountsResponse::fromJson(Json answer)
{
    PosDebtAccountsResponse model;
    model.m_answer = JsonSnapshot(std::move(answer));
    for (Json &account : model.m_answer.strictReader().objectList("accounts")) {
        PosDebtAccount read = PosDebtAccount::fromJson(std::move(account));
        try {
            read.id();
        } catch (const PosJsonTypeError &e) {
            // An account whose id does not read cannot be charged or edited, and must not share
            // an id with another: it is left out, the others stay usable.
            qWarning().noquote() << QStringLiteral("PosDebtAccountsResponse: an account left out: ") + e.message();
            continue;
        }
        model.m_accounts.append(std::move(read));
    }
    return model;
}
