#include "l10n/pos_strings_data.h"

#include <QHash>

#include <array>

namespace {

using Maps = std::array<QHash<QString, QString>, 5>;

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

// Built once, on first lookup; a key that occurs twice keeps the later row's text.
const Maps &maps()
{
    static const Maps built = [] {
        Maps m;
        const PosStringTable table = posStringRows();
        for (PosLocale locale : PosLocales::all) {
            auto &map = m[std::size_t(locale)];
            map.reserve(int(table.count));
            for (std::size_t i = 0; i < table.count; ++i)
                map.insert(QString::fromUtf8(table.rows[i].key), QString::fromUtf8(textOf(table.rows[i], locale)));
        }
        return m;
    }();
    return built;
}

} // namespace

QString PosStringsData::lookup(PosLocale locale, const QString &key)
{
    const Maps &m = maps();
    if (auto it = m[std::size_t(locale)].constFind(key); it != m[std::size_t(locale)].constEnd())
        return *it;
    if (auto it = m[std::size_t(PosLocale::ar)].constFind(key); it != m[std::size_t(PosLocale::ar)].constEnd())
        return *it;
    return key;
}

bool PosStringsData::contains(PosLocale locale, const QString &key)
{
    return maps()[std::size_t(locale)].contains(key);
}
