#pragma once

#include "core/json.h"
#include "domain/commands/settlement_records.h"
#include "domain/commands/table_order_commands.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/value_objects/table_order_view.h"
#include "domain/view_models/pos_payment_views.h"
#include "domain/view_models/table_settlement_mapper.h"

#include <QList>
#include <QString>

#include <optional>

// The validator of every table-order action, and the small pure rules of the payment dialogs and
// the settlement records. Stateless and synchronous: each prepare operation checks its input in a
// fixed order, raises the first failure as a PosDomainException and otherwise returns the command
// with its fields trimmed, lower-cased or defaulted. Only finite numbers pass.
class TableOrderEngine
{
public:
    static TableAddItemsCommand prepareAddItems(const QList<Json> &items, std::optional<qint64> orderId,
                                                const QString &tableKey);
    static TableUpdateLineCommand prepareUpdateLine(const std::optional<QString> &notes, qint64 lineId,
                                                    std::optional<double> qty, const QString &tableKey);
    static TableVoidLineCommand prepareVoidLine(const PosTableOrderEntity &entity, qint64 lineId,
                                                const std::optional<QString> &reason, const QString &tableKey,
                                                double qty);
    // A value of 0 or below removes the discount: no type (an empty text) and value 0.
    static TableApplyDiscountCommand prepareApplyDiscount(const std::optional<QString> &discountType,
                                                          const PosTableOrderEntity &entity, const QString &tableKey,
                                                          double value);
    static TableHospitalityCommand prepareTableHospitality(bool isHospitality, std::optional<qint64> orderId,
                                                           const QString &tableKey);
    static TableLineHospitalityCommand prepareLineHospitality(bool isHospitality, qint64 lineId,
                                                              const QString &tableKey);
    static TableTransferLinesCommand prepareTransferLines(const QString &fromTable, const QList<qint64> &lineIds,
                                                          const PosTableOrderEntity &entity, const QString &toTable);
    static TableDispatchCommand prepareDispatchTable(const PosTableOrderEntity &entity, const QString &tableKey);
    static TableReleaseCommand prepareReleaseTable(std::optional<qint64> orderId, const QString &reason,
                                                   const QString &tableKey);
    static TableUpdateGuestCountCommand prepareUpdateGuestCount(qint64 guestCount, std::optional<qint64> orderId,
                                                                const QString &tableKey);
    static TableUpdateGuestCountCommand prepareSaveTableNotes(const QString &notes, std::optional<qint64> orderId,
                                                              const QString &tableKey);
    // The debt account id is 0 in the command when none is given.
    static TableSettleCommand prepareSettleTable(std::optional<qint64> debtAccountId, const QString &notes,
                                                 const PosTableOrderEntity &entity, std::optional<double> paidEur,
                                                 std::optional<double> paidIqd, std::optional<double> paidUsd,
                                                 const QString &receiptLang, std::optional<double> receivedIqd,
                                                 const std::optional<QString> &settleCurrency,
                                                 const QString &settlementId, const QString &settlementType,
                                                 const QString &tableKey);
    // No line ids: the whole receipt.
    static TableReceiptQuery prepareReceiptQuery(const std::optional<QList<qint64>> &lineIds, qint64 orderId,
                                                 const std::optional<QString> &receiptLang,
                                                 const std::optional<QString> &settleCurrency);
    static TablePrintConfigUpdateCommand preparePrintConfigUpdate(const QList<Json> &categories,
                                                                  const Json &generalReportLayout,
                                                                  const QList<Json> &items,
                                                                  const QList<Json> &stations);

    // The trimmed key: decimal digits only, a whole number above 0 ("007" stays "007").
    static QString requireTableKey(const QString &text);
    // The rules each value of a change is held to, by the prepare operations above and by the
    // replay of a change stored before: an order id, when given, at least 1; a line id at least
    // 1; a quantity above 0; an added item as prepareAddItems makes it (`index` names it in the
    // error); an amount paid or received finite and not below 0 (`name` names it).
    static void requireOrderIdIfGiven(std::optional<qint64> orderId);
    static void requireLineId(qint64 lineId);
    static void requirePositiveQty(double qty, const QString &field);
    static Json normalizedAddItem(const Json &item, qsizetype index);
    static void requireSettledAmount(std::optional<double> amount, const char *name);
    // "state_version", else "revision", as a whole number; else a 30-bit hash of "updated_at"; else 0.
    static qint64 stateVersionFromOrderMap(const Json &order);
    static TableOrderView viewFromEntity(const PosTableOrderEntity &entity);
    static TableOrderView viewFromOrderMap(const Json &order);

    // The steps of the settlement, public for the payment flow.
    static void validateSettlement(const TableOrderView &view, const SettlementValidationRequest &request);
    static void validateSettlementPayload(const SettleTableCommand &command);
    static bool isAllowedSettlementCurrency(const QString &text);

    static CashTenderResult cashTenderResult(double amountDueIqd, double amountReceivedIqd);
    static DualCurrencyResult dualCurrencyResult(double foreignAmount, double exchangeRate, double iqdReceived,
                                                 double totalDueIqd);
    // The settings' rate for the currency (dinars per unit), or none.
    static std::optional<double> exchangeRateFromSettings(const QString &currencyCode, const Json &settings);
    static QString settingsRateKey(const QString &currencyCode);
    // A finite JSON number above 0, as a real; otherwise none.
    static std::optional<double> positiveExchangeRate(const Json &value);
    static QString foreignSymbol(const QString &currencyCode);

    static TableSettlementDetails buildIqdCashSettlement(const QString &settleCurrency, double changeIqd,
                                                         double receivedIqd);
    static TableSettlementDetails buildDualCurrencyUsdSettlement(const QString &settleCurrency, double changeIqd,
                                                                 double paidIqd, double paidUsd, double receivedIqd);
    static TableSettlementDetails buildDualCurrencyEurSettlement(const QString &settleCurrency, double changeIqd,
                                                                 double paidEur, double paidIqd, double receivedIqd);
    static TableSettlementDetails buildDebtSettlement(qint64 debtAccountId,
                                                      const std::optional<QString> &debtAccountName);
    // Translation keys with their placeholder values; dinar amounts through the formatter, foreign
    // amounts with two decimals.
    static QList<SettlementSummaryLine> paidSummaryLines(const TableSettlementDetails &details,
                                                         const QString &currencyUnit,
                                                         const PosAmountFormatter &formatAmount);
};
