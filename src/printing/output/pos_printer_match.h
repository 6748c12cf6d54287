#pragma once

#include "platform/pos_printing_service.h"

#include <QList>
#include <QString>

#include <optional>

// Which installed printer a configured name means, without regard to case: the printer of exactly
// that name first; else the first, in the system's order, whose name contains the wanted one or is
// contained in it. A printer with a blank name is never chosen (a blank name is contained in every
// name), and a blank wanted name finds nothing.
class PosPrinterMatch
{
public:
    static std::optional<PosPrinterInfo> byName(const QList<PosPrinterInfo> &printers, const QString &wanted);
};
