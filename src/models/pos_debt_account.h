#pragma once

#include "core/json_snapshot.h"

#include <QString>

#include <optional>

// One debt account of the debt-account list, kept whole.
class PosDebtAccount
{
public:
    PosDebtAccount() = default;
    explicit PosDebtAccount(JsonSnapshot account)
        : m_account(std::move(account))
    {
    }
    static PosDebtAccount fromJson(Json account) { return PosDebtAccount(JsonSnapshot(std::move(account))); }

    const JsonSnapshot &account() const { return m_account; }
    const Json &json() const { return m_account.snapshot(); }

    // "id" as a whole number (integer text accepted), none when it cannot be read.
    std::optional<qint64> id() const;
    // "name" as text, empty when missing.
    QString name() const;
    // "type" as text, "person" when missing.
    QString type() const;
    // "is_active" is exactly true.
    bool isActive() const;

private:
    JsonSnapshot m_account;
};
