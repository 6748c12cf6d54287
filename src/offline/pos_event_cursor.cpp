#include "offline/pos_event_cursor.h"

#include "platform/pos_preferences.h"

qint64 PosEventCursor::load(PosPreferences &prefs)
{
    return std::max<qint64>(prefs.getInt(key).value_or(0), 0);
}

void PosEventCursor::save(PosPreferences &prefs, qint64 id)
{
    if (id > 0)
        prefs.setInt(key, id);
}
