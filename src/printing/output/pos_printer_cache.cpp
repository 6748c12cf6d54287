/*
 * Answers printer list requests from one process-wide state. listPrinters first tries
 * freshCachedPrinters; failing that it awaits the printing service and hands the result to
 * keepFetchedPrinters, which stamps it with the same clock its age is later measured by.
 */
#include "printing/output/pos_printer_cache.h"

#include "platform/pos_steady_clock.h"

#include <optional>

namespace {

struct PrinterCacheState
{
    // Unset means nothing is kept; a fetched list without printers is a value too, and is served
    // until it ages out.
    std::optional<QList<PosPrinterInfo>> printers;
    qint64 fetchedAt = 0;
    PosPrinterCache::Clock clock;
};

PrinterCacheState &printerCacheState()
{
    static PrinterCacheState state;
    return state;
}

qint64 printerCacheNow()
{
    const PrinterCacheState &st = printerCacheState();
    return st.clock ? st.clock() : posSteadyMilliseconds();
}

std::optional<QList<PosPrinterInfo>> freshCachedPrinters()
{
    const PrinterCacheState &st = printerCacheState();
    // An age of 59,999 ms is still served, 60,000 ms is not.
    if (st.printers && printerCacheNow() - st.fetchedAt < std::chrono::milliseconds(PosPrinterCache::maxAge).count())
        return st.printers;
    return std::nullopt;
}

void keepFetchedPrinters(const QList<PosPrinterInfo> &printers)
{
    PrinterCacheState &st = printerCacheState();
    st.printers = printers;
    st.fetchedAt = printerCacheNow();
}

} // namespace

void PosPrinterCache::setClock(Clock clock)
{
    printerCacheState().clock = std::move(clock);
}

void PosPrinterCache::clear()
{
    printerCacheState().printers.reset();
}

QCoro::Task<QList<PosPrinterInfo>> PosPrinterCache::listPrinters()
{
    if (std::optional<QList<PosPrinterInfo>> cached = freshCachedPrinters())
        co_return *cached;
    QList<PosPrinterInfo> printers = co_await PosPrintingService::instance().listPrinters();
    keepFetchedPrinters(printers);
    co_return printers;
}
