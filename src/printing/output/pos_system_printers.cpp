#include "printing/output/pos_system_printers.h"

#include <algorithm>

QList<PosPrinterInfo> PosSystemPrinters::sorted(QList<PosPrinterInfo> printers)
{
    std::stable_sort(printers.begin(), printers.end(), [](const PosPrinterInfo &a, const PosPrinterInfo &b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name.toLower() < b.name.toLower();
    });
    return printers;
}

QCoro::Task<QList<PosPrinterInfo>> PosSystemPrinters::list()
{
    QList<PosPrinterInfo> printers;
    try {
        printers = co_await PosPrintingService::instance().listPrinters();
    } catch (...) {
        // The picker then offers its text field: a failing spooler is shown as no printers.
        co_return QList<PosPrinterInfo>();
    }
    co_return sorted(std::move(printers));
}
