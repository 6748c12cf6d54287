#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "models/pos_debt_account.h"
#include "models/pos_debt_accounts_response.h"
#include "models/pos_json_response.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The values of a settings change, already checked by the settings engine; none leaves a setting
// as it is.
struct PosSettingsUpdate
{
    std::optional<QString> shiftStart;
    std::optional<QString> shiftEnd;
    std::optional<double> usdRate;
    std::optional<double> eurRate;
    // Currency code to rate; an empty map is not sent.
    std::optional<QMap<QString, double>> exchangeRates;
    std::optional<bool> taxStateEnabled;
    std::optional<double> taxStateRate;
    std::optional<QString> taxStateLabel;
    std::optional<bool> taxServiceEnabled;
    std::optional<double> taxServiceRate;
    std::optional<QString> taxServiceLabel;
    std::optional<QStringList> itemNotePresets;
    std::optional<Json> receiptLayout;
};

// The restaurant's settings, print configuration, receipt sample, registers and debt accounts.
class SettingsApi
{
public:
    explicit SettingsApi(std::shared_ptr<PosApiClient> client);

    QCoro::Task<PosSettingsResponse> fetchPosSettings();
    QCoro::Task<PosSettingsResponse> updatePosSettings(PosSettingsUpdate update);
    QCoro::Task<PosPrintConfigResponse> fetchPrintConfig();
    // All four are sent; a layout that is none goes as null.
    QCoro::Task<PosPrintConfigResponse> updatePrintConfig(QList<Json> categories, std::optional<Json> generalReportLayout,
                                                          QList<Json> items, QList<Json> stations);
    // The sample in the given language, which is also the request's language.
    QCoro::Task<PosReceiptSampleResponse> fetchReceiptSample(QString language);
    // The answer's register objects, in order; anything else in the list is skipped.
    QCoro::Task<QList<Json>> fetchRegisters();
    QCoro::Task<PosDebtAccountsResponse> fetchDebtAccountsMeta(bool activeOnly);
    // The active accounts.
    QCoro::Task<QList<PosDebtAccount>> fetchDebtAccounts();
    QCoro::Task<PosDebtAccount> createDebtAccount(QString name, std::optional<QString> notes, QString type);
    QCoro::Task<PosDebtAccount> updateDebtAccount(qint64 id, std::optional<bool> isActive, std::optional<QString> name,
                                                  std::optional<QString> notes, std::optional<QString> type);

    // The body of a settings change, keys in the server's order.
    static Json settingsBody(const PosSettingsUpdate &update);

private:
    std::shared_ptr<PosApiClient> m_client;
};
