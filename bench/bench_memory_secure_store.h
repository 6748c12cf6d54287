#pragma once

#include "platform/pos_secure_store.h"

#include <QHash>
#include <QString>

#include <optional>

// The screen benches sign in with a token kept in memory; nothing reaches the system's keyring.
class BenchMemorySecureStore : public PosSecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};
