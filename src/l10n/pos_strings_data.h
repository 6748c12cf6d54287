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

// The rows, in their order (pos_strings_table.cpp).
PosStringTable posStringRows();

class PosStringMaps;

// The built-in table of every interface text.
class PosStringsData
{
public:
    static const PosStringMaps &maps();
    // The locale's text, else the Arabic text, else the key itself.
    static QString lookup(PosLocale locale, const QString &key);
    static bool contains(PosLocale locale, const QString &key);
};
