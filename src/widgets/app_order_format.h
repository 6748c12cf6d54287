#pragma once

#include "core/json.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

class PosL10n;

// How online orders are worded: their service, their status and the time since they were placed.
class AppOrderFormat
{
public:
    AppOrderFormat() = delete;

    struct Status
    {
        QColor color;
        QString label;
    };

    // "delivery", "pickup" and "dine_in" translated; any other value unchanged.
    static QString serviceLabel(const PosL10n &l10n, const QString &serviceType);
    static Status status(const PosL10n &l10n, const QString &status);
    // "Just now", "{n} min ago", "{n} h ago", else the local time of day; none without a
    // readable date and time.
    static std::optional<QString> timeAgo(const PosL10n &l10n, const std::optional<Json> &createdAt,
                                          const QDateTime &now = QDateTime::currentDateTime());
    // The moment at which timeAgo of the same value next reads differently; none when it never
    // will (a day or more ago, or no readable date and time).
    static std::optional<QDateTime> timeAgoChangesAt(const std::optional<Json> &createdAt, const QDateTime &now);
    // The card's amount: "#,###" and the currency, or the bare whole number without a currency.
    static QString amount(double total, const QString &currency);
};
