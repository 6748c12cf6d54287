#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

struct PosAppOrderLineView
{
    // "qty" read as the order screen reads it (a number or numeric text); 1 when it is no number.
    double qty = 1;
    QString name;
    std::optional<double> lineTotal;

    bool operator==(const PosAppOrderLineView &) const = default;
};

// One online order, flat and typed, for the online-orders tab, the alert and the history.
struct PosAppOrderDetailView
{
    qint64 id = 0;
    QString status;
    double total = 0;
    QString currency;
    QString phone = QStringLiteral("—");
    QString address;
    QString notes;
    QString serviceType;
    QString tableLabel;
    std::optional<qint64> posFloorTableId;
    // "created_at" unchanged (normally an ISO date-time text).
    std::optional<Json> createdAt;
    QList<PosAppOrderLineView> lines;

    bool operator==(const PosAppOrderDetailView &) const = default;
};

struct PosOrderHistorySummaryView
{
    qint64 ordersCount = 0;
    double totalSales = 0;
    double cashIqd = 0;
    double cashUsd = 0;

    bool operator==(const PosOrderHistorySummaryView &) const = default;
};

struct PosAppOrdersHistoryView
{
    PosOrderHistorySummaryView summary;
    QString restaurantName = QStringLiteral("Velmora");
    QString currency;
    QString periodLabel;

    bool operator==(const PosAppOrdersHistoryView &) const = default;
};
