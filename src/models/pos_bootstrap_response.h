/*
 * Pairs the kept bootstrap answer with its actor, which is parsed once and is none without an
 * "actor" object.
 */
#pragma once

#include "models/pos_actor.h"
#include "models/pos_json_response.h"

#include <optional>

// The bootstrap answer.
class PosBootstrapResponse final : public PosJsonResponse
{
public:
    static PosBootstrapResponse fromJson(Json answer);

    const std::optional<PosActor> &actor() const { return m_actor; }

private:
    std::optional<PosActor> m_actor;
};
