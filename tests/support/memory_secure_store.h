#pragma once

#include "platform/pos_secure_store.h"

#include <QHash>

// A secure store in memory, for callers of the store; the store itself is tested against the real
// Secret Service.
class MemorySecureStore : public PosSecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    bool failAll = false;
    int removeCalls = 0;
};
