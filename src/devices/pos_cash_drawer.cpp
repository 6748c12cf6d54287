/*
 * Opens the cash drawer by sending a short raw byte sequence to a printer. The work in open() is
 * choosing that printer: a wanted name is looked for first, then compared with the installed
 * printers, and only then are the bytes sent. Having no name is allowed and leads to a default,
 * while a name that matches nothing stops with an exception.
 */
#include "devices/pos_cash_drawer.h"

#include "core/pos_device_binding.h"
#include "core/pos_json_reader.h"
#include "platform/pos_printing_service.h"
#include "printing/output/pos_printer_match.h"
#include "services/pos_api.h"

QByteArray PosCashDrawer::pulseBytes()
{
    return QByteArray::fromHex("1b401b70003c78");
}

QString PosCashDrawer::noPrinterMessage()
{
    return QStringLiteral("لا توجد طابعات على الجهاز");
}

QString PosCashDrawer::unmatchedMessage(const QString &name)
{
    return QStringLiteral("لم تُعثر على الطابعة «") + name + QStringLiteral("». راجع نقطة الكاشير أو إعدادات الطباعة");
}

std::optional<QString> PosCashDrawer::cashierPrinterHint(const Json &printConfig)
{
    if (!printConfig.is_object())
        return std::nullopt;
    // Stations take precedence; "pos_printers" is read only when no station gave a name.
    const auto stations = printConfig.find("stations");
    if (stations != printConfig.end() && stations->is_array()) {
        for (const Json &station : *stations) {
            if (!station.is_object())
                continue;
            const PosJsonReader r = PosJsonReader::tolerant(station);
            if (r.text("key", QString()) != QLatin1String("cashier"))
                continue;
            const QString printer = r.text("printer", QString()).trimmed();
            // A cashier station with a blank printer does not end the search: with printers " "
            // and then "P2" on two cashier stations, the result is "P2".
            if (!printer.isEmpty())
                return printer;
        }
    }
    const auto printers = printConfig.find("pos_printers");
    if (printers != printConfig.end() && printers->is_object()) {
        const QString cashier = PosJsonReader::tolerant(*printers).text("cashier", QString()).trimmed();
        if (!cashier.isEmpty())
            return cashier;
    }
    return std::nullopt;
}

QCoro::Task<void> PosCashDrawer::open(std::shared_ptr<PosApi> api)
{
    QString wanted;
    QCoro::Task<std::optional<PosDeviceBinding>> loading = PosDeviceBinding::load();
    const std::optional<PosDeviceBinding> binding = co_await std::move(loading);
    if (binding)
        wanted = binding->receiptPrinter.trimmed();
    // A terminal with its own receipt printer skips the request, so its drawer opens without the
    // server. `api` is used only in this branch and must not be null when it is taken.
    if (wanted.isEmpty()) {
        QCoro::Task<PosPrintConfigResponse> fetch = api->fetchPrintConfig();
        const PosPrintConfigResponse config = co_await std::move(fetch);
        wanted = cashierPrinterHint(config.json()).value_or(QString());
    }

    QCoro::Task<QList<PosPrinterInfo>> listing = PosPrintingService::instance().listPrinters();
    const QList<PosPrinterInfo> printers = co_await std::move(listing);
    // Checked before the choice below, which relies on a non-empty list when it takes the first
    // printer.
    if (printers.isEmpty())
        throw PosCashDrawerException(noPrinterMessage().toStdString());

    QString target;
    if (!wanted.isEmpty()) {
        const std::optional<PosPrinterInfo> match = PosPrinterMatch::byName(printers, wanted);
        // No fallback to the default here: the pulse would go to a printer other than the one that
        // was set.
        if (!match)
            throw PosCashDrawerException(unmatchedMessage(wanted).toStdString());
        target = match->name;
    } else {
        // No name anywhere: the system's default printer, else the first one listed.
        target = printers.first().name;
        // The first entry is just the starting value. With A, B (default) and C the target changes
        // from A to B; without a default it stays A.
        for (const PosPrinterInfo &p : printers)
            if (p.isDefault) {
                target = p.name;
                break;
            }
    }
    QCoro::Task<void> sending = PosPrintingService::instance().sendRaw(target, pulseBytes(), PosPrintingService::defaultJobName);
    co_await std::move(sending);
}
