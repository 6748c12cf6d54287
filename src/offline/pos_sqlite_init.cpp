/*
 * Checks the driver, then sends event rows to the local database and attaches the concurrency
 * guard.
 */
#include "offline/pos_sqlite_init.h"

#include "observability/pos_event_store.h"
#include "observability/pos_observability.h"
#include "offline/pos_database_connection.h"
#include "offline/pos_local_database.h"

QCoro::Task<void> PosSqliteInit::ensureInitialized()
{
    static bool done = false;
    if (done)
        co_return;
    PosDatabaseConnection::checkDriver();
    PosEventStore::instance().setWriter([](PosEventStore::Row row) -> QCoro::Task<void> {
        return PosLocalDatabase::instance().insertEvent(std::move(row));
    });
    PosObservability::attachConcurrencyGuard();
    // Set last: when a step before it throws, the next call starts over.
    done = true;
}
