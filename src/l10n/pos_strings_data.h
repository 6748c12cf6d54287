#pragma once

#include "l10n/pos_locale.h"

#include <QString>

#include <cstddef>

// One row of the built-in translation table: key, Arabic, Kurdish, English, Persian, Turkish
// (English before Persian, as the table has always been written).
struct PosStringRow
{
    const char *key;
    const char *ar;
    const char *ku;
    const char *en;
    const char *fa;
    const char *tr;
};

struct PosStringTable
{
    const PosStringRow *rows;
    std::size_t count;
};

// The rows, in their order; defined in the generated table source.
PosStringTable posStringRows();

class PosStringsData
{
public:
    // The locale's text, else the Arabic text, else the key itself.
    static QString lookup(PosLocale locale, const QString &key);
    static bool contains(PosLocale locale, const QString &key);
};
