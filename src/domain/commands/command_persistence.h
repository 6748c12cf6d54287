/*
 * Bridges the validated commands to the repositories: one struct per command, whose static
 * function unpacks the fields into positional arguments and returns the repository's task. Writes
 * and the order poll go through persist(), the receipt and history queries through fetch(). Values
 * are not checked here, so they must be valid when the command is built. The argument order
 * follows the repository operation and often differs from the field order of the command, so
 * compare both when changing either side.
 */
#pragma once

// Each persistence operation hands every field of its command to the repository operation of the
// same meaning and adds nothing. They are plain functions, not coroutines: the repository call
// copies the fields before persist() returns, so the command may go out of scope while the
// returned task is still pending (the repository must not).

#include "domain/commands/app_order_commands.h"
#include "domain/commands/settings_commands.h"
#include "domain/commands/table_order_commands.h"
#include "domain/repositories/pos_auth_repository.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_orders_repository.h"
#include "domain/repositories/pos_settings_repository.h"
#include "domain/repositories/pos_tables_repository.h"

struct TableReleaseCommandPersistence
{
    static QCoro::Task<void> persist(const TableReleaseCommand &c, PosTablesRepository &repo)
    {
        // The table key and the reason are both QString, so exchanging them would still compile.
        return repo.releaseTable(c.tableKey, c.orderId, c.reason);
    }
};

struct TableUpdateGuestCountCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableUpdateGuestCountCommand &c, PosTablesRepository &repo)
    {
        // The guest count and the order id are both optional integers, and swapping them would
        // compile: 4 guests on order 17 would become 17 guests on order 4. Whichever of guest
        // count and notes is none is passed on as none.
        return repo.updateTableOrder(c.tableKey, c.guestCount, c.orderId, c.notes);
    }
};

struct TableApplyDiscountCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableApplyDiscountCommand &c, PosTablesRepository &repo)
    {
        // A removed discount has no type, and the request then carries none.
        std::optional<QString> type;
        if (!c.discountType.isEmpty())
            type = c.discountType;
        // With "percent", order 7 and value 10 the call receives the key, "percent", 7 and 10.
        // With an empty type it receives none in second place, and the value still goes along. The
        // order id and the value are both numbers that convert into each other implicitly, so
        // their order matters.
        return repo.applyTableDiscount(c.tableKey, type, c.orderId, c.value);
    }
};

struct TableHospitalityCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableHospitalityCommand &c, PosTablesRepository &repo)
    {
        // The flag comes before the order id here, the reverse of the command's fields; bool and
        // integer convert silently.
        return repo.setTableHospitality(c.tableKey, c.isHospitality, c.orderId);
    }
};

struct TableTransferLinesCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableTransferLinesCommand &c, PosTablesRepository &repo)
    {
        // Source first, then destination. Both are table keys of the same type, so a swap would
        // compile and ask for the move in the opposite direction.
        return repo.transferTableLines(c.fromTable, c.toTable, c.lineIds, c.orderId);
    }
};

struct TableSettleCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableSettleCommand &c, PosTablesRepository &repo)
    {
        // The paid amounts go in as EUR, IQD, USD, whereas the command declares them as IQD, USD,
        // EUR. All three, and the received amount, are optional doubles, so a wrong order would
        // compile and book an amount under another currency. A debt account id of 0 is passed as
        // it is, not turned into none.
        return repo.settleTable(c.tableKey, c.debtAccountId, c.notes, c.orderId, c.paidEur, c.paidIqd, c.paidUsd,
                                c.receiptLang, c.receivedIqd, c.settleCurrency, c.settlementId, c.settlementType);
    }
};

struct TableDispatchCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableDispatchCommand &c, PosKitchenRepository &repo)
    {
        return repo.dispatchTable(c.tableKey, c.orderId);
    }
};

struct TableVoidLineCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableVoidLineCommand &c, PosKitchenRepository &repo)
    {
        // The reason precedes the quantity, unlike in the command.
        return repo.voidTableLine(c.tableKey, c.lineId, c.reason, c.qty);
    }
};

struct TableLineHospitalityCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const TableLineHospitalityCommand &c, PosKitchenRepository &repo)
    {
        return repo.setTableLineHospitality(c.tableKey, c.lineId, c.isHospitality);
    }
};

