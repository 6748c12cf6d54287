/*
 * Lays out an element tree, divides it into page windows and paints it into PDF bytes held in
 * memory. layout() measures with the same writer that later paints, and keeps the root, the page
 * size and the windows. toPdf() then walks the whole tree once per window, shifted so that the
 * window's top lands on the top margin. The line height counts only when set before layout(), and
 * toPdf() works once per document.
 */
#include "printing/layout/pos_pdf_document.h"

#include "printing/layout/pos_pdf_layout_engine.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Slack in points for sums of floating-point heights, so that a hair's difference does not start
// another page.
constexpr double kPdfEpsilon = 0.01;
// Images are embedded at no more than this many pixels per point (216 dpi), never enlarged.
constexpr double kPdfImagePixelsPerPoint = 3.0;

// Gathers the heights at which a page may end: the top of each column child and table row but the
// first. Kinds that are not listed offer none, and neither does anything below them. layout()
// sorts the result.
void collectPdfBreaks(const PosPdfLaidOut &node, std::vector<double> &out)
{
    switch (node.kind) {
    case PosPdfKind::Column:
        // Leaves the whole subtree without a break, so a page that cannot hold it ends above it,
        // at a break offered further up.
        if (node.keepTogether)
            break;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0)
                out.push_back(node.children[i].rect.top());
            collectPdfBreaks(node.children[i], out);
        }
        break;
    case PosPdfKind::Table:
        for (std::size_t i = 1; i < node.children.size(); ++i)
            out.push_back(node.children[i].rect.top());
        break;
    case PosPdfKind::Padding:
    case PosPdfKind::Box:
    case PosPdfKind::Flexible:
        for (const PosPdfLaidOut &child : node.children)
            collectPdfBreaks(child, out);
        break;
    default:
        break;
    }
}

void paintPdfNode(QPainter &p, const PosPdfLaidOut &n, const PosPdfPageWindow &window)
{
    const QRectF r = n.rect;
    const bool inside = r.bottom() > window.top && r.top() < window.bottom;
    // An element without height that lies on a window's top fails the first test. The half-open
    // range gives it to one page: at 100, with windows 0 to 100 and 100 to 200, only the second
    // paints it. Returning here skips the children too.
    if (!inside && !(r.height() <= 0 && r.top() >= window.top && r.top() < window.bottom))
        return;
    const auto &paint = n.paint;
    switch (n.kind) {
    case PosPdfKind::Text:
        if (paint && paint->textLayout) {
            p.setPen(paint->color);
            const std::optional<QRectF> clip = n.clipRect();
            if (clip) {
                p.save();
                // Intersected with the clip in force, so the text cannot leave the page's window
                // either.
                p.setClipRect(*clip, Qt::IntersectClip);
            }
            paint->textLayout->draw(&p, QPointF(r.left() - n.lineShift(), r.top()));
            if (clip)
                p.restore();
        }
        break;
    case PosPdfKind::Divider:
        if (paint && paint->lineWidth > 0)
            p.fillRect(QRectF(r.left(), r.center().y() - paint->lineWidth / 2, r.width(), paint->lineWidth), paint->color);
        break;
    case PosPdfKind::Box:
        if (paint && paint->lineWidth > 0) {
            const double b = paint->lineWidth;
            // Four filled strips inside the rectangle keep the border within the measured size; a
            // pen's stroke would straddle the edge.
            p.fillRect(QRectF(r.left(), r.top(), r.width(), b), paint->color);
            p.fillRect(QRectF(r.left(), r.bottom() - b, r.width(), b), paint->color);
            p.fillRect(QRectF(r.left(), r.top(), b, r.height()), paint->color);
            p.fillRect(QRectF(r.right() - b, r.top(), b, r.height()), paint->color);
        }
        break;
    case PosPdfKind::Table:
        if (paint && paint->lineWidth > 0) {
            const double b = paint->lineWidth;
            for (double y : paint->ruleYs)
                p.fillRect(QRectF(r.left(), r.top() + y, r.width(), b), paint->color);
            for (double x : paint->ruleXs)
                p.fillRect(QRectF(r.left() + x, r.top(), b, r.height()), paint->color);
            // A table that goes on from the previous page gets its top rule again.
            if (r.top() < window.top - kPdfEpsilon && r.bottom() > window.top + kPdfEpsilon)
                p.fillRect(QRectF(r.left(), window.top, r.width(), b), paint->color);
        }
        break;
    case PosPdfKind::Image:
        if (paint && !paint->image.isNull()) {
            const QRectF target = paint->imageRect.translated(r.topLeft());
            // A target of 60 by 30 points allows 180 by 90 pixels, so an image of 600 by 300 is
            // reduced to that, while one of 100 by 50 goes in as it is.
            const QSize most(int(std::ceil(target.width() * kPdfImagePixelsPerPoint)),
                             int(std::ceil(target.height() * kPdfImagePixelsPerPoint)));
            QImage image = paint->image;
            if (image.width() > most.width() || image.height() > most.height())
                image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(target, image);
        }
        break;
    default:
        break;
    }
    for (const PosPdfLaidOut &child : n.children)
        paintPdfNode(p, child, window);
}

} // namespace

