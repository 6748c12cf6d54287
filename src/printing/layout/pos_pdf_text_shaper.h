#pragma once

#include "printing/layout/pos_pdf_element.h"

#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPaintDevice;

// One text shaped at one size and width: its lines placed one under the other.
struct PosPdfShapedText
{
    std::shared_ptr<QTextLayout> layout;
    // What was shaped (line feeds as line separators): the text, or its beginning and an ellipsis.
    QString text;
    // The line boxes (the font's own, or closer where the document sets its lines closer).
    double height = 0;
    double natural = 0;
    int lines = 0;
    // The font's own box of the first and of the last line, which may stand out of the line boxes
    // of closer lines.
    double firstTop = 0;
    double firstOwn = 0;
    double lastBottom = 0;
    double lastOwn = 0;
};

// Shapes the text of one element with QTextLayout on the writer's metrics, the way the layout
// engine sets it: lines end only after a blank (not at a hyphen, nor at the comma of a figure),
// at the document's line height; and fits the glyphs' ink into the box.
class PosPdfTextShaper
{
public:
    PosPdfTextShaper(const PosPdfTextSpec &spec, QPaintDevice *device, double lineHeight, double width);

    // `inside`: a word wider than a line is broken inside (Qt's grapheme boundaries, so a letter
    // keeps its marks and Arabic keeps its shaping), a figure after one of its group commas.
    PosPdfShapedText shape(const QString &text, const PosPdfTextStyle &style, bool inside) const;
    // The text's first `most` lines, the last of them ending in an ellipsis: less of that line
    // (a word, else a letter, at a time) until the ellipsis fits on it.
    PosPdfShapedText cutToLines(PosPdfShapedText whole, const QString &text, const PosPdfTextStyle &style, bool inside,
                                int most) const;

    // How a text's ink sits in its box: the height the box takes, and where its drawing is cut.
    struct InkFit
    {
        double height = 0;
        std::optional<QRectF> clip;
    };
    // Marks stacked on a letter reach above or below the line boxes: the text takes the height
    // they need, up to the height of its first line more above it and of its last line more
    // below it, and is cut there. At the sides a glyph may overhang its advance (an Arabic letter
    // by a tenth of its size): a quarter of the size and the point the glyph boxes are rounded
    // by, no more. A text `wider` than its room (one grapheme at the readable floor) is cut at
    // the room's edges. The lines move down by what the ink takes above them. `shift` is how far
    // painting moves the lines into the box of `width`.
    static InkFit fitInk(PosPdfShapedText &text, double width, double shift, bool wider, double fontSize);
    // Whether a text's ink may reach out of its line boxes at all: marks, joined sequences and
    // characters beyond the first plane may; letters, figures and signs without marks never leave
    // the font's own line box, and fitInk leaves them as shaped without reading their glyphs
    // unless the lines are set closer than that box.
    static bool inkMayStandOut(const QString &text);

private:
    const PosPdfTextSpec &m_spec;
    QPaintDevice *m_device;
    double m_lineHeight;
    double m_width;
};
