#pragma once

#include "standin/order_math.h"
#include "standin/refusal.h"
#include "standin/standin_server.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace standin {

// Who sent a request, as the routes learnt it from the bearer token and the headers.
struct Caller
{
    qint64 userId = 0;
    QString token;
    QString correlationId;
    QString tableSession; // "X-Pos-Table-Session", empty when none
    QString lang = QStringLiteral("ar");
};

// One change a table received, in the order the stand-in applied them. Tests read it to check
// that each table's changes arrived in the order they were made and each settlement once.
struct AppliedChange
{
    qint64 sequence = 0;
    QString table;         // the table key the change was sent to
    QString kind;          // "add_items", "update_order", "update_line", "transfer", "dispatch", "settle", …
    QString correlationId; // "X-Correlation-Id" of the request that applied it
    QString settlementId;  // settlements only
    Json body;
};

// The in-memory state of one seeded restaurant: menu, floor plan, registers, users, table orders and
// their sessions, the kitchen print queue, online orders, settings, debt accounts. Operations answer
// the JSON bodies the central server answers and throw Refusal where it refuses. Input shapes are
// checked by the routes; the restaurant checks what depends on its state.
class Restaurant
{
public:
    // The demo sign-in (loopback only; the executable prints it).
    static const QString kSlug;
    static const QString kActivationPassword;
    static const QString kOwnerLogin;
    static const QString kOwnerPassword;
    static const QString kCashierLogin;
    static const QString kCashierPassword;
    // A table session not renewed by a heartbeat for this long may be taken by another terminal.
    static constexpr int kSessionTtlSeconds = 120;

    using Clock = std::function<QDateTime()>;

    Restaurant();
    ~Restaurant();
    Restaurant(const Restaurant &) = delete;
    Restaurant &operator=(const Restaurant &) = delete;

    void setClock(Clock clock);
    QDateTime now() const;

    // A few settled orders, an open table and a void, so that reports and the floor plan of the demo
    // show something. Tests start without it.
    void seedDemoActivity();
    // Points the print routing at the demo's printers (the kitchen and bar stations at theirs, the
    // cashier station at the receipt printer) and prints receipts straight to the register's
    // printer, without the print dialog.
    void seedDemoPrinting();
    // Grows the menu to a realistic size: `categories` categories and `items` items in all (the
    // seeded ones included), every third new item with two to four variants, names in Arabic and
    // English, a few sold by weight or with barcodes. Deterministic.
    void seedLargeMenu(int categories = 60, int items = 1500);
    // A shop's cases for finding and adding items, in a category of their own (5): a unit item whose
    // long barcode ends in 1234 listed before the item sold by weight whose barcode is its PLU
    // 01234; colour variants ("Red", " red ", "RED", "default", blank); colours with sizes to switch
    // between and an unknown colour name; weight options; "has_variants" with an empty list; a
    // barcode with letters; images at the logo route and its broken cases (missing, an HTML page,
    // over the size cap, a huge declared size) and one at an ftp address.
    void seedShopCases();
    struct Shop
    {
        static constexpr qint64 category = 5;
        static constexpr qint64 longCodeItem = 501;   // unit, barcode "6281000001234"
        static constexpr qint64 pluItem = 502;        // by weight, barcode "01234"
        static constexpr qint64 colourItem = 503;     // Red S, " red " M, RED L, default S, blank M
        static constexpr qint64 sizedColourItem = 504; // Black S M, White M L, Navy L, Grey none, Mint M
        static constexpr qint64 emptyVariantsItem = 505;
        static constexpr qint64 letterCodeItem = 506; // barcode "SKU-abc"
        static constexpr qint64 weightOptionsItem = 507; // three weight options, barcode "2900507"
    };
    // Replaces the shared dine-in floors with a large plan: `tables` tables spread evenly over
    // `floors` floors (all on one when `floors` is 1), in rows of twenty 120 px apart, labels
    // numbered from 1, sizes and corner radii varied a little. Deterministic.
    void seedLargeFloorPlan(int tables = 200, int floors = 4);
    // The large plan (200 tables on 4 floors, the delivery floor kept) with the cases a table
    // picker meets: the second floor's name blank, every 25th label long ("Garden terrace 25"), and
    // a last floor "VIP" holding one table, whose id is returned.
    qint64 seedTransferFloorPlan();
    // Gives a seeded user other permission strings (a cashier without "pos.orders", say).
    void setUserPermissions(const QString &login, const QStringList &permissions);
    // A period of report data from `from` to `to`, spread evenly over its days: `invoices` settled
    // invoices (cash, partly in dollars, on debt accounts of the types "person", "company" and
    // "owner", every 17th one free) whose lines sell 9 different items prepared in the kitchen and 8
    // at the bar; 6 voids after the kitchen, some without a time or a user name; and an online order
    // of every status, some without a phone number. Deterministic; returns the settled ids in order.
    QList<qint64> seedReportPeriod(QDate from, QDate to, int invoices = 500);

