#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/layout/pos_pdf_laid_out.h"

#include <optional>
#include <vector>

class QPaintDevice;

// The measuring pass: every element is laid out against the width its parent gives it, between a
// least and a greatest width. Text is shaped with the given device's metrics, which must be the
// PDF writer's (72 dpi, unhinted), so sizes do not change with the screen or the platform.
class PosPdfLayoutEngine
{
public:
    // Text is set smaller to make a word fit its room down to this size (or its own, when smaller),
    // and no further: below it the word is broken inside. The smallest size the receipt's lines
    // table gives a caption or an amount that is short of room.
    static constexpr double readableFloorPt = 6;
    // No text on paper is longer: a name or a note of more lines (200 line feeds, a thousand
    // letters broken in a narrow column) prints its first lines, the last ending in an ellipsis.
    static constexpr int mostLinesPerText = 24;

    // `lineHeight` above 0: lines of text at most that many times their type size apart, the
    // font's own line box centred on each; 0 keeps the fonts' own line height.
    explicit PosPdfLayoutEngine(QPaintDevice *device, double lineHeight = 0);

    // The node at (0, 0), its descendants placed inside it.
    PosPdfLaidOut measure(const PosPdfNode &node, double minWidth, double maxWidth) const;

private:
    PosPdfLaidOut measureText(const PosPdfTextSpec &spec, double minWidth, double maxWidth) const;
    PosPdfLaidOut measureRow(const PosPdfRowSpec &spec, double minWidth, double maxWidth) const;
    // The row with its text children set smaller together until they fit (none when it has no
    // text); `used` is what they take at their own sizes.
    std::optional<PosPdfLaidOut> shrinkRowTogether(const PosPdfRowSpec &spec, double minWidth, double maxWidth,
                                                   double used) const;
    // The children of a row short of room one under the other; `parts` holds the fixed ones measured.
    PosPdfLaidOut stackRow(const PosPdfRowSpec &spec, std::vector<PosPdfLaidOut> &parts,
                           const std::vector<bool> &isFlexible, double maxWidth) const;
    PosPdfLaidOut measureColumn(const PosPdfColumnSpec &spec, double minWidth, double maxWidth) const;
    PosPdfLaidOut measureTable(const PosPdfTableSpec &spec, double maxWidth) const;
    PosPdfLaidOut measureBox(const PosPdfBoxSpec &spec, double minWidth, double maxWidth) const;
    PosPdfLaidOut measureImage(const PosPdfImageSpec &spec, double minWidth, double maxWidth) const;

    QPaintDevice *m_device;
    double m_lineHeight;
};
