#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "domain/entities/pos_table_order_entity.h"
#include "models/app_update_status.h"
#include "models/pos_bootstrap_response.h"
#include "models/pos_login_response.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_worker.h"
#include "offline/pos_transaction_engine.h"
#include "services/api/auth_api.h"
#include "services/api/kitchen_api.h"
#include "services/api/orders_api.h"
#include "services/api/reports_api.h"
#include "services/api/settings_api.h"
#include "services/api/tables_api.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosMutationReplayer;
class PosOfflineContext;
class PosSecureStore;

// What the rest of the program holds to talk to the server: one client, one transaction engine,
// the six endpoint groups, and the process's offline sync. Built by load() at program start and by
// the sign-in gate before each attempt; held by shared_ptr, so a call in flight keeps it alive.
//
// Offline sync is process-wide: one sync worker and one reconcile-all subscription, started by
// the first facade that starts offline sync, and always driven through the current facade, the
// one whose sign-in succeeded (or, before any sign-in, the first one). A replay never runs while
// the current facade holds no bearer token.
class PosApi : public std::enable_shared_from_this<PosApi>
{
public:
    // Hands the bootstrap block, the session's token and the origin to the real-time client.
    using RealtimeConfigurator = std::function<QCoro::Task<void>(Json bootstrap, std::optional<QString> token, QString origin)>;

    struct Options
    {
        // The offline pieces of the engine, and of the process's sync worker when this facade
        // starts it; null: the process-wide ones.
        std::shared_ptr<PosOfflineContext> offline;
        PosSecureStore *secureStore = nullptr; // the signed-in user's rights; null: process-wide
    };

    // A new, ready facade over the stored server origin, with offline sync started.
    static QCoro::Task<std::shared_ptr<PosApi>> load();
    static std::shared_ptr<PosApi> create(std::shared_ptr<PosApiClient> client);
    static std::shared_ptr<PosApi> create(std::shared_ptr<PosApiClient> client, Options options);

    // Starts the process's sync worker and reconcile-all subscription the first time (and the
    // read-back, until it succeeds, of a table whose queued change the server refused for good,
    // or whose settlement it refused); this facade
    // becomes the current one then. Later facades over the same offline pieces become current only
    // by signing in; one over other pieces (another database) ends the worker of the old ones and
    // starts its own. A worker ends at once when the database it reads goes.
    void startOfflineSync();
    // Refetches every table with queued changes, and every table due a read-back, through this
    // facade.
    QCoro::Task<void> reconcilePendingTables();
    // The bootstrap block (the actor's rights stored), then the real-time configuration.
    QCoro::Task<PosBootstrapResponse> bootstrap();

    // Signs in; on success this facade becomes the current one and a replay pass starts.
    QCoro::Task<PosLoginResponse> login(std::optional<QString> deviceName, QString login, QString password,
                                        std::optional<qint64> restaurantId, std::optional<QString> restaurantSlug);

    // Installs (or, with an empty function, removes) the client's unauthorized callback.
    void setOnUnauthorized(PosApiClient::UnauthorizedCallback callback);
    QCoro::Task<std::optional<QString>> getToken();
    // A token handed over (the print agent's session) counts as a sign-in of the current facade.
    QCoro::Task<void> saveToken(std::optional<QString> token);
    // Never fails.
    QCoro::Task<AppUpdateStatus> checkAppUpdate();
    // All accounts, active or not.
    QCoro::Task<PosDebtAccountsResponse> fetchDebtAccountsMeta();

    // The facade that replays and reconciles; none before the first start of offline sync.
    static std::shared_ptr<PosApi> current();
    // The process's sync worker; null before the first start of offline sync.
    static PosSyncWorker *syncWorker();
    // For the end of the process: nothing new is sent, and the sends already on the wire are
    // waited for until they are answered and marked, at most as long as one request may take
    // (its two attempts) and the mark after it. True when nothing was left on the wire.
    static QCoro::Task<bool> finishSendsBeforeExit();
    // Set once by the program entry when the real-time client exists; without it bootstrap skips
    // that step.
    static void setRealtimeConfigurator(RealtimeConfigurator configurator);

