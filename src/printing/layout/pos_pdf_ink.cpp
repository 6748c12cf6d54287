/*
 * Walks the glyph runs of a laid out line and joins each glyph's box, moved to the glyph's
 * position, into one rectangle.
 */
#include "printing/layout/pos_pdf_ink.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLine>

QRectF PosPdfInk::ofLine(const QTextLine &line)
{
    QRectF ink;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            const QRectF box = font.boundingRect(glyphs[i]);
            // Blanks have empty boxes and must not stretch the result.
            if (box.width() > 0 && box.height() > 0)
                ink = ink.isNull() ? box.translated(at[i]) : ink.united(box.translated(at[i]));
        }
    }
    return ink;
}