struct PosPdfDocument::Impl
{
    PosPdfPageFormat format;
    QString title;
    QBuffer buffer;
    // Declared after the buffer, so that it is destroyed first, while the device it writes to
    // still exists.
    std::unique_ptr<QPdfWriter> writer;
    std::optional<PosPdfLaidOut> root;
    QSizeF pageSize;
    std::vector<PosPdfPageWindow> pages;
    double lineHeight = 0;
    bool painted = false;
};

PosPdfDocument::PosPdfDocument(PosPdfPageFormat format, const QString &title)
    : d(std::make_unique<Impl>())
{
    d->format = format;
    d->title = title;
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    // One device unit is one point; the text below is shaped with these metrics.
    d->writer->setResolution(72);
    d->writer->setCreator(QStringLiteral("Velmora POS"));
    if (!title.isEmpty())
        d->writer->setTitle(title);
}

PosPdfDocument::~PosPdfDocument() = default;

const PosPdfPageFormat &PosPdfDocument::format() const
{
    return d->format;
}

double PosPdfDocument::contentWidth() const
{
    // Side margins wider than the paper give zero, not a negative width.
    return std::max(0.0, d->format.widthPt - d->format.margins.left() - d->format.margins.right());
}

const PosPdfLaidOut &PosPdfDocument::layout(const PosPdfNode &root)
{
    const PosPdfLayoutEngine engine(d->writer.get(), d->lineHeight);
    const double width = contentWidth();
    d->root = engine.measure(root, width, width);
    const double total = d->root->rect.height();
    const QMarginsF &m = d->format.margins;
    d->pages.clear();

    if (d->format.isRoll()) {
        // Taking the slack off before rounding up keeps a sum of 200.004 at 200 instead of 201.
        d->pageSize = QSizeF(d->format.widthPt, std::ceil(total + m.top() + m.bottom() - kPdfEpsilon));
        d->pages.push_back({0, total});
        return *d->root;
    }

    d->pageSize = QSizeF(d->format.widthPt, *d->format.heightPt);
    // At least one point, so that margins filling the page still let every window advance and the
    // loop end.
    const double room = std::max(1.0, *d->format.heightPt - m.top() - m.bottom());
    std::vector<double> breaks;
    collectPdfBreaks(*d->root, breaks);
    std::sort(breaks.begin(), breaks.end());
    double top = 0;
    while (true) {
        const double limit = top + room;
        // The rest fits on this page. Empty content ends here in the first round, so it still gets
        // one page.
        if (limit >= total - kPdfEpsilon) {
            d->pages.push_back({top, std::max(top, total)});
            break;
        }
        double cut = limit;
        // Takes the last break that fits. With 700 points of room, content 1000 high and breaks at
        // 300, 650 and 720, the windows are 0 to 650 and 650 to 1000. A break at or above the
        // window's top would bring no progress, so without a later one the cut stays at the limit.
        const auto after = std::upper_bound(breaks.begin(), breaks.end(), limit + kPdfEpsilon);
        if (after != breaks.begin() && *(after - 1) > top + kPdfEpsilon)
            cut = *(after - 1);
        d->pages.push_back({top, cut});
        top = cut;
    }
    return *d->root;
}

void PosPdfDocument::setLineHeight(double timesTheSize)
{
    d->lineHeight = timesTheSize;
}

double PosPdfDocument::lineHeight() const
{
    return d->lineHeight;
}

const PosPdfLaidOut &PosPdfDocument::laidOut() const
{
    if (!d->root)
        throw std::logic_error("PosPdfDocument: layout() has not run");
    return *d->root;
}

QSizeF PosPdfDocument::pageSize() const
{
    return d->pageSize;
}

const std::vector<PosPdfPageWindow> &PosPdfDocument::pages() const
{
    return d->pages;
}

QByteArray PosPdfDocument::toPdf()
{
    const PosPdfLaidOut &root = laidOut();
    if (d->painted)
        throw std::logic_error("PosPdfDocument: a document is painted once");
    d->painted = true;
    const QMarginsF &m = d->format.margins;
    // Set before begin(), which starts the first page. ExactMatch keeps the size from being
    // replaced by a standard one close to it, and the writer's own margins are zero because the
    // translation below applies them.
    d->writer->setPageSize(QPageSize(d->pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(d->writer.get()))
        throw std::runtime_error("The PDF document could not be started");
    // An element that crosses a cut is painted on both pages, and the clip leaves each page its
    // own part. A single page has no cut to hide.
    const bool clip = d->pages.size() > 1;
    for (std::size_t i = 0; i < d->pages.size(); ++i) {
        const PosPdfPageWindow &window = d->pages[i];
        if (i > 0)
            d->writer->newPage();
        painter.save();
        if (clip)
            painter.setClipRect(QRectF(0, m.top(), d->pageSize.width(), window.bottom - window.top));
        // With a window from 650 and a top margin of 20, the shift is -630, which puts content
        // height 650 at 20 on the page.
        painter.translate(m.left(), m.top() - window.top);
        paintPdfNode(painter, root, window);
        painter.restore();
    }
    // Ending the painter completes the PDF, so the bytes are taken only afterwards.
    painter.end();
    return d->buffer.data();
}

QByteArray PosPdfDocument::render(const PosPdfNode &root, const PosPdfPageFormat &format, const QString &title)
{
    PosPdfDocument document(format, title);
    document.layout(root);
    return document.toPdf();
}
