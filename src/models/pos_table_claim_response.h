#pragma once

#include "models/pos_json_response.h"

#include <QString>

#include <optional>

// The answer to claiming a table (and to its heartbeat).
class PosTableClaimResponse final : public PosJsonResponse
{
public:
    // "session_token" must be text when present and not null: any other kind is a PosJsonTypeError.
    static PosTableClaimResponse fromJson(Json answer);

    const std::optional<QString> &sessionToken() const { return m_sessionToken; }

private:
    std::optional<QString> m_sessionToken;
};
