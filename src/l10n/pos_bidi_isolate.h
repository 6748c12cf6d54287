#pragma once

#include <QString>
#include <qnamespace.h>

// Unicode directional isolates for values placed inside text of either direction.
//
// A value placed into a sentence (a date, an amount, a phone number, an Arabic item name in an
// English line) is reordered with its neighbours by the bidirectional algorithm: "05-03-2025" after
// an Arabic word shows year first, "+964 770 123" inside Arabic shows its groups backwards, an
// Arabic name followed by " — 2 kg" in English pulls the number to its left. Wrapped in an
// isolate, the value is laid out on its own and then placed as one neutral block, so it keeps its
// own order whatever surrounds it, and the sentence keeps its order whatever the value holds.
//
// The marks are invisible format characters (U+2066 … U+2069) that Qt's text layout, and so the
// screens and the PDF documents, honour. Wrap values, never whole sentences: the sentence's own
// direction comes from the paragraph.
namespace PosBidi {

// The value in a first-strong isolate (FSI … PDI) when it holds a right-to-left letter, so that its
// first strong letter sets its direction (an Arabic name reads right to left, "Pepsi بيبسي" left
// to right); otherwise in a left-to-right isolate (LRI … PDI). A value that is already one whole
// isolate, and the empty text, come back unchanged; a value of several lines is wrapped line by
// line, since an isolate ends with its paragraph.
QString isolate(const QString &value);

// The value in a left-to-right isolate (LRI … PDI), whatever it holds: for phone numbers, amounts
// with their sign, dates and times, whose digits and separators must read left to right even
// beside Arabic letters. Empty text and a value that is already one whole left-to-right isolate
// come back unchanged; several lines are wrapped line by line.
QString isolateLtr(const QString &value);

// An amount with its currency, for a sentence or a label of the page's direction. On right-to-left
// pages the signed figure alone is a left-to-right isolate and the currency follows outside it, so
// "-5,000" keeps its minus at the left and reads before "د.ع"; on left-to-right pages figure,
// blank and currency are one left-to-right isolate ("12,375 د.ع" stays in that order beside
// English words). Without a currency, the isolated figure alone.
QString isolateAmount(const QString &figure, const QString &currency, Qt::LayoutDirection direction);

// A line of amounts joined by " · " ("20,000 د.ع · €20 · −750 د.ع"), isolated part by part: each
// amount with its unit (the text after its first blank) by isolateAmount, the separators between
// them, so every part reads as a lone amount does on a page of that direction. An isolate pair the
// line already holds is never cut: its blanks and separators are not looked at.
QString isolateAmountLine(const QString &line, Qt::LayoutDirection direction);

} // namespace PosBidi
