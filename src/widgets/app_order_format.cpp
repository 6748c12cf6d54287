/*
 * Turns raw order fields into display text: service and status labels, the age of an order, and
 * money. Nothing is kept between calls; the translations, the current time and the layout
 * direction come from the caller. timeAgo and timeAgoChangesAt read the creation time through the
 * same helper and must keep the same minute, hour and day limits, or a time chip would be
 * refreshed at the wrong moment.
 */
#include "widgets/app_order_format.h"

#include "core/pos_json_type_error.h"
#include "domain/mappers/app_order_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "util/pos_currency_display.h"
#include "util/pos_money_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString AppOrderFormat::serviceLabel(const PosL10n &l10n, const QString &serviceType)
{
    if (serviceType == QLatin1String("delivery"))
        return l10n.t(QStringLiteral("orders.serviceDelivery"));
    if (serviceType == QLatin1String("pickup"))
        return l10n.t(QStringLiteral("orders.servicePickup"));
    if (serviceType == QLatin1String("dine_in"))
        return l10n.t(QStringLiteral("orders.serviceDineIn"));
    // An unknown service type is shown as it came, untranslated.
    return serviceType;
}

AppOrderFormat::Status AppOrderFormat::status(const PosL10n &l10n, const QString &status)
{
    const QColor accent = posRoleColor(PosColorRole::accent);
    if (status == QLatin1String("pending"))
        return {accent, l10n.t(QStringLiteral("orders.status.new"))};
    if (status == QLatin1String("open"))
        return {accent, l10n.t(QStringLiteral("orders.status.inProgress"))};
    if (status == QLatin1String("preparing"))
        return {accent, l10n.t(QStringLiteral("orders.status.preparing"))};
    if (status == QLatin1String("out_for_delivery"))
        return {accent, l10n.t(QStringLiteral("orders.status.delivery"))};
    if (status == QLatin1String("completed"))
        return {posRoleColor(PosColorRole::success), l10n.t(QStringLiteral("orders.status.completed"))};
    if (status == QLatin1String("rejected"))
        return {posRoleColor(PosColorRole::danger), l10n.t(QStringLiteral("orders.status.rejected"))};
    // An unknown status keeps its raw text, in the muted colour.
    return {posRoleColor(PosColorRole::mutedText), status};
}

namespace {

// The value read as an ISO 8601 date and time, in local time; none when it does not read.
std::optional<QDateTime> appOrderCreatedAt(const std::optional<Json> &createdAt)
{
    if (!createdAt || createdAt->is_null())
        return std::nullopt;
    QString text;
    if (createdAt->is_string())
        text = QString::fromStdString(createdAt->get<std::string>());
    else
        text = QString::fromStdString(createdAt->dump());
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // Text with an offset is converted: 10:00Z becomes 13:00 on a machine at UTC+3. Text without
    // one is already taken as local time.
    return at.toLocalTime();
}

} // namespace

std::optional<QDateTime> AppOrderFormat::timeAgoChangesAt(const std::optional<Json> &createdAt, const QDateTime &now)
{
    const std::optional<QDateTime> at = appOrderCreatedAt(createdAt);
    if (!at)
        return std::nullopt;
    const qint64 seconds = at->secsTo(now);
    // The next full minute after creation: at 150 s, 150 / 60 = 2, so the text changes at 180 s. A
    // creation time in the future counts as minute 0, which gives creation plus 60 s, just when
    // timeAgo leaves "just now".
    if (seconds < 3600)
        return at->addSecs((std::max<qint64>(seconds / 60, 0) + 1) * 60);
    // The next full hour: at 7300 s the change comes at 10800 s. During the 24th hour this is the
    // moment the text turns into a clock time.
    if (seconds < 24 * 3600)
        return at->addSecs((seconds / 3600 + 1) * 3600);
    // From 24 hours on the text is a fixed clock time, so no further change is due.
    return std::nullopt;
}

std::optional<QString> AppOrderFormat::timeAgo(const PosL10n &l10n, const std::optional<Json> &createdAt,
                                               const QDateTime &now)
{
    const std::optional<QDateTime> created = appOrderCreatedAt(createdAt);
    if (!created)
        return std::nullopt;
    const QDateTime at = *created;
    const qint64 seconds = at.secsTo(now);
    // Division drops the remainder: 3599 s is still 59 minutes, and 3600 s gives 60 and moves on
    // to 1 hour.
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return l10n.t(QStringLiteral("orders.timeJustNow"));
    if (minutes < 60)
        return l10n.t(QStringLiteral("orders.timeMinutes"), {{QStringLiteral("n"), minutes}});
    const qint64 hours = seconds / 3600;
    if (hours < 24)
        return l10n.t(QStringLiteral("orders.timeHours"), {{QStringLiteral("n"), hours}});
    // Local creation time without a date; the English locale keeps the digits the same in every
    // app language.
    return QLocale(QLocale::English).toString(at.time(), QStringLiteral("HH:mm"));
}

QString AppOrderFormat::currency(const QString &currency)
{
    return currency.isEmpty() ? currency : PosCurrencyDisplay::localizeSymbol(currency, currency);
}

QString AppOrderFormat::amountLabel(double total, const QString &currency, Qt::LayoutDirection direction)
{
    if (currency.isEmpty())
        return PosBidi::isolateLtr(amount(total, currency));
    // The parameter hides the method of the same name, so the call needs its class prefix.
    return PosBidi::isolateAmount(PosMoneyText::grouped(total), AppOrderFormat::currency(currency), direction);
}

QString AppOrderFormat::amount(double total, const QString &currency)
{
    if (!currency.isEmpty())
        return PosMoneyText::withCurrency(total, AppOrderFormat::currency(currency));
    // NaN and infinity have no whole number to round to.
    if (!std::isfinite(total))
        return QStringLiteral("0");
    // Without a currency the total loses its decimals, halves rounding away from zero: 12.5 gives
    // 13.
    return QString::number(qint64(std::llround(total)));
}

std::optional<PosAppOrderDetailView> AppOrderFormat::readableView(const PosOrderSummaryEntity &order)
{
    try {
        return AppOrderMapper::fromEntity(order);
    } catch (const PosJsonTypeError &) {
        // Only a JSON type error counts as unreadable; other exceptions pass on to the caller.
        return std::nullopt;
    }
}

QString AppOrderFormat::unreadableText(const PosL10n &l10n)
{
    return l10n.t(QStringLiteral("error.badResponseBody"));
}
