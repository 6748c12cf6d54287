#pragma once

#include "platform/pos_secure_store.h"

// The secure store over the system keychain (Windows credential store, Secret Service on Linux).
// The keychain library's plain-text fallback stays off: without a keychain, calls fail.
class KeychainSecureStore : public PosSecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("velmora_pos"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