    qint64 id() const { return m_id; }
    QString slug() const { return m_slug; }
    QString name() const { return m_name; }

    // Auth
    Json activateDevice(const QString &slug, const QString &password, const QString &deviceName);
    Json login(const QString &login, const QString &password, const QString &deviceName,
               std::optional<qint64> restaurantId, const QString &restaurantSlug);
    std::optional<qint64> userForToken(const QString &token) const;
    // The owner passes every check; others by their permission strings, with the implications of
    // the broad "pos.tables" and "pos.orders" unless `explicitOnly`.
    bool allows(qint64 userId, const QString &permission, bool explicitOnly) const;
    QString userName(qint64 userId) const;
    void logout(const QString &token);
    void verifyOwnerPassword(const QString &password) const;
    Json bootstrap(const Caller &caller) const;

    // Menu, floor plan, registers
    Json menu(const QString &lang) const;
    // The menu's mode flags. By default a restaurant: the kitchen flow on, scanning and weights off.
    struct MenuFlags
    {
        bool barcodeScanning = false;
        bool weightSelling = false;
        // None: the key is left out of the menu.
        std::optional<bool> requiresKitchenBeforeSettle = true;
        std::optional<bool> restaurantPos = true;
    };
    void setMenuFlags(const MenuFlags &flags) { m_menuFlags = flags; }
    // A server whose print stations report another count: the dispatch answers this
    // "printed_count" whatever it sent. None: the number of lines sent.
    void setDispatchPrintedCount(std::optional<int> count) { m_dispatchPrintedCount = count; }
    const MenuFlags &menuFlags() const { return m_menuFlags; }
    Json floorPlan(std::optional<qint64> registerId) const;
    Json saveFloorPlan(const Json &floors);
    Json addCounterTable(qint64 registerId);
    Json removeCounterTable(qint64 registerId, qint64 tableId);
    Json registers() const;
    // The restaurant's registers as a test sets them, in the server's order (none at all, equal
    // sort orders, one removed); their counter floors stay.
    struct RegisterEntry
    {
        qint64 id = 0;
        QString name;
        QString code;
        int sortOrder = 0;
    };
    void setRegisters(const QList<RegisterEntry> &registers);
    bool hasTable(qint64 tableId) const;

    // Table sessions
    Json claimTable(qint64 tableId, std::optional<qint64> registerId, const Caller &caller);
    Json heartbeatTableSession(qint64 tableId, const Caller &caller);
    Json releaseTableSession(qint64 tableId, const Caller &caller);

