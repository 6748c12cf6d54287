#pragma once

#include "printing/layout/pos_pdf_document.h"
#include "printing/pdf_probe.h"
#include "printing/reports/pos_report_document.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <memory>

// A report document laid out on its own paper, read as a person reads the paper: texts without
// their bidi marks, and the texts standing on one line from left to right.
struct LaidReport
{
    std::unique_ptr<PosPdfDocument> doc;
    const PosPdfLaidOut *root = nullptr;

    explicit LaidReport(const PosReportDocument &report)
        : doc(std::make_unique<PosPdfDocument>(report.page))
        , root(&doc->layout(report.content))
    {
    }

    QStringList texts() const
    {
        QStringList out;
        for (const QString &t : root->texts()) {
            const QString n = PdfProbe::normalized(t);
            if (!n.isEmpty())
                out << n;
        }
        return out;
    }

    // The text nodes that read `text` once their marks are removed.
    std::vector<const PosPdfLaidOut *> nodes(const QString &text) const
    {
        return root->findAll([&text](const PosPdfLaidOut &n) {
            return n.kind == PosPdfKind::Text && PdfProbe::normalized(n.text) == text;
        });
    }
    const PosPdfLaidOut *node(const QString &text) const
    {
        const auto found = nodes(text);
        return found.empty() ? nullptr : found.front();
    }

    // The texts on the line through the middle of the first node that reads `anchor`, left to
    // right, joined by " | "; "<no …>" when there is no such node.
    QString lineWith(const QString &anchor) const
    {
        const PosPdfLaidOut *a = node(anchor);
        if (!a)
            return QStringLiteral("<no ") + anchor + QLatin1Char('>');
        const double y = a->rect.center().y();
        std::vector<const PosPdfLaidOut *> on = root->findAll([y](const PosPdfLaidOut &n) {
            return n.kind == PosPdfKind::Text && n.rect.top() <= y && n.rect.bottom() >= y
                   && !PdfProbe::normalized(n.text).isEmpty();
        });
        std::stable_sort(on.begin(), on.end(),
                         [](const PosPdfLaidOut *l, const PosPdfLaidOut *r) { return l->rect.left() < r->rect.left(); });
        QStringList parts;
        for (const PosPdfLaidOut *n : on)
            parts << PdfProbe::normalized(n->text);
        return parts.join(QStringLiteral(" | "));
    }
};

// The word of a " | "-joined line that names it: the first part that is neither a figure, a
// currency symbol nor a quantity ("2×").
inline QString lineAnchor(const QString &line)
{
    static const QRegularExpression figure(QStringLiteral("^[-+0-9.,]+×?$"));
    const QStringList parts = line.split(QStringLiteral(" | "));
    for (const QString &part : parts)
        if (!figure.match(part).hasMatch() && part != QStringLiteral("د.ع") && part != QStringLiteral("$")
            && part != QStringLiteral("€"))
            return part;
    return parts.last();
}

// The moment the tests print at: 5 March 2025, 21:07 local time ("05-03-2025 9:07 م").
inline QDateTime reportTestNow()
{
    return QDateTime(QDate(2025, 3, 5), QTime(21, 7));
}
