#pragma once

#include <QChar>
#include <QString>

// Bidi isolates for a value that must sit inside one printed string. Kept private to the print
// toolkit until the shared isolate helper (PosBidi) lands; replace these two with it then.
namespace PosPrintIsolate {

// LRI … PDI: a number with its sign stays whole and left to right inside Arabic text.
inline QString ltr(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// FSI … PDI: a value whose direction follows its own first strong character.
inline QString firstStrong(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace PosPrintIsolate
