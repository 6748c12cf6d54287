#pragma once

#include <QCoroTask>

// The one-time set-up of the local store for the process, called by the program entry at start.
// The SQLite engine comes with Qt's SQLite driver: nothing is searched for or loaded at run time.
class PosSqliteInit
{
public:
    // Checks the driver, then makes the process-wide database the event log's storage and the
    // event bus the lock guard's recorder. Later calls do nothing.
    static QCoro::Task<void> ensureInitialized();
};
