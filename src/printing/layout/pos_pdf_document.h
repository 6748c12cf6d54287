#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/layout/pos_pdf_laid_out.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

// A sheet of paper in points: a fixed page (A4), or a roll without a height, whose one page is as
// high as its content.
struct PosPdfPageFormat
{
    double widthPt = 0;
    std::optional<double> heightPt;
    QMarginsF margins;

    bool isRoll() const { return !heightPt; }
};

// The part of the laid-out content (layout coordinates, points) that one page shows.
struct PosPdfPageWindow
{
    double top = 0;
    double bottom = 0;
};

// One PDF document: measures an element tree against the page's content width with the writer's
// own metrics, cuts it into pages, and paints it with QPainter on a QPdfWriter at 72 dpi, so one
// unit is one point. Fixed pages break between column children and between table rows, never
// inside a column kept together (a block taller than a page is cut where the page ends). Use once
// per document.
class PosPdfDocument
{
public:
    explicit PosPdfDocument(PosPdfPageFormat format, const QString &title = QString());
    ~PosPdfDocument();
    PosPdfDocument(const PosPdfDocument &) = delete;
    PosPdfDocument &operator=(const PosPdfDocument &) = delete;

    // Before layout(): lines of text at most `timesTheSize` times their type size apart, for a
    // document that must fit fewer sheets; 0, the default, keeps the fonts' own line height
    // (Noto Sans Arabic's is about 2.1 times the size).
    void setLineHeight(double timesTheSize);
    double lineHeight() const;

    // The root is given the exact content width (page width less the side margins).
    const PosPdfLaidOut &layout(const PosPdfNode &root);
    // Valid after layout().
    const PosPdfLaidOut &laidOut() const;
    const PosPdfPageFormat &format() const;
    double contentWidth() const;
    // A roll's height is rounded up to a whole point, so nothing is cut (Qt writes the page box in
    // whole points).
    QSizeF pageSize() const;
    const std::vector<PosPdfPageWindow> &pages() const;

    // Paints the laid-out content; layout() must have run.
    QByteArray toPdf();

    // Layout and paint in one go.
    static QByteArray render(const PosPdfNode &root, const PosPdfPageFormat &format, const QString &title = QString());

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
