#pragma once

#include "printing/layout/pos_pdf_laid_out.h"
#include "printing/pdf_probe.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

// What must never be broken over two lines of printed text: a date, a time with its morning or
// evening word (in any of the five languages), and a figure with the currency sign after it.
namespace PrintRunCheck {

inline const QRegularExpression &runPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\d{2}-\\d{2}-\\d{4}"
                       "|\\d{1,2}:\\d{2}\\s+(?:صباحاً|مساءً|بەیانی|ئێوارە|صبح|عصر|ص|م|AM|PM|ÖÖ|ÖS)(?![\\p{L}\\p{M}])"
                       "|[-+]?\\d(?:[\\d,.]*\\d)?(?:\\s+(?:د\\.ع|ع\\.د|IQD|USD|\\$|€)(?![\\p{L}\\p{M}]))?"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Each run of the tree's texts that no single line of its text holds whole, as "run in: line |
// line"; empty when none is broken. Texts are read as printed (no bidi marks, no-break spaces as
// blanks).
inline QStringList brokenRuns(const PosPdfLaidOut &root)
{
    QStringList out;
    for (const PosPdfLaidOut *node : root.findAll(PosPdfKind::Text)) {
        QStringList lines;
        for (const QString &line : node->lines())
            lines << PdfProbe::normalized(line);
        QRegularExpressionMatchIterator it = runPattern().globalMatch(PdfProbe::normalized(node->text));
        while (it.hasNext()) {
            const QString run = it.next().captured();
            if (std::none_of(lines.begin(), lines.end(), [&run](const QString &line) { return line.contains(run); }))
                out << run + QStringLiteral(" in: ") + lines.join(QStringLiteral(" | "));
        }
    }
    return out;
}

} // namespace PrintRunCheck