    // Table orders
    struct NewItem
    {
        qint64 itemId = 0;
        double qty = 1.0;
        std::optional<qint64> variantId;
    };
    struct Settlement
    {
        QString id;
        QString type; // "cash" or "debt"
        QString currency;
        std::optional<qint64> debtAccountId;
        std::optional<double> paidIqd, paidUsd, paidEur, receivedIqd, receivedUsd, receivedEur;
        std::optional<qint64> registerId;
        QString receiptLang;
        std::optional<QString> notes;
        std::optional<qint64> orderId;
    };
    Json tableOrder(qint64 tableId) const;
    // An open order of `lines` lines at the table, made without a request: the menu's items in turn
    // (a repeat carries a note, so that it stays a line of its own), each sent to the kitchen when
    // `sentToKitchen`. Returns the order id.
    qint64 seedTableOrder(qint64 tableId, int lines, bool sentToKitchen = true, int guestCount = 1);
    Json addItems(qint64 tableId, const QList<NewItem> &items, std::optional<qint64> orderId, const Caller &caller);
    Json updateOrder(qint64 tableId, std::optional<int> guestCount, std::optional<QString> notes,
                     std::optional<qint64> orderId);
    Json updateLine(qint64 tableId, qint64 lineId, std::optional<double> qty, std::optional<QString> notes);
    Json applyDiscount(qint64 tableId, const QString &type, double value, std::optional<qint64> orderId);
    Json setOrderHospitality(qint64 tableId, bool free, std::optional<qint64> orderId);
    Json releaseTable(qint64 tableId, const QString &reason, std::optional<qint64> orderId, const Caller &caller);
    Json transferLines(qint64 fromTable, qint64 toTable, const QList<qint64> &lineIds, std::optional<qint64> orderId);
    Json settle(qint64 tableId, const Settlement &settlement, const Caller &caller);
    bool isSettlementKnown(const QString &settlementId) const;

    // Kitchen and print queue
    Json dispatch(qint64 tableId, std::optional<qint64> orderId, const Caller &caller);
    Json voidLine(qint64 tableId, qint64 lineId, double qty, const QString &reason, const Caller &caller);
    Json setLineHospitality(qint64 tableId, qint64 lineId, bool free, const Caller &caller);
    Json pollPrintQueue(qint64 sinceId) const;
    void ackPrintJob(qint64 jobId);
    void failPrintJob(qint64 jobId);
    int queuedPrintJobCount() const;
    // A job of any kind with any payload (an object or not), as the queue holds it; for the
    // poller tests. Returns its id.
    qint64 queuePrintJob(const QString &kind, const Json &payload);
    // An element handed out in "jobs" exactly as given (an id that is no number, no object at
    // all …). It takes the next id, which counts in "last_id" and "since_id" like any job's.
    qint64 queueRawPrintJob(const Json &element);
    // By default a poll hands out the jobs above "since_id" not yet acknowledged; in cursor mode
    // every job above it, whatever its status, as a server that only follows the cursor would.
    void setPrintQueueCursorMode(bool on) { m_printCursorMode = on; }
    // A server restored or started anew: its queue forgets its jobs and numbers the next one 1.
    void restartPrintNumbering();
    // The debt-account list without its "types" labels, as older servers answer.
    void setDebtTypesInAnswer(bool on) { m_debtTypesInAnswer = on; }
    // "queued", "acked" or "failed"; empty for an unknown job.
    QString printJobStatus(qint64 jobId) const;
    // Acknowledgements and failure reports the job received.
    int printJobAckCount(qint64 jobId) const;
    int printJobFailureCount(qint64 jobId) const;

    // Online (app) orders, receipts, reopening
    Json activeOrders() const;
    Json pendingOrders() const;
    Json pollOnlineOrders(qint64 sinceId) const;
    Json acceptOnlineOrder(qint64 orderId);
    Json rejectOnlineOrder(qint64 orderId, const QString &reason);
    Json ordersHistory(int limit, const QString &status, std::optional<QDate> from, std::optional<QDate> to) const;
    Json receipt(qint64 orderId, const QString &lang, const std::optional<QList<qint64>> &lineIds,
                 const QString &settleCurrency) const;
    Json reopenOrder(qint64 orderId, const Caller &caller);
    // How the online-order answers (lists, poll, accept, reject, history) write an order's "total",
    // its lines' "line_total" and its "pos_floor_table_id": as JSON numbers, as text the way
    // servers built on PHP send decimals ("12500.00", "7"), or the same with a "total" that is no
    // number at all.
    enum class OnlineFigures { numbers, text, unreadableTotal };
    void setOnlineOrderFigures(OnlineFigures form) { m_onlineFigures = form; }
    // How the floor plan writes the ids of its floors and tables: as JSON numbers, or as integer
    // text the way servers built on PHP send them ("5").
    void setFloorPlanIdsAsText(bool asText) { m_floorPlanIdsAsText = asText; }
    // How an order says which state it is in: a "state_version" raised by every change, one that
    // a change leaves as it was (a server that does not raise it every time), or no version at
    // all, only its "updated_at" in whole seconds.
    enum class OrderVersions { raised, unraised, updatedAtOnly };
    void setOrderVersions(OrderVersions form) { m_orderVersions = form; }
    // A guest places an order online (a delivery, or a dine-in order for a table); for the demo and
    // the poller tests. Returns the order id.
    // `channel` is the order's "order_channel": "web" when blank.
    qint64 placeOnlineOrder(const QString &serviceType, std::optional<qint64> tableId, const QList<NewItem> &items,
                            const QString &phone = QString(), const QString &address = QString(),
                            const QString &channel = QStringLiteral("web"));
    // The guest's note on an online order (shown first in its "notes").
    void setGuestNotes(qint64 orderId, const QString &notes);
    // Moves an accepted online order on ("preparing", "out_for_delivery", "completed"), as the
    // kitchen and the driver app do.
    void setOnlineOrderStatus(qint64 orderId, const QString &status);

