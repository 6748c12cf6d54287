#pragma once

#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

// One object of a kind per offline context (a registry the screens of that context share), made
// by `make` on first use. A context that ended may have left its address to a new one: the new
// one gets a new object, and the old object goes.
template<typename T>
T &posContextRegistry(const std::shared_ptr<PosOfflineContext> &context, const std::function<T *()> &make)
{
    struct Entry
    {
        std::weak_ptr<PosOfflineContext> context;
        QPointer<T> registry;
    };
    static QHash<const PosOfflineContext *, Entry> registries;
    Entry &entry = registries[context.get()];
    if (!entry.registry || entry.context.lock() != context) {
        if (entry.registry)
            entry.registry->deleteLater();
        entry.context = context;
        entry.registry = make();
    }
    return *entry.registry;
}

// A context may outlive its database (a read cut off by the database's end holds it): a registry
// object goes with the file it reads. When the database goes, `forget` lets go of the context
// (and whatever else the object holds of it), then the object is deleted.
inline void posGoWithContextDatabase(QObject *object, PosOfflineContext &context, std::function<void()> forget)
{
    QObject::connect(&context.db, &QObject::destroyed, object, [object, forget = std::move(forget)] {
        forget();
        object->deleteLater();
    });
}
