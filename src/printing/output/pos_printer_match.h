#pragma once

#include "platform/pos_printing_service.h"

#include <QList>
#include <QString>

#include <optional>

// Which installed printer a configured name means, without regard to case: the printer of exactly
// that name first; else the first, in the system's order, whose name holds the wanted name as
// whole words ("Kitchen" finds "Kitchen Printer", not "Kitchenette"). Never the other way round: a
// wanted name that merely holds a printer's name ("Kitchen Printer 2") finds nothing, so that a
// ticket or a drawer pulse does not reach a neighbouring queue. A blank or one-letter name finds
// only a printer of exactly that name, and a printer with a blank name is never chosen.
class PosPrinterMatch
{
public:
    static std::optional<PosPrinterInfo> byName(const QList<PosPrinterInfo> &printers, const QString &wanted);
};