    // Reports; a period without dates is the current shift.
    Json dailyReport(std::optional<qint64> registerId) const;
    Json rangeReport(QDate from, QDate to, std::optional<qint64> registerId) const;
    Json invoicesReport(std::optional<QDate> from, std::optional<QDate> to, std::optional<qint64> registerId,
                        int limit) const;
    Json debtsReport(std::optional<QDate> from, std::optional<QDate> to, std::optional<qint64> registerId,
                     const QString &lang = QStringLiteral("ar")) const;
    Json reportPrintPayload(std::optional<QDate> from, std::optional<QDate> to,
                            std::optional<qint64> registerId) const;
    Json shiftTables() const;
    Json kitchenVoidsReport(std::optional<QDate> from, std::optional<QDate> to,
                            std::optional<qint64> registerId) const;
    Json stationSalesReport(std::optional<QDate> from, std::optional<QDate> to,
                            std::optional<qint64> registerId) const;

    // Settings, print configuration, debt accounts
    Json settings() const;
    // The body keys of the settings update, already checked by the route.
    Json updateSettings(const Json &patch);
    Json printConfig() const;
    // "settle_currencies" of the settings, set by tests (the settings update leaves them alone).
    void setSettleCurrencies(QStringList codes) { m_settleCurrencies = std::move(codes); }
    // "pos_printers" of the print configuration (an object such as {"cashier": name}); null
    // leaves the key out, as by default.
    void setPosPrinters(Json printers) { m_posPrinters = std::move(printers); }
    Json updatePrintConfig(const Json &stations, const Json &categories, const Json &items, const Json &reportLayout);
    // Signed by the asking user, as the live receipts they print are.
    Json receiptSample(const QString &lang, qint64 userId) const;
    // The type labels are written in the request's language, as the server writes them.
    Json debtAccounts(bool activeOnly, const QString &lang = QStringLiteral("ar")) const;
    Json createDebtAccount(const QString &name, const QString &type, const QString &notes,
                           const QString &lang = QStringLiteral("ar"));
    Json updateDebtAccount(qint64 id, std::optional<QString> name, std::optional<QString> type,
                           std::optional<QString> notes, std::optional<bool> active,
                           const QString &lang = QStringLiteral("ar"));
    static bool isDebtAccountType(const QString &type);
    bool hasCategory(qint64 id) const;
    bool hasMenuItem(qint64 id) const;
    // One more item on the menu, for tests that need names of their own; lines take the Arabic
    // name unless the caller reads English or Turkish.
    void addMenuItem(qint64 id, qint64 categoryId, const QString &nameAr, const QString &nameEn, double price);

