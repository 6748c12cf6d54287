/*
 * Turns the table of rows into one hash per language and answers queries from them. The
 * constructor fills the hashes once; lookup then falls back from the language to Arabic and
 * finally to the key.
 */
#include "l10n/pos_string_maps.h"

namespace {

const char *textOf(const PosStringRow &row, PosLocale locale)
{
    switch (locale) {
    case PosLocale::ar: return row.ar;
    case PosLocale::ku: return row.ku;
    case PosLocale::fa: return row.fa;
    case PosLocale::en: return row.en;
    case PosLocale::tr: return row.tr;
    }
    return row.ar;
}

} // namespace

PosStringMaps::PosStringMaps(PosStringTable table)
{
    for (PosLocale locale : PosLocales::all) {
        auto &m = m_maps[std::size_t(locale)];
        m.reserve(qsizetype(table.count));
        for (std::size_t i = 0; i < table.count; ++i) {
            const PosStringRow &row = table.rows[i];
            // Only null is skipped: an empty string is stored, so lookup returns it and does not
            // go on to the Arabic text.
            if (const char *text = textOf(row, locale))
                m.insert(QString::fromUtf8(row.key), QString::fromUtf8(text));
        }
    }
}

QString PosStringMaps::lookup(PosLocale locale, const QString &key) const
{
    const auto &own = map(locale);
    if (auto it = own.constFind(key); it != own.constEnd())
        return *it;
    // A key without Turkish text yields its Arabic text for tr; a key found in neither map comes
    // back unchanged.
    const auto &arabic = map(PosLocale::ar);
    if (auto it = arabic.constFind(key); it != arabic.constEnd())
        return *it;
    return key;
}

bool PosStringMaps::contains(PosLocale locale, const QString &key) const
{
    return map(locale).contains(key);
}

qsizetype PosStringMaps::size(PosLocale locale) const
{
    return map(locale).size();
}
