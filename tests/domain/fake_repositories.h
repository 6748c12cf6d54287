/*
 * Lets a test see which argument reached which repository parameter, without a server. An override
 * hands its operation name and parameters to record, which turns each one into JSON through the j
 * overloads, appends the finished line to calls and throws if a failure is set. Otherwise the
 * override completes with a default-constructed result. The classes share no state: each object
 * has its own calls and failure, so a test creates one, passes it as the repository and reads the
 * list afterwards.
 */
#pragma once

#include "domain/repositories/pos_auth_repository.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_orders_repository.h"
#include "domain/repositories/pos_reports_repository.h"
#include "domain/repositories/pos_settings_repository.h"
#include "domain/repositories/pos_tables_repository.h"

#include <QStringList>

#include <stdexcept>

// Repositories that write down each call as one line of JSON ("op" then the arguments in the order
// the operation declares them) and answer with empty entities; with `failure` set they raise it.
namespace fake_repo {

// The overloads decide how an argument looks in the recorded line, so expected strings in tests
// depend on them. They must stay above the optional template and Recorder: both find j by ordinary
// lookup where they are defined, and an overload added further down would be missed for types such
// as QString.
inline Json j(const QString &v) { return Json(v.toStdString()); }
// Integers must arrive as qint64. A plain int converts equally well to qint64, double and bool, so
// the call would be ambiguous and not compile.
inline Json j(qint64 v) { return Json(v); }
// A double keeps its decimal point when written, so 10 given as a double shows as 10.0 and can be
// told from the integer 10.
inline Json j(double v) { return Json(v); }
// A raw string literal would land here, because pointer to bool is a standard conversion and beats
// the one to QString. Pass text as QString.
inline Json j(bool v) { return Json(v); }
inline Json j(const Json &v) { return v; }
// An empty list gives [] and not null, because the value starts out as an array.
inline Json j(const QList<qint64> &v)
{
    Json out = Json::array();
    for (qint64 x : v)
        out.push_back(x);
    return out;
}
inline Json j(const QList<Json> &v)
{
    Json out = Json::array();
    for (const Json &x : v)
        out.push_back(x);
    return out;
}
inline Json j(const QStringList &v)
{
    Json out = Json::array();
    for (const QString &x : v)
        out.push_back(x.toStdString());
    return out;
}
// QMap iterates in key order, so the recorded object does not depend on the order of insertion.
inline Json j(const QMap<QString, double> &v)
{
    Json out = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it)
        out[it.key().toStdString()] = it.value();
    return out;
}
// An empty optional becomes null and keeps its place in the line, so later arguments do not shift.
// A set one is written like its plain value: an optional list holding 5 gives [5], and one holding
// an empty list gives [], which differs from null.
template<class T>
Json j(const std::optional<T> &v)
{
    return v ? j(*v) : Json(nullptr);
}

// Mixed in beside a repository interface, so one object serves as the repository for the code
// under test and as the log for the test.
class Recorder
{
public:
    // Grows over the life of the object and is not cleared, so a test that makes several calls
    // compares them all, in order.
    QStringList calls;
    // Stays set after it is thrown, so later calls on the same object fail as well. The optional
    // holds a plain runtime_error: a derived exception assigned here loses its own type.
    std::optional<std::runtime_error> failure;

protected:
    // For ("ackPrintJob", 7) the line starts as ["ackPrintJob"], gains 7 and is stored as
    // ["ackPrintJob",7]. The comma fold adds arguments from left to right, and with no arguments
    // the line holds just the operation name.
    template<class... A>
    void record(const char *op, const A &...args)
    {
        Json line = Json::array({Json(op)});
        (line.push_back(j(args)), ...);
        // The call is stored before the failure check, so a call that throws is still recorded.
        // The compact dump has no spaces and leaves non-ASCII text unescaped, and expected strings
        // must match that exactly.
        calls.append(QString::fromStdString(line.dump()));
        if (failure)
            throw *failure;
    }
};