    // Update check: the newest version and how urgent it is.
    struct AppUpdate
    {
        QString latestVersion = QStringLiteral("1.0.0");
        QString phase = QStringLiteral("grace"); // used when an update exists: "grace" or "forced"
        std::optional<int> secondsRemaining;
        QString downloadUrl = QStringLiteral("https://downloads.example.invalid/velmora-pos-setup.exe");
        QString message;
    };
    void setAppUpdate(const AppUpdate &update);
    // An answer of the update check given as it stands, whatever the query (none: computed again).
    void setAppUpdateAnswer(std::optional<Json> answer) { m_appUpdateAnswer = std::move(answer); }
    // A counter shop (the menu's "restaurant_pos" and kitchen-before-settling flags off) or a
    // restaurant (both on).
    void setMarketMode(bool market)
    {
        m_menuFlags.restaurantPos = !market;
        m_menuFlags.requiresKitchenBeforeSettle = !market;
    }
    // A member of staff with any role and permission strings, for tests of what each right shows.
    void addStaff(const QString &login, const QString &password, const QString &name, const QString &role,
                  const QStringList &permissions);
    Json appUpdateCheck(const QString &product, const QString &platform, const QString &currentVersion) const;

    // The real-time feed: every state change the terminals may hear of is handed to the sink as an
    // event name and its payload; the bootstrap's "realtime" block comes from `block` when set
    // (else the feed is off).
    using EventSink = std::function<void(const QString &event, const Json &payload)>;
    void setEventSink(EventSink sink) { m_eventSink = std::move(sink); }
    void setRealtimeBlock(std::function<Json()> block) { m_realtimeBlock = std::move(block); }

    // Applied changes, in order.
    void recordChange(const QString &table, const QString &kind, const Caller &caller, const Json &body,
                      const QString &settlementId = QString());
    QList<AppliedChange> changeLog() const { return m_changes; }
    QList<AppliedChange> changesFor(const QString &table) const;

private:
    struct User
    {
        qint64 id = 0;
        QString login;
        QString email;
        QString name;
        QString role;
        QStringList permissions;
        QByteArray salt;
        QByteArray passwordHash;
    };
    struct Category
    {
        qint64 id = 0;
        QString nameAr, nameEn;
        QString printStation;
        QString posPrinter;
        QString image; // empty: none
    };
    struct Variant
    {
        qint64 id = 0;
        QString labelAr, labelEn;
        double price = 0.0;
        QString color, size;
    };
    struct MenuItem
    {
        qint64 id = 0;
        qint64 categoryId = 0;
        QString nameAr, nameEn;
        double price = 0.0;
        QString barcode;
        bool soldByWeight = false;
        QList<Variant> variants;
        std::optional<QString> printStation; // none: follows its category
        QString posPrinter;
        // None: "has_variants" says whether the list is empty.
        std::optional<bool> hasVariants;
        QString image; // empty: none
    };
    struct Floor
    {
        qint64 id = 0;
        QString name;
        QString section = QStringLiteral("dine_in");
        bool showGrid = true;
        bool snapToGrid = true;
        int gridSize = 48;
        QString planColor = QStringLiteral("gray");
        qint64 registerId = 0; // a register's counter floor
    };
    struct Table
    {
        qint64 id = 0;
        qint64 floorId = 0;
        QString label;
        QString display;
        double posX = 0, posY = 0, width = 100, height = 100;
        std::optional<double> cornerRadius;
    };
    struct Register
    {
        qint64 id = 0;
        QString name;
        QString code;
        int sortOrder = 0;
    };
    struct Line
    {
        qint64 id = 0;
        qint64 itemId = 0;
        std::optional<qint64> variantId;
        QString name;
        double qty = 1.0;
        double unitPrice = 0.0;
        QString notes;
        QString color, size;
        bool soldByWeight = false;
        bool free = false;
        double sentQty = 0.0; // sent to the kitchen
        bool printed = false; // its last kitchen ticket was acknowledged
        double total() const;
        double pendingQty() const;
    };
    struct Payment
    {
        QString settlementId;
        QString type;
        QString currency;
        std::optional<qint64> debtAccountId;
        std::optional<double> paidIqd, paidUsd, paidEur, receivedIqd, receivedUsd, receivedEur;
        double changeIqd = 0.0;
        double cashIqd = 0.0, cashUsd = 0.0, cashEur = 0.0; // what went into the drawer
        QString receiptLang;
        // The code of the one other currency a cash bill was paid in (received_iqd and changeIqd
        // are then in its units); empty for dinars, with or without a second currency.
        QString singleForeign() const;
    };
    struct Order
    {
        qint64 id = 0;
        qint64 tableId = 0;
        QString status = QStringLiteral("open");
        QString channel = QStringLiteral("pos");
        QString serviceType = QStringLiteral("dine_in");
        int guestCount = 1;
        bool free = false;
        QString discountType;
        double discountValue = 0.0;
        QString cashierNotes;
        QStringList auditLines;
        QList<Line> lines;
        qint64 version = 1;
        QDateTime createdAt, updatedAt;
        std::optional<QDateTime> confirmedAt;
        std::optional<Payment> payment;
        std::optional<qint64> registerId;
        QString cashierName;
        QString phone, address, guestNotes; // online orders
        std::optional<qint64> guestTableId;  // an online dine-in order's table before acceptance
        double deliveryPrice = 0.0;
    };
    struct TableSession
    {
        QString sessionToken;
        QString bearer;
        qint64 userId = 0;
        QDateTime lastSeen;
    };
    struct PrintJob
    {
        qint64 id = 0;
        QString kind;
        QString station;
        Json payload;
        QString status = QStringLiteral("queued"); // queued, acked, failed
        int failures = 0;
        int acks = 0;
        std::optional<Json> raw; // handed out as it is
        QDateTime createdAt;
        qint64 orderId = 0;
        QList<qint64> lineIds;
    };
    struct KitchenVoid
    {
        qint64 orderId = 0;
        QString tableLabel;
        QString serviceType;
        QString itemName;
        double qty = 0.0;
        double lineTotal = 0.0;
        QString reason;
        QDateTime at;
        QString by;
        std::optional<qint64> registerId;
        bool timeKnown = true; // false: the server sends no "voided_at"
    };
    struct DebtAccount
    {
        qint64 id = 0;
        QString name;
        QString type;
        QString notes;
        bool active = true;
    };
    struct Fx
    {
        QString code;
        QString name;
        QString symbol;
        double rate = 0.0;
    };
    struct Tax
    {
        bool enabled = false;
        double rate = 0.0;
        QString label;
    };
    struct Window
    {
        QDateTime start, end;
        QString label;
        bool shift = false;
    };

