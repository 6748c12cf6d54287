#pragma once

#include "core/json.h"
#include "domain/entities/pos_order_summary_entity.h"
#include "domain/view_models/pos_app_order_views.h"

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
    // An order's currency in the form every screen of the interface language writes it ("د.ع" in
    // Arabic script, "IQD" in Latin); empty stays empty.
    static QString currency(const QString &currency);
    // The moment at which timeAgo of the same value next reads differently; none when it never
    // will (a day or more ago, or no readable date and time).
    static std::optional<QDateTime> timeAgoChangesAt(const std::optional<Json> &createdAt, const QDateTime &now);
    // The card's amount: "#,###" and the currency as above, or the bare whole number without a
    // currency.
    static QString amount(double total, const QString &currency);
    // The same for a label of a page of that direction: the figure keeps its order and, on a
    // right-to-left page, reads before its currency ("9,000 د.ع").
    static QString amountLabel(double total, const QString &currency, Qt::LayoutDirection direction);
    // The order's view; none when a figure of it cannot be read, so that a card or the new-order
    // toast still shows the order, with unreadableText() in place of its details.
    static std::optional<PosAppOrderDetailView> readableView(const PosOrderSummaryEntity &order);
    static QString unreadableText(const PosL10n &l10n);
};
