/*
 * Resolves a reading-order alignment to a physical side; an already absolute one returns
 * untouched, so a second call cannot swap it back.
 */
#include "theme/pos_painted_alignment.h"

Qt::Alignment posPaintedAlignment(Qt::Alignment logical, Qt::LayoutDirection direction)
{
    if (logical & Qt::AlignAbsolute)
        return logical;
    Qt::Alignment painted = logical;
    if (!(painted & Qt::AlignHorizontal_Mask))
        painted |= Qt::AlignLeading;
    // With one side bit set, the XOR swaps it: left 1 ^ 3 gives right 2.
    if (direction == Qt::RightToLeft && (painted & (Qt::AlignLeft | Qt::AlignRight)))
        painted ^= Qt::AlignLeft | Qt::AlignRight;
    return painted | Qt::AlignAbsolute;
}
