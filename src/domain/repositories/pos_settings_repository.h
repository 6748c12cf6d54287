/*
 * Declares the asynchronous calls for configuration and debt accounts as an abstract interface.
 * Settings and accounts travel as typed entities, while the print configuration and the receipt
 * sample stay JSON snapshots. Reading and updating the settings give the same type, as do reading
 * and updating the print configuration, so a caller can handle both answers alike.
 */
#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/entities/pos_debt_account_entity.h"
#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_settings_entity.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Restaurant settings, print configuration, debt accounts and the receipt sample.
class PosSettingsRepository
{
public:
    virtual ~PosSettingsRepository() = default;

    virtual QCoro::Task<PosSettingsEntity> fetchPosSettings() = 0;
    // Every argument that is none leaves its setting unchanged.
    virtual QCoro::Task<PosSettingsEntity> updatePosSettings(
        std::optional<QString> shiftStart, std::optional<QString> shiftEnd, std::optional<double> usdRate,
        std::optional<double> eurRate, std::optional<QMap<QString, double>> exchangeRates,
        std::optional<bool> taxStateEnabled, std::optional<double> taxStateRate, std::optional<QString> taxStateLabel,
        std::optional<bool> taxServiceEnabled, std::optional<double> taxServiceRate,
        std::optional<QString> taxServiceLabel, std::optional<QStringList> itemNotePresets,
        std::optional<Json> receiptLayout) = 0;
    virtual QCoro::Task<JsonSnapshot> fetchPrintConfig() = 0;
    // Unlike the settings update, no argument here is optional, so the signature offers no way to
    // leave a part out. Categories, items and stations share one list type, and a mix-up between
    // them is not caught by the compiler.
    virtual QCoro::Task<JsonSnapshot> updatePrintConfig(QList<Json> categories, Json generalReportLayout,
                                                        QList<Json> items, QList<Json> stations) = 0;
    // The active accounts.
    virtual QCoro::Task<QList<PosDebtAccountEntity>> fetchDebtAccounts() = 0;
    // All accounts.
    virtual QCoro::Task<PosDebtAccountsEntity> fetchDebtAccountsMeta() = 0;
    // The optional notes stand between two strings: passing name, type, notes in that order would
    // still compile when the notes are a plain string.
    virtual QCoro::Task<PosDebtAccountEntity> createDebtAccount(QString name, std::optional<QString> notes,
                                                                QString type) = 0;
    // Every argument but the id that is none leaves its field unchanged.
    virtual QCoro::Task<PosDebtAccountEntity> updateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                                std::optional<QString> name,
                                                                std::optional<QString> notes,
                                                                std::optional<QString> type) = 0;
    virtual QCoro::Task<JsonSnapshot> fetchReceiptSample(QString languageCode) = 0;
};
