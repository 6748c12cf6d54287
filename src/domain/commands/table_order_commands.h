#pragma once

// The validated parameters of the table-order writes and of the receipt read. The engines build
// them once; nothing changes them afterwards. A table is addressed by its table key.

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

struct TableAddItemsCommand
{
    const QString tableKey;
    // Item objects as the engine normalised them.
    const QList<Json> items;
    const std::optional<qint64> orderId;
};

struct TableUpdateLineCommand
{
    const QString tableKey;
    const qint64 lineId = 0;
    const std::optional<double> qty;
    const std::optional<QString> notes;
};

struct TableVoidLineCommand
{
    const QString tableKey;
    const qint64 lineId = 0;
    // The quantity to void.
    const double qty = 0;
    const QString reason;
};

struct TableTransferLinesCommand
{
    const QString fromTable;
    const QString toTable;
    const QList<qint64> lineIds;
    const std::optional<qint64> orderId;
};

struct TableApplyDiscountCommand
{
    const QString tableKey;
    const qint64 orderId = 0;
    // "percent" or "fixed".
    const QString discountType;
    const double value = 0;
};

// The whole order free or not.
struct TableHospitalityCommand
{
    const QString tableKey;
    const qint64 orderId = 0;
    const bool isHospitality = false;
};

// One line free or not.
struct TableLineHospitalityCommand
{
    const QString tableKey;
    const qint64 lineId = 0;
    const bool isHospitality = false;
};

struct TableDispatchCommand
{
    const QString tableKey;
    const qint64 orderId = 0;
};

struct TableReleaseCommand
{
    const QString tableKey;
    const QString reason;
    const std::optional<qint64> orderId;
};

// Either a guest-count change or a table-notes change; the other field is none.
struct TableUpdateGuestCountCommand
{
    const QString tableKey;
    const std::optional<qint64> guestCount;
    const std::optional<QString> notes;
    const std::optional<qint64> orderId;
};

struct TableReceiptQuery
{
    const qint64 orderId = 0;
    // None for the whole order.
    const std::optional<QList<qint64>> lineIds;
    const std::optional<QString> settleCurrency;
    const std::optional<QString> receiptLang;
};

// The validated print configuration.
struct TablePrintConfigUpdateCommand
{
    const QList<Json> stations;
    const QList<Json> categories;
    const QList<Json> items;
    const Json generalReportLayout = Json::object();
};

struct TableSettleCommand
{
    const QString tableKey;
    const qint64 orderId = 0;
    const QString notes;
    // "cash" or "debt".
    const QString settlementType;
    // 0 when not a debt settlement.
    const qint64 debtAccountId = 0;
    const std::optional<QString> settleCurrency;
    const std::optional<double> paidIqd;
    const std::optional<double> paidUsd;
    const std::optional<double> paidEur;
    const std::optional<double> receivedIqd;
    const QString receiptLang;
    // The settlement's own id; its replay from the offline queue is idempotent through it.
    const QString settlementId;
};
