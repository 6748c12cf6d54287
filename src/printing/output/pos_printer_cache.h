#pragma once

#include "platform/pos_printing_service.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <functional>

// The installed printers as the receipt and ticket printers see them: asked of the printing
// service at most once a minute. A printer added or renamed meanwhile is seen at the next fetch.
class PosPrinterCache
{
public:
    static constexpr std::chrono::seconds maxAge{60};

    // Milliseconds of a steady clock; tests move it by hand. An empty clock restores the real one.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

    // The list fetched less than maxAge ago, else a fresh one, kept with the time it arrived. A
    // failure of the printing service is raised and leaves the cache as it was.
    static QCoro::Task<QList<PosPrinterInfo>> listPrinters();
    // Forgets the list.
    static void clear();
};
