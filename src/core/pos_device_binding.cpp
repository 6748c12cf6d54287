/*
 * Keeps the terminal's restaurant, register and printer in the preferences. The save methods trim
 * their texts and hand them to bindingWrite(), which stores them in one flush or restores the old
 * state and throws. load() reads the same keys back and decides whether they amount to a binding.
 */
#include "core/pos_device_binding.h"

#include "platform/pos_preferences.h"

#include <QList>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <utility>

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
    // An id below 1 means no register, which is how the 0 written by save() reads back.
    if (const auto reg = prefs.getInt(registerIdKey); reg && *reg >= 1)
        b.registerId = *reg;
    b.restaurantName = prefs.getString(restaurantNameKey).value_or(QString());
    b.registerName = prefs.getString(registerNameKey).value_or(QString());
    b.receiptPrinter = prefs.getString(receiptPrinterKey).value_or(QString());
    co_return b;
}

namespace {

using BindingValues = QList<std::pair<QString, QVariant>>;

// Writes the values in one flush. When the file does not take them, what it held is put back in
// this process too (a refused write would otherwise stay pending and be read as saved).
void bindingWrite(const BindingValues &values)
{
    PosPreferences &prefs = PosPreferences::instance();
    // Keys without an old value are listed apart, since undoing the write must remove them, not
    // leave them holding an empty text.
    BindingValues before;
    QStringList absent;
    for (const auto &[key, value] : values) {
        if (const std::optional<QString> held = prefs.getString(key))
            before.append({key, *held});
        else
            absent.append(key);
    }
    if (prefs.setValues(values) == QSettings::NoError)
        return;
    prefs.setValues(before);
    prefs.removeKeys(absent);
    throw PosDeviceBinding::SaveFailed();
}

} // namespace

PosDeviceBinding::SaveFailed::SaveFailed()
    : std::runtime_error("The terminal binding could not be saved: the preferences file is not writable")
{
}

QCoro::Task<void> PosDeviceBinding::save(qint64 restaurantId, QString restaurantName, QString restaurantSlug)
{
    BindingValues values{{restaurantIdKey, restaurantId},
                         {restaurantSlugKey, restaurantSlug.trimmed()},
                         {restaurantNameKey, restaurantName.trimmed()}};
    const PosPreferences &prefs = PosPreferences::instance();
    // Bound to 7, saving 7 again keeps the register, while saving 9 resets it in the same write as
    // the new restaurant. An unset id also counts as different.
    if (prefs.getInt(restaurantIdKey) != restaurantId && prefs.contains(registerIdKey)) {
        values.append({registerIdKey, 0});
        values.append({registerNameKey, QString()});
    }
    bindingWrite(values);
    // The co_return makes this a coroutine, so SaveFailed reaches the caller when the task is
    // awaited, not at the call.
    co_return;
}

QCoro::Task<void> PosDeviceBinding::saveRegister(QString receiptPrinter, qint64 registerId, QString registerName)
{
    bindingWrite({{registerIdKey, registerId},
                  {registerNameKey, registerName.trimmed()},
                  {receiptPrinterKey, receiptPrinter.trimmed()}});
    co_return;
}

QCoro::Task<void> PosDeviceBinding::saveReceiptPrinter(QString printer)
{
    bindingWrite({{receiptPrinterKey, printer.trimmed()}});
    co_return;
}
