#pragma once

#include "l10n/pos_locale.h"
#include "l10n/pos_strings_data.h"

#include <QHash>
#include <QString>

#include <array>

// The lookup maps of a table of rows, one per language, built once. A key that occurs in two rows
// keeps the later row's text; a null text leaves the key out of that language.
class PosStringMaps
{
public:
    explicit PosStringMaps(PosStringTable table);

    // The locale's text, else the Arabic text, else the key itself.
    QString lookup(PosLocale locale, const QString &key) const;
    bool contains(PosLocale locale, const QString &key) const;
    qsizetype size(PosLocale locale) const;

private:
    const QHash<QString, QString> &map(PosLocale locale) const { return m_maps[std::size_t(locale)]; }

    std::array<QHash<QString, QString>, 5> m_maps;
};
