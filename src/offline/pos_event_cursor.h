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

    // How far one event may move the cursor. Ids count the server's events; a terminal that
    // receives events at all sees them far closer together than this, while an id near the top
    // of the range would leave every later replay empty.
    static constexpr qint64 maxStep = 1'000'000;

    // Whether the cursor moves from `current` to `id`: only forward, and by at most maxStep.
    static bool follows(qint64 current, qint64 id);
    // The cursor to start from: the greater of the saved one and the server's latest id, except
    // that a saved cursor past the server's latest id by more than maxStep is not believed.
    static qint64 startingPoint(qint64 saved, qint64 latestEventId);
};
