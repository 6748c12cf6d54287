#include "printing/output/pos_printer_match.h"

std::optional<PosPrinterInfo> PosPrinterMatch::byName(const QList<PosPrinterInfo> &printers, const QString &wanted)
{
    const QString name = wanted.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const PosPrinterInfo &p : printers)
        if (!p.name.trimmed().isEmpty() && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    for (const PosPrinterInfo &p : printers) {
        const QString candidate = p.name.trimmed();
        if (candidate.isEmpty())
            continue;
        if (p.name.contains(name, Qt::CaseInsensitive) || name.contains(candidate, Qt::CaseInsensitive))
            return p;
    }
    return std::nullopt;
}
