#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The restaurant and register this terminal is bound to, and its receipt printer.
class PosDeviceBinding
{
public:
    static inline const QString restaurantIdKey = QStringLiteral("velmora_pos_restaurant_id");
    static inline const QString restaurantSlugKey = QStringLiteral("velmora_pos_restaurant_slug");
    static inline const QString restaurantNameKey = QStringLiteral("velmora_pos_restaurant_name");
    static inline const QString registerIdKey = QStringLiteral("velmora_pos_register_id");
    static inline const QString registerNameKey = QStringLiteral("velmora_pos_register_name");
    static inline const QString receiptPrinterKey = QStringLiteral("velmora_pos_receipt_printer");

    qint64 restaurantId = 0;
    QString restaurantSlug;
    QString restaurantName;
    std::optional<qint64> registerId;
    QString registerName;
    QString receiptPrinter;

    bool operator==(const PosDeviceBinding &) const = default;

    // The preferences file did not take a save (a read-only or full profile). Nothing of that save
    // is kept, on disk or in this process.
    class SaveFailed : public std::runtime_error
    {
    public:
        SaveFailed();
    };

    // None while the terminal is not bound to a restaurant.
    static QCoro::Task<std::optional<PosDeviceBinding>> load();
    // Another restaurant than the bound one also clears the bound register: it belongs to the old
    // restaurant. The receipt printer, a printer of this computer, stays. Each save is written
    // whole or not at all, and raises SaveFailed when the file does not take it.
    static QCoro::Task<void> save(qint64 restaurantId, QString restaurantName, QString restaurantSlug);
    static QCoro::Task<void> saveRegister(QString receiptPrinter, qint64 registerId, QString registerName);
    static QCoro::Task<void> saveReceiptPrinter(QString printer);
};
