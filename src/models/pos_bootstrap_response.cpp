/*
 * Keeps the whole answer first, then reads the actor from the kept copy.
 */
#include "models/pos_bootstrap_response.h"

PosBootstrapResponse PosBootstrapResponse::fromJson(Json answer)
{
    PosBootstrapResponse model;
    model.m_answer = JsonSnapshot(std::move(answer));
    model.m_actor = PosActor::fromAnswer(model.json());
    return model;
}