struct TableReceiptQueryPersistence
{
    static QCoro::Task<JsonSnapshot> fetch(const TableReceiptQuery &q, PosOrdersRepository &repo)
    {
        // The receipt language and the settlement currency are both optional texts and stand here
        // in the reverse of their order in the query.
        return repo.fetchReceipt(q.orderId, q.lineIds, q.receiptLang, q.settleCurrency);
    }
};

struct TablePrintConfigUpdateCommandPersistence
{
    static QCoro::Task<JsonSnapshot> persist(const TablePrintConfigUpdateCommand &c, PosSettingsRepository &repo)
    {
        // Categories, items and stations are all lists of Json, so only their position tells them
        // apart.
        return repo.updatePrintConfig(c.categories, c.generalReportLayout, c.items, c.stations);
    }
};

struct PollAppOrdersCommandPersistence
{
    static QCoro::Task<PosOrdersPollEntity> persist(const PollAppOrdersCommand &c, PosOrdersRepository &repo)
    {
        // Known count first, then since id, the reverse of the command. Both are integers:
        // swapped, a caller that knows no count would send −1 as the since id.
        return repo.poll(c.kitchenSig, c.knownCount, c.sinceId);
    }
};

struct AcceptOrderCommandPersistence
{
    static QCoro::Task<PosOrderActionEntity> persist(const AcceptOrderCommand &c, PosOrdersRepository &repo)
    {
        return repo.acceptOrder(c.orderId);
    }
};

struct RejectOrderCommandPersistence
{
    static QCoro::Task<PosOrderActionEntity> persist(const RejectOrderCommand &c, PosOrdersRepository &repo)
    {
        return repo.rejectOrder(c.orderId, c.reason);
    }
};

struct AppOrdersHistoryQueryPersistence
{
    static QCoro::Task<JsonSnapshot> fetch(const AppOrdersHistoryQuery &q, PosOrdersRepository &repo)
    {
        // The limit is the query's constant page size, 200, and sits between the two dates and the
        // status by position.
        return repo.fetchAppOrdersHistory(q.from, q.limit, q.status, q.to);
    }
};

struct ReopenPosOrderCommandPersistence
{
    static QCoro::Task<PosTableOrderEntity> persist(const ReopenPosOrderCommand &c, PosOrdersRepository &repo)
    {
        return repo.reopenPosOrder(c.orderId);
    }
};

struct CreateDebtAccountCommandPersistence
{
    static QCoro::Task<PosDebtAccountEntity> persist(const CreateDebtAccountCommand &c, PosSettingsRepository &repo)
    {
        return repo.createDebtAccount(c.name, c.notes, c.type);
    }
};

struct UpdateDebtAccountCommandPersistence
{
    static QCoro::Task<PosDebtAccountEntity> persist(const UpdateDebtAccountCommand &c, PosSettingsRepository &repo)
    {
        // Name, notes and type are all optional texts, while the command declares type before
        // notes. Swapping them would compile and store the notes as the account's type.
        return repo.updateDebtAccount(c.id, c.isActive, c.name, c.notes, c.type);
    }
};

struct LoginCommandPersistence
{
    static QCoro::Task<PosSessionEntity> persist(const LoginCommand &c, PosAuthRepository &repo)
    {
        // Device name, email and password are all plain QString, so an exchange would compile and
        // send the password in another field.
        return repo.login(c.deviceName, c.email, c.password, c.restaurantId, c.restaurantSlug);
    }
};

struct UpdatePosSettingsCommandPersistence
{
    static QCoro::Task<PosSettingsEntity> persist(const UpdatePosSettingsCommand &c, PosSettingsRepository &repo)
    {
        // Thirteen positional arguments in the field order of the command. Neighbours such as the
        // USD and EUR rates share a type, so insert a new setting at the same place in the
        // command, the repository operation and this call.
        return repo.updatePosSettings(c.shiftStart, c.shiftEnd, c.usdRate, c.eurRate, c.exchangeRates,
                                      c.taxStateEnabled, c.taxStateRate, c.taxStateLabel, c.taxServiceEnabled,
                                      c.taxServiceRate, c.taxServiceLabel, c.itemNotePresets, c.receiptLayout);
    }
};

struct SaveFloorPlanCommandPersistence
{
    static QCoro::Task<PosFloorPlanEntity> persist(const SaveFloorPlanCommand &c, PosTablesRepository &repo)
    {
        return repo.saveFloorPlan(c.floors);
    }
};
