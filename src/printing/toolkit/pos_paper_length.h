#pragma once

#include "printing/layout/pos_pdf_document.h"

#include <functional>
#include <memory>

class PosL10n;

// How long a ticket or a receipt may be, far beyond any real order: 5 m of roll (about 200 lines
// of names that take two lines each on 80 mm), twenty A4 sheets, 400 lines. Beyond it the order's last lines are left off and a
// line under the lines table says how many; the header, the totals and everything after them
// always print. A document too long even without any line (hundreds of captions from a broken
// server) is refused rather than printed in metres.
class PosPaperLength
{
public:
    static constexpr double longestRollPt = 5000 / 25.4 * 72;
    static constexpr int mostSheets = 20;
    static constexpr int mostLines = 400;

    // The document laid out by `layOut(kept)` with its first `kept` of `lines` lines (and, for
    // fewer than all, the mark), with as many as the bound allows. Raises PosFormatException when
    // it is too long without any.
    static std::unique_ptr<PosPdfDocument>
    layOutWithin(int lines, const std::function<std::unique_ptr<PosPdfDocument>(int kept)> &layOut);
    static bool fits(const PosPdfDocument &document);

    // The mark under a lines table that lost `cut` lines: an ellipsis and the count of items not
    // printed, in the document's language, centred.
    static PosPdfNode cutMark(int cut, const PosL10n &l10n, double fontSize);
    // The mark's words between ellipses, each kept on the line of the word beside it.
    static QString cutMarkText(const QString &words);
};
