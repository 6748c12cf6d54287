/*
 * Serves the store from a hash and, while failAll is set, throws inside each coroutine, so the
 * caller meets the failure when it awaits the task.
 */
#include "support/memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    if (failAll)
        throw PosSecureStoreException("secure store unavailable");
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    if (failAll)
        throw PosSecureStoreException("secure store unavailable");
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    // Counted before the failure check, so refused removals count too.
    ++removeCalls;
    if (failAll)
        throw PosSecureStoreException("secure store unavailable");
    values.remove(key);
    co_return;
}
