#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// Strings under string keys, encrypted at rest by the operating system's per-user protection.
class PosSecureStore
{
public:
    virtual ~PosSecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that is not there is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The process-wide store: the system keychain unless a test installed another.
    static PosSecureStore &instance();
    static void setInstance(std::shared_ptr<PosSecureStore> store);
};

class PosSecureStoreException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
