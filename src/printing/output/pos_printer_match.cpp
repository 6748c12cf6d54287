/*
 * Resolves a configured name in two passes over the list, exact names before whole words, so that
 * an earlier printer that merely holds the name cannot win over the one that bears it.
 */
#include "printing/output/pos_printer_match.h"

namespace {

bool printerNameWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Whether `name` holds `wanted` (case ignored) bounded by its ends or by characters other than
// letters and digits.
bool printerNameHoldsWords(const QString &name, const QString &wanted)
{
    if (wanted.isEmpty())
        return false;
    // Goes on one character after a failed hit: "bar" in "Barista Bar" fails at 0, where "i"
    // follows, and matches at 8.
    for (qsizetype at = name.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0;
         at = name.indexOf(wanted, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + wanted.size();
        // An edge of the wanted name that is itself a sign needs no boundary: "#2" is found in
        // "Bar#2".
        const bool startsWord = at == 0 || !printerNameWordCharacter(name.at(at - 1)) || !printerNameWordCharacter(wanted.front());
        const bool endsWord = end == name.size() || !printerNameWordCharacter(name.at(end)) || !printerNameWordCharacter(wanted.back());
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

std::optional<PosPrinterInfo> PosPrinterMatch::byName(const QList<PosPrinterInfo> &printers, const QString &wanted)
{
    const QString name = wanted.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const PosPrinterInfo &p : printers)
        if (!p.name.trimmed().isEmpty() && p.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    // One letter is in nearly every name.
    if (name.size() < 2)
        return std::nullopt;
    for (const PosPrinterInfo &p : printers)
        if (printerNameHoldsWords(p.name.trimmed(), name))
            return p;
    return std::nullopt;
}
