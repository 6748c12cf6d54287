#pragma once

#include <QRectF>

class QTextLine;

// Where the glyphs of a line of text put ink, as against the advances and the line box that place
// them: marks stacked on a letter reach far above or below its line, a glyph may overhang its
// advance. Each glyph's box is the font engine's, rounded out to whole device units (points at
// 72 dpi), so it holds the ink.
namespace PosPdfInk {

// The glyph boxes of the line joined, in the layout's coordinates; null for a line of blanks.
QRectF ofLine(const QTextLine &line);

} // namespace PosPdfInk
