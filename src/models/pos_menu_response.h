#pragma once

#include "models/pos_json_response.h"

#include <QList>

// The menu answer; it also carries the restaurant's mode flags.
class PosMenuResponse final : public PosKeptResponse<PosMenuResponse>
{
public:
    // "items" and "categories" as lists of objects (a non-object element is a PosJsonTypeError).
    QList<Json> items() const { return m_answer.strictReader().objectList("items"); }
    QList<Json> categories() const { return m_answer.strictReader().objectList("categories"); }
};
