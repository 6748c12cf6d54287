#pragma once

#include <QString>

class PosPreferences;

// The greatest real-time event id seen, kept in the preferences across restarts.
class PosEventCursor
{
public:
    static inline const QString key = QStringLiteral("pos_event_cursor_id");

    // 0 when absent.
    static qint64 load(PosPreferences &prefs);
    // Written only when above 0.
    static void save(PosPreferences &prefs, qint64 id);
};