    // restaurant_seed.cpp
    void seed();
    void addUser(const QString &login, const QString &email, const QString &name, const QString &role,
                 const QStringList &permissions, const QString &password);
    static QByteArray hashSecret(const QByteArray &salt, const QString &secret);
    bool secretMatches(const QByteArray &salt, const QByteArray &hash, const QString &secret) const;

    // restaurant.cpp
    const User *user(qint64 id) const;
    void requirePermission(const Caller &caller, const QString &permission) const;
    QString newToken() const;
    Json actorJson(const User &u) const;
    Json restaurantJson() const;

    // restaurant_floor.cpp
    const Table *table(qint64 id) const;
    const Floor *floor(qint64 id) const;
    QString tableLabel(qint64 tableId) const;
    QString sectionOf(qint64 tableId) const;
    Json floorJson(const Floor &f) const;
    Json tableJson(const Table &t) const;
    const MenuItem *menuItem(qint64 id) const;
    const PrintJob *printJob(qint64 id) const;
    const Category *category(qint64 id) const;
    QString stationOf(const MenuItem &item) const;
    QString sessionHolder(qint64 tableId) const;
    bool sessionLive(const TableSession &s) const;

    // restaurant_orders.cpp
    Order *openOrder(qint64 tableId);
    const Order *openOrder(qint64 tableId) const;
    Order &requireOpenOrder(qint64 tableId, std::optional<qint64> orderId);
    Order &openOrCreateOrder(qint64 tableId, std::optional<qint64> orderId, const Caller &caller);
    void checkOrderId(qint64 tableId, std::optional<qint64> orderId) const;
    Line *line(Order &order, qint64 lineId);
    void touch(Order &order);
    order_math::Totals totalsOf(const Order &order) const;
    order_math::Totals totalsOf(const Order &order, const QList<Line> &lines) const;
    Json orderJson(const Order &order) const;
    Json orderJson(const Order &order, const QList<Line> &lines) const;
    // orderJson with the figures written as setOnlineOrderFigures asks.
    Json onlineOrderJson(const Order &order) const;
    Json lineJson(const Line &line) const;
    Json taxesJson() const;
    Json tableAnswer(qint64 tableId) const;
    Json tableAnswer(qint64 tableId, const Order *order) const;
    QString notesText(const Order &order) const;
    double rateFor(const QString &code) const;
    Payment paymentFor(const Order &order, const Settlement &s, double total) const;