    // Forwarded to the endpoint groups, same arguments and results.
    // tables
    QCoro::Task<PosMenuResponse> fetchMenu(QString menuLang);
    QCoro::Task<PosFloorPlanResponse> fetchFloorPlan(std::optional<qint64> registerId);
    QCoro::Task<PosFloorPlanResponse> saveFloorPlan(Json floors);
    QCoro::Task<PosFloorPlanResponse> addRegisterParkTable(qint64 registerId);
    QCoro::Task<PosFloorPlanResponse> removeRegisterParkTable(qint64 registerId, qint64 tableId);
    QCoro::Task<PosTableOrderResponse> fetchTableOrder(QString tableKey);
    QCoro::Task<PosTableClaimResponse> claimTable(QString tableKey, std::optional<qint64> registerId);
    QCoro::Task<void> heartbeatTableSession(QString tableKey);
    QCoro::Task<void> releaseTableSession(QString tableKey);
    QCoro::Task<void> releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason);
    QCoro::Task<PosTableOrderResponse> applyTableDiscount(QString tableKey, std::optional<QString> discountType, qint64 orderId, double discountValue);
    QCoro::Task<PosTableOrderResponse> setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId);
    QCoro::Task<PosTableOrderResponse> addTableItems(QString tableKey, Json items, std::optional<qint64> expectedStateVersion, std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderResponse> updateTableOrder(QString tableKey, std::optional<qint64> guestCount, std::optional<qint64> orderId, std::optional<QString> notes);
    QCoro::Task<PosTableOrderResponse> updateTableLine(QString tableKey, qint64 lineId, std::optional<qint64> expectedStateVersion, std::optional<QString> notes, std::optional<double> qty);
    QCoro::Task<PosTableOrderResponse> transferTableLines(QString fromTableKey, QString toTableKey, QList<qint64> lineIds, std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderResponse> settleTable(TableSettleArgs args);
    // kitchen
    QCoro::Task<PosTableOrderResponse> dispatchTable(QString tableKey, qint64 orderId);
    QCoro::Task<PosTableOrderResponse> voidTableLine(QString tableKey, qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<PosTableOrderResponse> setTableLineHospitality(QString tableKey, qint64 lineId, bool isHospitality);
    QCoro::Task<PosPrintQueuePollResponse> pollPrintQueue(qint64 sinceId);
    QCoro::Task<void> ackPrintJob(qint64 jobId);
    QCoro::Task<PosKitchenVoidsReportResponse> fetchKitchenVoidsReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to);
    QCoro::Task<PosStationSalesReportResponse> fetchStationSalesReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to);
    // orders
    QCoro::Task<QList<PosOrderSummary>> activeOrders();
    QCoro::Task<QList<PosOrderSummary>> pendingOrders();
    QCoro::Task<PosOrdersPollResponse> poll(QString kitchenSig, qint64 knownCount, qint64 sinceId);
    QCoro::Task<PosOrderActionResponse> acceptOrder(qint64 orderId);
    QCoro::Task<PosOrderActionResponse> rejectOrder(qint64 orderId, QString reason);
    QCoro::Task<PosOrdersHistoryResponse> fetchAppOrdersHistory(std::optional<QString> from, int limit, QString status, std::optional<QString> to);
    QCoro::Task<PosReceiptResponse> fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds, std::optional<QString> receiptLang, std::optional<QString> settleCurrency);
    QCoro::Task<PosTableOrderResponse> reopenPosOrder(qint64 orderId);
    // auth
    QCoro::Task<Json> activateDevice(QString activationPassword, QString restaurantSlug);
    QCoro::Task<void> logout();
    QCoro::Task<void> verifyOwnerPassword(QString password);
    // reports
    QCoro::Task<PosDailyReportResponse> fetchDailyReport(std::optional<qint64> registerId);
    QCoro::Task<PosRangeReportResponse> fetchRangeReport(QString from, std::optional<qint64> registerId, QString to);
    QCoro::Task<PosInvoicesReportResponse> fetchInvoicesReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to);
    QCoro::Task<PosDebtsReportResponse> fetchDebtsReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to);
    QCoro::Task<PosReportPrintPayloadResponse> fetchReportPrintPayload(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to);
    QCoro::Task<PosShiftTablesResponse> fetchShiftTablesSnapshot();
    // settings
    QCoro::Task<PosSettingsResponse> fetchPosSettings();
    QCoro::Task<PosSettingsResponse> updatePosSettings(PosSettingsUpdate update);
    QCoro::Task<PosPrintConfigResponse> fetchPrintConfig();
    QCoro::Task<PosPrintConfigResponse> updatePrintConfig(QList<Json> categories, std::optional<Json> generalReportLayout, QList<Json> items, QList<Json> stations);
    QCoro::Task<PosReceiptSampleResponse> fetchReceiptSample(QString language);
    QCoro::Task<QList<Json>> fetchRegisters();
    QCoro::Task<QList<PosDebtAccount>> fetchDebtAccounts();
    QCoro::Task<PosDebtAccount> createDebtAccount(QString name, std::optional<QString> notes, QString type);
    QCoro::Task<PosDebtAccount> updateDebtAccount(qint64 id, std::optional<bool> isActive, std::optional<QString> name, std::optional<QString> notes, std::optional<QString> type);

    const std::shared_ptr<PosApiClient> client;
    const std::shared_ptr<PosTransactionEngine> engine;
    const std::shared_ptr<TablesApi> tables;
    const std::shared_ptr<KitchenApi> kitchen;
    const std::shared_ptr<AuthApi> auth;
    const std::shared_ptr<OrdersApi> orders;
    const std::shared_ptr<ReportsApi> reports;
    const std::shared_ptr<SettingsApi> settings;

private:
    PosApi(std::shared_ptr<PosApiClient> client, Options options);

    void makeCurrent();
    static QCoro::Task<Json> replayThroughCurrent(PosMutationRecord record);
    static QCoro::Task<std::optional<PosReplayRoute>> routeThroughCurrent();
    static QCoro::Task<PosTableOrderEntity> fetchForReconcile(std::shared_ptr<TablesApi> tables, QString tableKey);
    PosStateReconciler::FetchTableOrder reconcileFetch() const;

    const std::shared_ptr<PosMutationReplayer> m_replayer;
    const std::shared_ptr<PosOfflineContext> m_offline;
};
