#pragma once

#include "core/json.h"
#include "printing/layout/pos_pdf_element.h"

class PosReceiptLayout;

// The vertical spacing unit of a document: the layout's line spacing in points (may be negative),
// and the gaps derived from it.
class PosReceiptSpacing
{
public:
    explicit PosReceiptSpacing(double unit = 4)
        : m_unit(unit)
    {
    }

    // The layout's line spacing, already held to its range by the layout.
    static PosReceiptSpacing fromLayout(const PosReceiptLayout &layout);
    // "line_spacing" when it is a JSON number, held to -12 … 24; anything else gives unit 4.
    static PosReceiptSpacing fromMap(const Json &map);

    double unit() const { return m_unit; }
    // unit × factor, 0 when that is negative or not a number.
    double height(double factor = 1) const;
    // An empty box of that height.
    PosPdfNode v(double factor = 1) const;
    // Half the unit when positive, else 0.
    double xs() const;

    bool operator==(const PosReceiptSpacing &) const = default;

private:
    double m_unit;
};
