/*
 * Decides which server origin the client uses. loadBaseUrl() reads the saved text and passes it
 * through resolveApiBase(), which cleans it and swaps legacy origins for the built-in default. A
 * blank or absent setting gives the default without being written.
 */
#include "core/pos_api_settings.h"

#include "core/build_config.h"
#include "platform/pos_preferences.h"

QString defaultApiOrigin()
{
    return QStringLiteral(POS_DEFAULT_API_ORIGIN);
}

QString normalizeApiBase(const QString &base)
{
    QString t = base.trimmed();
    if (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

QString resolveApiBase(const QString &base)
{
    const QString normalized = normalizeApiBase(base);
    const QString lower = normalized.toLower();
    const QString vendorHost = QStringLiteral(POS_VENDOR_API_HOST).toLower();
    const QString siteHttp = QStringLiteral("http://") + QStringLiteral(POS_VENDOR_SITE_ORIGIN).toLower();
    const QString publicOrigin = defaultApiOrigin().toLower() + QStringLiteral("/public");
    // Every string contains the empty string, so without the isEmpty() test a blank vendor host
    // would send each custom origin to the default.
    if ((!vendorHost.isEmpty() && lower.contains(vendorHost)) || lower == siteHttp || lower == publicOrigin)
        return defaultApiOrigin();
    return normalized;
}

QCoro::Task<QString> PosApiSettings::loadBaseUrl()
{
    PosPreferences &prefs = PosPreferences::instance();
    const std::optional<QString> stored = prefs.getString(baseUrlKey);
    if (!stored || stored->trimmed().isEmpty())
        co_return defaultApiOrigin();
    const QString resolved = resolveApiBase(*stored);
    if (resolved != normalizeApiBase(*stored))
        prefs.setString(baseUrlKey, resolved);
    co_return resolved;
}
