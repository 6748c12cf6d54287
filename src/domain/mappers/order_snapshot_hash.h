#pragma once

#include "core/json.h"

#include <QString>

// The text by which the live order state recognises an unchanged answer: an object or array as its
// JSON text (keys in the order the object holds them), anything else as its plain text form. It is
// compared for equality only, never digested.
class OrderSnapshotHash
{
public:
    static QString hash(const Json &value);
};
