#pragma once

#include "core/json.h"

#include <QString>

// The last text seen per data domain, for the whole process and never on disk: a poller or cache
// records each answer and skips its work when the answer equals the last one recorded for that
// domain, whoever recorded it. UI thread only.
class PosCacheDomainHash
{
public:
    // Records the value's text (OrderSnapshotHash) under the domain. False, changing nothing, when
    // that very text is already recorded; true otherwise, also for the first value of a domain.
    static bool markChanged(const QString &domain, const Json &value);
    static void reset(const QString &domain);
    static void resetAll();
    // The domain of one section of the floor plan: "floor_plan_" + section.
    static QString floorSection(const QString &section);
};