// The overrides are coroutines, so an exception from record is kept in the returned task and comes
// out when that task is awaited. Parameters are taken by value and live in the coroutine's own
// frame.
class Tables : public PosTablesRepository, public Recorder
{
public:
    QCoro::Task<PosMenuCatalogEntity> fetchMenu(QString a) override { record("fetchMenu", a); co_return {}; }
    QCoro::Task<PosFloorPlanEntity> fetchFloorPlan(bool a) override { record("fetchFloorPlan", a); co_return {}; }
    QCoro::Task<PosFloorPlanEntity> saveFloorPlan(Json a) override { record("saveFloorPlan", a); co_return {}; }
    QCoro::Task<PosTableOrderEntity> fetchTableOrder(QString a) override { record("fetchTableOrder", a); co_return {}; }
    QCoro::Task<PosTableSessionEntity> claimTable(QString a) override { record("claimTable", a); co_return {}; }
    // The recorded name is shorter than the method name, so expected lines must say "heartbeat".
    QCoro::Task<void> heartbeatTableSession(QString a) override { record("heartbeat", a); co_return; }
    QCoro::Task<void> releaseTableSession(QString a) override { record("releaseTableSession", a); co_return; }
    QCoro::Task<PosTableOrderEntity> addTableItems(QString a, QList<Json> b, std::optional<qint64> c,
                                                   std::optional<qint64> d) override
    {
        record("addTableItems", a, b, c, d);
        co_return {};
    }
    // Three optionals close the list; a field left unset is recorded as null, so a test can tell
    // "not given" from a value such as 0 or an empty string.
    QCoro::Task<PosTableOrderEntity> updateTableLine(QString a, qint64 b, std::optional<qint64> c,
                                                     std::optional<QString> d, std::optional<double> e) override
    {
        record("updateTableLine", a, b, c, d, e);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> updateTableOrder(QString a, std::optional<qint64> b, std::optional<qint64> c,
                                                      std::optional<QString> d) override
    {
        record("updateTableOrder", a, b, c, d);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> applyTableDiscount(QString a, std::optional<QString> b, qint64 c,
                                                        double d) override
    {
        record("applyTableDiscount", a, b, c, d);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> setTableHospitality(QString a, bool b, qint64 c) override
    {
        record("setTableHospitality", a, b, c);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> transferTableLines(QString a, QString b, QList<qint64> c,
                                                        std::optional<qint64> d) override
    {
        record("transferTableLines", a, b, c, d);
        co_return {};
    }
    QCoro::Task<void> releaseTable(QString a, std::optional<qint64> b, QString c) override
    {
        record("releaseTable", a, b, c);
        co_return;
    }
    // Twelve parameters, several of them neighbours of one type: e, f and g are all optional
    // doubles, and l and m are both strings. Swapping two of these still compiles, and just the
    // recorded order reveals it.
    QCoro::Task<PosTableOrderEntity> settleTable(QString a, qint64 b, QString c, qint64 d, std::optional<double> e,
                                                 std::optional<double> f, std::optional<double> g, QString h,
                                                 std::optional<double> i, std::optional<QString> k, QString l,
                                                 QString m) override
    {
        record("settleTable", a, b, c, d, e, f, g, h, i, k, l, m);
        co_return {};
    }
};

// The void and report calls mix required and optional parameters, and the line keeps the declared
// order whichever are set.
class Kitchen : public PosKitchenRepository, public Recorder
{
public:
    QCoro::Task<PosTableOrderEntity> dispatchTable(QString a, qint64 b) override
    {
        record("dispatchTable", a, b);
        co_return {};
    }
    // The quantity is a double and comes last, after the optional text, so a quantity of 1 is
    // recorded as 1.0.
    QCoro::Task<PosTableOrderEntity> voidTableLine(QString a, qint64 b, std::optional<QString> c, double d) override
    {
        record("voidTableLine", a, b, c, d);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> setTableLineHospitality(QString a, qint64 b, bool c) override
    {
        record("setTableLineHospitality", a, b, c);
        co_return {};
    }
    QCoro::Task<PosPrintQueuePollEntity> pollPrintQueue(qint64 a) override { record("pollPrintQueue", a); co_return {}; }
    QCoro::Task<void> ackPrintJob(qint64 a) override { record("ackPrintJob", a); co_return; }
    QCoro::Task<PosReportEntity> fetchKitchenVoidsReport(QString a, std::optional<qint64> b, QString c) override
    {
        record("fetchKitchenVoidsReport", a, b, c);
        co_return {};
    }
    QCoro::Task<PosReportEntity> fetchStationSalesReport(QString a, std::optional<qint64> b, QString c) override
    {
        record("fetchStationSalesReport", a, b, c);
        co_return {};
    }
};

class Orders : public PosOrdersRepository, public Recorder
{
public:
    QCoro::Task<QList<PosOrderSummaryEntity>> activeOrders() override { record("activeOrders"); co_return {}; }
    QCoro::Task<QList<PosOrderSummaryEntity>> pendingOrders() override { record("pendingOrders"); co_return {}; }
    QCoro::Task<PosOrdersPollEntity> poll(QString a, qint64 b, qint64 c) override
    {
        record("poll", a, b, c);
        co_return {};
    }
    QCoro::Task<PosOrderActionEntity> acceptOrder(qint64 a) override { record("acceptOrder", a); co_return {}; }
    QCoro::Task<PosOrderActionEntity> rejectOrder(qint64 a, std::optional<QString> b) override
    {
        record("rejectOrder", a, b);
        co_return {};
    }
    // The first and last parameters are both optional strings, so a mix-up between them shows only
    // by position.
    QCoro::Task<JsonSnapshot> fetchAppOrdersHistory(std::optional<QString> a, qint64 b, QString c,
                                                    std::optional<QString> d) override
    {
        record("fetchAppOrdersHistory", a, b, c, d);
        co_return {};
    }
    // The list may be absent or present, recorded as null or as a nested array such as [5].
    QCoro::Task<JsonSnapshot> fetchReceipt(qint64 a, std::optional<QList<qint64>> b, std::optional<QString> c,
                                           std::optional<QString> d) override
    {
        record("fetchReceipt", a, b, c, d);
        co_return {};
    }
    QCoro::Task<PosTableOrderEntity> reopenPosOrder(qint64 a) override { record("reopenPosOrder", a); co_return {}; }
};

class Settings : public PosSettingsRepository, public Recorder
{
public:
    QCoro::Task<PosSettingsEntity> fetchPosSettings() override { record("fetchPosSettings"); co_return {}; }
    // All thirteen parameters are optional and each is written, so the line has fourteen elements
    // however few are set. A test counts nulls to find the position of a value.
    QCoro::Task<PosSettingsEntity> updatePosSettings(std::optional<QString> a, std::optional<QString> b,
                                                     std::optional<double> c, std::optional<double> d,
                                                     std::optional<QMap<QString, double>> e, std::optional<bool> f,
                                                     std::optional<double> g, std::optional<QString> h,
                                                     std::optional<bool> i, std::optional<double> k,
                                                     std::optional<QString> l, std::optional<QStringList> m,
                                                     std::optional<Json> n) override
    {
        record("updatePosSettings", a, b, c, d, e, f, g, h, i, k, l, m, n);
        co_return {};
    }
    QCoro::Task<JsonSnapshot> fetchPrintConfig() override { record("fetchPrintConfig"); co_return {}; }
    // Three of the four parameters are lists of the same type, so the compiler cannot catch one
    // passed in place of another.
    QCoro::Task<JsonSnapshot> updatePrintConfig(QList<Json> a, Json b, QList<Json> c, QList<Json> d) override
    {
        record("updatePrintConfig", a, b, c, d);
        co_return {};
    }
    QCoro::Task<QList<PosDebtAccountEntity>> fetchDebtAccounts() override { record("fetchDebtAccounts"); co_return {}; }
    QCoro::Task<PosDebtAccountsEntity> fetchDebtAccountsMeta() override { record("fetchDebtAccountsMeta"); co_return {}; }
    QCoro::Task<PosDebtAccountEntity> createDebtAccount(QString a, std::optional<QString> b, QString c) override
    {
        record("createDebtAccount", a, b, c);
        co_return {};
    }
    QCoro::Task<PosDebtAccountEntity> updateDebtAccount(qint64 a, std::optional<bool> b, std::optional<QString> c,
                                                        std::optional<QString> d, std::optional<QString> e) override
    {
        record("updateDebtAccount", a, b, c, d, e);
        co_return {};
    }
    QCoro::Task<JsonSnapshot> fetchReceiptSample(QString a) override { record("fetchReceiptSample", a); co_return {}; }
};

class Reports : public PosReportsRepository, public Recorder
{
public:
    QCoro::Task<PosReportEntity> fetchDailyReport(std::optional<qint64> a) override
    {
        record("fetchDailyReport", a);
        co_return {};
    }
    QCoro::Task<PosReportEntity> fetchRangeReport(QString a, std::optional<qint64> b, QString c) override
    {
        record("fetchRangeReport", a, b, c);
        co_return {};
    }
    QCoro::Task<PosReportEntity> fetchDebtsReport(QString a, std::optional<qint64> b, QString c) override
    {
        record("fetchDebtsReport", a, b, c);
        co_return {};
    }
    // The required integer b comes before the optional one c, so an unset c leaves null in third
    // place after the name.
    QCoro::Task<PosReportEntity> fetchInvoicesReport(QString a, qint64 b, std::optional<qint64> c, QString d) override
    {
        record("fetchInvoicesReport", a, b, c, d);
        co_return {};
    }
    QCoro::Task<PosReportEntity> fetchReportPrintPayload(QString a, std::optional<qint64> b, QString c) override
    {
        record("fetchReportPrintPayload", a, b, c);
        co_return {};
    }
    QCoro::Task<PosReportEntity> fetchShiftTablesSnapshot() override
    {
        record("fetchShiftTablesSnapshot");
        co_return {};
    }
};

class Auth : public PosAuthRepository, public Recorder
{
public:
    // Three plain strings come first, so their order is fixed by position alone. The two optionals
    // follow and become null when unset.
    QCoro::Task<PosSessionEntity> login(QString a, QString b, QString c, std::optional<qint64> d,
                                        std::optional<QString> e) override
    {
        record("login", a, b, c, d, e);
        co_return {};
    }
    QCoro::Task<void> logout() override { record("logout"); co_return; }
    QCoro::Task<PosBootstrapEntity> bootstrap() override { record("bootstrap"); co_return {}; }
};

} // namespace fake_repo
