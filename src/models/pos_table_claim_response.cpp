/*
 * Keeps the answer and reads the session token from it once; a token that is neither text nor null
 * throws.
 */
#include "models/pos_table_claim_response.h"

PosTableClaimResponse PosTableClaimResponse::fromJson(Json answer)
{
    PosTableClaimResponse model;
    model.m_answer = JsonSnapshot(std::move(answer));
    model.m_sessionToken = model.m_answer.strictReader().string("session_token");
    return model;
}
