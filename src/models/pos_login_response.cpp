/*
 * Keeps the answer, then reads the token strictly and the actor tolerantly; a token of the wrong
 * kind throws before a model is returned.
 */
#include "models/pos_login_response.h"

PosLoginResponse PosLoginResponse::fromJson(Json answer)
{
    PosLoginResponse model;
    model.m_answer = JsonSnapshot(std::move(answer));
    model.m_token = model.m_answer.strictReader().string("token");
    model.m_actor = PosActor::fromAnswer(model.json());
    return model;
}
