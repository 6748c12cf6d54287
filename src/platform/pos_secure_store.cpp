/*
 * Holds the process-wide store behind a mutex, creating the keychain store on first use when none
 * is installed.
 */
#include "platform/pos_secure_store.h"

#include "platform/keychain_secure_store.h"

#include <QMutex>

namespace {
QMutex g_mutex;
std::shared_ptr<PosSecureStore> g_store;
} // namespace

PosSecureStore &PosSecureStore::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_store)
        g_store = std::make_shared<KeychainSecureStore>();
    return *g_store;
}

void PosSecureStore::setInstance(std::shared_ptr<PosSecureStore> store)
{
    QMutexLocker lock(&g_mutex);
    // A null store makes the next instance() create the keychain store again.
    g_store = std::move(store);
}
