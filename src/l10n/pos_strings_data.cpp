/*
 * Passes static lookups on to one set of maps, built from the built-in rows when first needed and
 * shared by all callers.
 */
#include "l10n/pos_strings_data.h"

#include "l10n/pos_string_maps.h"

const PosStringMaps &PosStringsData::maps()
{
    // Built on the first lookup, once per process.
    static const PosStringMaps built(posStringRows());
    return built;
}

QString PosStringsData::lookup(PosLocale locale, const QString &key)
{
    return maps().lookup(locale, key);
}

bool PosStringsData::contains(PosLocale locale, const QString &key)
{
    return maps().contains(locale, key);
}
