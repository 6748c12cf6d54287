#include "offline/pos_sqlite_init.h"

#include "observability/pos_event_store.h"
#include "observability/pos_observability.h"
#include "offline/pos_database_exception.h"
#include "offline/pos_local_database.h"

#include <QSqlDatabase>

void PosSqliteInit::checkDriver()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw PosDatabaseException(QStringLiteral("the Qt SQLite driver (QSQLITE) is not available"));
}

QCoro::Task<void> PosSqliteInit::ensureInitialized()
{
    static bool done = false;
    if (done)
        co_return;
    checkDriver();
    PosEventStore::instance().setWriter([](PosEventStore::Row row) -> QCoro::Task<void> {
        return PosLocalDatabase::instance().insertEvent(std::move(row));
    });
    PosObservability::attachConcurrencyGuard();
    done = true;
}
