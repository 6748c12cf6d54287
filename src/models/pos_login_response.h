#pragma once

#include "models/pos_actor.h"
#include "models/pos_json_response.h"

#include <QString>

#include <optional>

// The login answer.
class PosLoginResponse final : public PosJsonResponse
{
public:
    // "token" must be text when present and not null (else a PosJsonTypeError); the actor is read
    // from "actor" when it is an object.
    static PosLoginResponse fromJson(Json answer);

    const std::optional<QString> &token() const { return m_token; }
    const std::optional<PosActor> &actor() const { return m_actor; }

private:
    std::optional<QString> m_token;
    std::optional<PosActor> m_actor;
};
