#pragma once

#include "platform/pos_printing_service.h"

#include <QCoroTask>
#include <QList>

// The printers a printer picker offers, always asked afresh.
class PosSystemPrinters
{
public:
    // The default printer first, the others by their lower-cased names; an empty list when the
    // printing service fails. Never raises.
    static QCoro::Task<QList<PosPrinterInfo>> list();
    // That order, for a list at hand.
    static QList<PosPrinterInfo> sorted(QList<PosPrinterInfo> printers);
};
