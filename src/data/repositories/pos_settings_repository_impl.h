/*
 * Declares the settings repository that callers reach through the PosSettingsRepository interface.
 * Its methods are coroutines sharing one PosApi; structured answers come back as entities, while
 * print configuration and the receipt sample come back as JSON snapshots.
 */
#pragma once

#include "domain/repositories/pos_settings_repository.h"

#include <memory>

class PosApi;

// Restaurant settings, print configuration, debt accounts and the receipt sample through the
// server facade.
class PosSettingsRepositoryImpl final : public PosSettingsRepository
{
public:
    explicit PosSettingsRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<PosSettingsEntity> fetchPosSettings() override;
    // Several neighbouring arguments have the same type, so a call with two of them swapped still
    // compiles; keep the order in step with the interface and the definition.
    QCoro::Task<PosSettingsEntity> updatePosSettings(
        std::optional<QString> shiftStart, std::optional<QString> shiftEnd, std::optional<double> usdRate,
        std::optional<double> eurRate, std::optional<QMap<QString, double>> exchangeRates,
        std::optional<bool> taxStateEnabled, std::optional<double> taxStateRate, std::optional<QString> taxStateLabel,
        std::optional<bool> taxServiceEnabled, std::optional<double> taxServiceRate,
        std::optional<QString> taxServiceLabel, std::optional<QStringList> itemNotePresets,
        std::optional<Json> receiptLayout) override;
    QCoro::Task<JsonSnapshot> fetchPrintConfig() override;
    QCoro::Task<JsonSnapshot> updatePrintConfig(QList<Json> categories, Json generalReportLayout, QList<Json> items,
                                                QList<Json> stations) override;
    QCoro::Task<QList<PosDebtAccountEntity>> fetchDebtAccounts() override;
    QCoro::Task<PosDebtAccountsEntity> fetchDebtAccountsMeta() override;
    QCoro::Task<PosDebtAccountEntity> createDebtAccount(QString name, std::optional<QString> notes, QString type) override;
    // A std::nullopt means the caller gives no value for that field. Name, notes and type share
    // one type, so their order is not checked by the compiler.
    QCoro::Task<PosDebtAccountEntity> updateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                        std::optional<QString> name, std::optional<QString> notes,
                                                        std::optional<QString> type) override;
    QCoro::Task<JsonSnapshot> fetchReceiptSample(QString languageCode) override;

private:
    // Shared ownership lets a running coroutine hold its own copy after this repository is
    // destroyed.
    std::shared_ptr<PosApi> m_api;
};
