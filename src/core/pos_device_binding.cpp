#include "core/pos_device_binding.h"

#include "platform/pos_preferences.h"

QCoro::Task<std::optional<PosDeviceBinding>> PosDeviceBinding::load()
{
    const PosPreferences &prefs = PosPreferences::instance();
    const qint64 id = prefs.getInt(restaurantIdKey).value_or(0);
    const QString slug = prefs.getString(restaurantSlugKey).value_or(QString()).trimmed();
    if (id < 1 || slug.isEmpty())
        co_return std::nullopt;

    PosDeviceBinding b;
    b.restaurantId = id;
    b.restaurantSlug = slug;
    if (const auto reg = prefs.getInt(registerIdKey); reg && *reg >= 1)
        b.registerId = *reg;
    b.restaurantName = prefs.getString(restaurantNameKey).value_or(QString());
    b.registerName = prefs.getString(registerNameKey).value_or(QString());
    b.receiptPrinter = prefs.getString(receiptPrinterKey).value_or(QString());
    co_return b;
}

QCoro::Task<void> PosDeviceBinding::save(qint64 restaurantId, QString restaurantName, QString restaurantSlug)
{
    PosPreferences &prefs = PosPreferences::instance();
    prefs.setInt(restaurantIdKey, restaurantId);
    prefs.setString(restaurantSlugKey, restaurantSlug.trimmed());
    prefs.setString(restaurantNameKey, restaurantName.trimmed());
    co_return;
}

QCoro::Task<void> PosDeviceBinding::saveRegister(QString receiptPrinter, qint64 registerId, QString registerName)
{
    PosPreferences &prefs = PosPreferences::instance();
    prefs.setInt(registerIdKey, registerId);
    prefs.setString(registerNameKey, registerName.trimmed());
    prefs.setString(receiptPrinterKey, receiptPrinter.trimmed());
    co_return;
}

QCoro::Task<void> PosDeviceBinding::saveReceiptPrinter(QString printer)
{
    PosPreferences::instance().setString(receiptPrinterKey, printer.trimmed());
    co_return;
}
