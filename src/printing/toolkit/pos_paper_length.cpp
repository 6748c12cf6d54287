#include "printing/toolkit/pos_paper_length.h"

#include "core/pos_format_exception.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

#include <algorithm>

namespace {

// How far the document runs past the bound; within it, less than 0 by the room it leaves.
double paperOverrun(const PosPdfDocument &document)
{
    const PosPdfPageFormat &format = document.format();
    if (format.isRoll())
        return document.pageSize().height() - PosPaperLength::longestRollPt;
    const std::vector<PosPdfPageWindow> &pages = document.pages();
    const std::size_t most = PosPaperLength::mostSheets;
    if (pages.size() > most)
        return document.laidOut().rect.height() - pages[most - 1].bottom;
    const double sheet = *format.heightPt - format.margins.top() - format.margins.bottom();
    const double lastUsed = pages.empty() ? 0 : pages.back().bottom - pages.back().top;
    return -(double(most - pages.size()) * sheet + std::max(0.0, sheet - lastUsed));
}

// The lines table: the one table of a ticket or a receipt (the one of most rows, to be sure).
const PosPdfLaidOut *paperLinesTable(const PosPdfDocument &document)
{
    const PosPdfLaidOut *table = nullptr;
    for (const PosPdfLaidOut *t : document.laidOut().findAll(PosPdfKind::Table))
        if (!table || t->children.size() > table->children.size())
            table = t;
    return table;
}

// The rows of the lines table, the header first, each with its room: from its top to the next
// row's (the rule between them included).
std::vector<double> paperRowPitches(const PosPdfDocument &document)
{
    const PosPdfLaidOut *table = paperLinesTable(document);
    std::vector<double> out;
    if (!table)
        return out;
    const std::size_t rows = table->children.size();
    for (std::size_t r = 0; r < rows; ++r)
        out.push_back((r + 1 < rows ? table->children[r + 1].rect.top() : table->rect.bottom()) - table->children[r].rect.top());
    return out;
}

} // namespace

bool PosPaperLength::fits(const PosPdfDocument &document)
{
    return paperOverrun(document) <= 0.001;
}

std::unique_ptr<PosPdfDocument>
PosPaperLength::layOutWithin(int lines, const std::function<std::unique_ptr<PosPdfDocument>(int kept)> &layOut)
{
    int kept = std::clamp(lines, 0, mostLines);
    std::unique_ptr<PosPdfDocument> document = layOut(kept);
    if (fits(*document))
        return document;
    // Leave off as many of the last lines as run past the bound, and about a line's room for the
    // mark when there is none yet, until it fits.
    int tooMany = kept;
    while (!fits(*document)) {
        if (kept == 0)
            throw PosFormatException("The document is longer than any paper allows even without its lines");
        const std::vector<double> pitches = paperRowPitches(*document);
        double over = paperOverrun(*document);
        if (kept == lines && pitches.size() > 1)
            over += pitches.back();
        int dropped = 0;
        for (std::size_t r = pitches.size(); r > 1 && dropped < kept && over > 0; --r) {
            over -= pitches[r - 1];
            ++dropped;
        }
        tooMany = kept;
        kept -= std::max(1, dropped);
        document = layOut(kept);
    }
    // Fewer lines may each take less room (smaller figures leave the names a wider column): take
    // back as many as the room left holds, halving the step where a guess was too many.
    bool guessed = false;
    while (tooMany - kept > 1) {
        const std::vector<double> pitches = paperRowPitches(*document);
        const double room = -paperOverrun(*document);
        int more = guessed ? (tooMany - kept) / 2 : int(room / std::max(1.0, pitches.empty() ? 1.0 : pitches.back()));
        if (more < 1)
            break;
        more = std::min(more, tooMany - kept - 1);
        std::unique_ptr<PosPdfDocument> longer = layOut(kept + more);
        if (fits(*longer)) {
            kept += more;
            document = std::move(longer);
        } else {
            tooMany = kept + more;
            guessed = true;
        }
    }
    return document;
}

PosPdfNode PosPaperLength::cutMark(int cut, const PosL10n &l10n, double fontSize)
{
    PosPdfTextStyle style;
    style.fontSize = fontSize;
    style.weight = QFont::Bold;
    const QString words = l10n.t(QStringLiteral("print.itemsNotPrinted")) + QStringLiteral(": ")
                          + PosBidi::isolate(QString::number(cut));
    return PosPdf::padding(QMarginsF(0, 4, 0, 0),
                           PosReceiptPdfText::text(cutMarkText(words), style, PosPdfAlign::Center));
}

QString PosPaperLength::cutMarkText(const QString &words)
{
    // An ellipsis and a no-break space on either side.
    const QString before = QStringLiteral("\u2026\u00A0");
    const QString after = QStringLiteral("\u00A0\u2026");
    return before + words + after;
}