    // restaurant_kitchen.cpp
    Json stationJson(const QString &key) const;
    Json printJobJson(const PrintJob &job) const;
    qint64 queuePrintJob(const QString &kind, const QString &station, Json payload, qint64 orderId,
                         const QList<qint64> &lineIds);
    Json ticketPayload(const QString &station, const Order &order, const QString &staff, bool cancel) const;

    // restaurant_reports.cpp
    Window shiftWindow() const;
    Window dateWindow(std::optional<QDate> from, std::optional<QDate> to) const;
    QList<const Order *> settledIn(const Window &w, std::optional<qint64> registerId) const;
    // The same, the last settled first (by settlement time, not by order number).
    QList<const Order *> settledNewestFirst(const Window &w, std::optional<qint64> registerId) const;
    Json summaryFields(const Window &w, std::optional<qint64> registerId) const;
    Json periodFields(const Window &w) const;
    Json paymentLines(const Order &order) const;
    QString settlementLabel(const Order &order) const;

    // restaurant_online.cpp
    Json receiptJson(const Order &order, const QList<Line> &lines, bool partial, const QString &lang,
                     const QString &settleCurrency) const;

    // restaurant_settings.cpp
    Json receiptLabels(const QString &lang) const;
    static QString debtTypeLabel(const QString &type, const QString &lang);
    Json debtAccountJson(const DebtAccount &a, const QString &lang) const;
    const DebtAccount *debtAccount(qint64 id) const;

    void announce(const QString &event, const Json &payload) const;

    Clock m_clock;
    EventSink m_eventSink;
    std::function<Json()> m_realtimeBlock;
    qint64 m_id = 7;
    QString m_slug;
    QString m_name;
    QString m_phone;
    QByteArray m_activationSalt;
    QByteArray m_activationHash;
    qint64 m_nextDeviceId = 1;

    QList<User> m_users;
    QHash<QString, qint64> m_tokens;

    QList<Category> m_categories;
    QList<MenuItem> m_items;
    QList<Floor> m_floors;
    std::optional<int> m_dispatchPrintedCount;
    QList<Table> m_tables;
    QList<Register> m_registers;
    std::map<qint64, Order> m_orders;
    std::map<qint64, TableSession> m_sessions;
    QList<PrintJob> m_printJobs;
    bool m_printCursorMode = false;
    bool m_debtTypesInAnswer = true;
    OnlineFigures m_onlineFigures = OnlineFigures::numbers;
    bool m_floorPlanIdsAsText = false;
    OrderVersions m_orderVersions = OrderVersions::raised;
    QList<KitchenVoid> m_voids;
    QList<DebtAccount> m_debtAccounts;
    QHash<QString, qint64> m_settlements; // settlement id -> order id
    QList<AppliedChange> m_changes;

    QString m_shiftStart;
    QString m_shiftEnd;
    double m_usdRate = 0.0;
    double m_eurRate = 0.0;
    QList<Fx> m_otherFx;
    QStringList m_settleCurrencies;
    Tax m_stateTax;
    Tax m_serviceTax;
    QStringList m_notePresets;
    MenuFlags m_menuFlags;
    Json m_receiptLayout;
    Json m_reportLayout;
    Json m_stations;
    Json m_posPrinters;
    AppUpdate m_appUpdate;
    std::optional<Json> m_appUpdateAnswer;

    qint64 m_nextOrderId = 1001;
    qint64 m_nextLineId = 1;
    qint64 m_nextJobId = 1;
    qint64 m_nextTableId = 1;
    qint64 m_nextFloorId = 1;
    qint64 m_nextAccountId = 1;
    qint64 m_changeSequence = 0;
};

} // namespace standin
