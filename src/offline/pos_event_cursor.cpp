/*
 * Loads, saves and bounds the stored event id, reading a missing or negative one as 0.
 */
#include "offline/pos_event_cursor.h"

#include "platform/pos_preferences.h"

#include <algorithm>

qint64 PosEventCursor::load(PosPreferences &prefs)
{
    return std::max<qint64>(prefs.getInt(key).value_or(0), 0);
}

void PosEventCursor::save(PosPreferences &prefs, qint64 id)
{
    if (id > 0)
        prefs.setInt(key, id);
}

bool PosEventCursor::follows(qint64 current, qint64 id)
{
    return id > current && id - current <= maxStep;
}

qint64 PosEventCursor::startingPoint(qint64 saved, qint64 latestEventId)
{
    const qint64 latest = std::max<qint64>(latestEventId, 0);
    // With latest 10, saved 500 stays 500 but saved 2'000'000 gives 10; latest 0 keeps saved.
    if (latest > 0 && saved > latest && saved - latest > maxStep)
        return latest;
    return std::max(saved, latest);
}
