#include "printing/receipt/pos_receipt_lines_table.h"

#include "printing/layout/pos_pdf_layout_engine.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

PosPdfNode receiptCell(PosPdfNode content, PosPdfAlign align)
{
    return PosPdf::align(std::move(content), align);
}

// Widens the columns other than the item column towards what they need, while the item column
// keeps at least `itemShare` of the table; what cannot be given is shared in proportion.
void widenReceiptColumns(std::vector<double> &widths, const std::vector<double> &needed, std::size_t item,
                         double inner, double itemShare)
{
    double others = 0;
    double missing = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c == item)
            continue;
        others += widths[c];
        missing += std::max(0.0, needed[c] - widths[c]);
    }
    const double available = std::max(0.0, inner * (1 - itemShare) - others);
    const double given = missing > 0 ? std::min(1.0, available / missing) : 0;
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (c != item)
            widths[c] += std::max(0.0, needed[c] - widths[c]) * given;
    double rest = inner;
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (c != item)
            rest -= widths[c];
    widths[item] = std::max(0.0, rest);
}

// Every column at least `least` wide, what the narrow ones get taken from the others in
// proportion to what they have beyond it.
void keepReceiptColumnsAbove(std::vector<double> &widths, double least)
{
    double missing = 0;
    double spare = 0;
    for (double w : widths) {
        missing += std::max(0.0, least - w);
        spare += std::max(0.0, w - least);
    }
    if (missing <= 0)
        return;
    const double taken = spare > 0 ? std::min(1.0, missing / spare) : 0;
    for (double &w : widths)
        w = w < least ? (spare >= missing ? least : w + (least - w) * spare / missing) : w - (w - least) * taken;
}

// Column widths in points: the layout's relative widths, except that the columns of figures are
// widened, at the item column's expense (its names wrap between words), so that no amount is
// broken over two lines (down to an item column of 15 %) and no caption either (down to 30 %).
// However narrow the paper, every column keeps `least` (room for a character at the readable
// floor): there a word is broken rather than set smaller still.
std::vector<double> receiptColumnWidths(const std::vector<double> &weights, const std::vector<double> &figures,
                                        const std::vector<double> &captions, std::size_t item, double inner,
                                        double least)
{
    double sum = 0;
    for (double w : weights)
        sum += w;
    std::vector<double> widths(weights.size());
    for (std::size_t c = 0; c < weights.size(); ++c)
        widths[c] = sum > 0 ? inner * weights[c] / sum : 0;
    widenReceiptColumns(widths, figures, item, inner, 0.15);
    widenReceiptColumns(widths, captions, item, inner, 0.30);
    keepReceiptColumnsAbove(widths, least);
    return widths;
}

} // namespace

PosPdfNode PosReceiptLinesTable::build(const PosReceiptData &data, const Look &look)
{
    const bool prices = data.layout().showItemPrices();
    const std::vector<Column> columns =
        prices ? std::vector<Column>{Price, Qty, Item, Total} : std::vector<Column>{Qty, Item};
    const std::size_t itemColumn = prices ? 2 : 1;
    const double t = look.textSize;
    const double p = look.cellPadding;

    // One text per cell outside the item column, made at a size: a caption or an amount is set
    // smaller when its column has no room for it, never broken inside its word.
    struct Cell
    {
        QString text;
        bool bold = false;
        bool figure = false;
        PosPdfAlign align = PosPdfAlign::Left;
        double size = 0;

        PosPdfNode make() const
        {
            const PosPdfTextStyle style = PosReceiptData::style(size, bold);
            return figure ? PosReceiptPdfText::ltr(text, style, align) : PosReceiptPdfText::text(text, style, align);
        }
    };
    std::vector<std::vector<Cell>> cells;
    std::vector<Cell> header;
    for (Column c : columns) {
        const char *key = c == Price ? "col_price" : c == Qty ? "col_qty" : c == Item ? "col_item" : "col_total";
        header.push_back({data.caption(key), true, false, look.headerAlign[c], t});
    }
    cells.push_back(std::move(header));
    if (data.lines().isEmpty()) {
        std::vector<Cell> dashes;
        for (Column c : columns)
            dashes.push_back({QStringLiteral("—"), false, false, c == Item ? PosPdfAlign::Right : PosPdfAlign::Center, t});
        cells.push_back(std::move(dashes));
    }
    for (const PosReceiptLine &line : data.lines()) {
        std::vector<Cell> row;
        for (Column c : columns) {
            QString text;
            if (c == Price)
                text = PosReceiptFormat::formatAmount(std::abs(line.unitPrice));
            else if (c == Qty)
                text = PosReceiptData::quantityText(line.qty);
            else if (c == Total)
                text = PosReceiptFormat::formatAmount(line.printedTotal);
            row.push_back({text, false, true, look.cellAlign[c], t});
        }
        cells.push_back(std::move(row));
    }

    // Measured the way the document will measure them.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter device(&sink);
    device.setResolution(72);
    const PosPdfLayoutEngine engine(&device);
    const auto naturalWidth = [&engine](const PosPdfNode &node) { return engine.measure(node, 0, 1e6).rect.width(); };

    std::vector<double> figures(columns.size(), 0);
    std::vector<double> captions(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i == itemColumn)
            continue;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            std::vector<double> &needed = r == 0 ? captions : figures;
            needed[i] = std::max(needed[i], std::ceil(naturalWidth(cells[r][i].make())) + 2 * p);
        }
    }
    const std::vector<double> &weights = prices ? look.widthsWithPrices : look.widthsWithoutPrices;
    const PosPdfPageFormat page = data.pageFormat();
    const double inner =
        std::max(0.0, page.widthPt - page.margins.left() - page.margins.right() - double(columns.size() + 1));
    // An em and a half at the readable floor holds any one letter (the widest, a bold "ص", takes
    // 1.42 em).
    const double least = 1.5 * PosPdfLayoutEngine::readableFloorPt + 2 * p;
    const std::vector<double> widths = receiptColumnWidths(weights, figures, captions, itemColumn, inner, least);

    std::vector<std::vector<PosPdfNode>> rows;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        std::vector<PosPdfNode> placed;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Cell &cell = cells[r][i];
            const bool lineItem = i == itemColumn && (r > 0 && !data.lines().isEmpty());
            if (lineItem) {
                placed.push_back(itemCell(data, look, data.lines().at(qsizetype(r - 1)), widths[i] - 2 * p, engine));
                continue;
            }
            // A point at a time: the font engine rounds sizes.
            for (double size = std::ceil(t) - 1;
                 i != itemColumn && size >= PosPdfLayoutEngine::readableFloorPt && naturalWidth(cell.make()) > widths[i] - 2 * p;
                 --size)
                cell.size = size;
            placed.push_back(receiptCell(cell.make(), cell.align));
        }
        rows.push_back(std::move(placed));
    }

    PosPdfTableOptions options;
    options.columnWidths = widths;
    options.cellVAlign = PosPdfVAlign::Center;
    // The PDF writer's default border: 1 point, black, around and between all cells.
    options.borderWidth = 1;
    options.borderColor = Qt::black;
    options.cellPadding = QMarginsF(p, p, p, p);
    options.direction = Qt::LeftToRight;
    return PosPdf::table(std::move(rows), options);
}

PosPdfNode PosReceiptLinesTable::itemCell(const PosReceiptData &data, const Look &look, const PosReceiptLine &line,
                                          double room, const PosPdfLayoutEngine &engine)
{
    const PosPdfTextStyle style = PosReceiptData::style(look.textSize);
    const QString hospitality = data.caption("line_hospitality");
    PosPdfNode name = PosReceiptPdfText::itemName(line.name, style, line.isHospitality, hospitality);
    // A free line's caption goes under the name when the two do not fit side by side, rather
    // than both being broken inside their words.
    if (line.isHospitality && !line.name.trimmed().isEmpty() && !hospitality.trimmed().isEmpty()) {
        double together = 4; // the gap between them
        for (const PosPdfLaidOut *text : engine.measure(name, 0, 1e6).findAll(PosPdfKind::Text))
            together += text->rect.width();
        if (together > room)
            name = PosPdf::column({PosReceiptPdfText::itemName(line.name, style, false, QString()),
                                   PosReceiptPdfText::itemName(QString(), style, true, hospitality)},
                                  PosPdfCrossAlign::Stretch);
    }
    std::vector<PosPdfNode> parts{name};
    if (line.variant)
        parts.push_back(PosReceiptPdfText::note(*line.variant, look.noteSize));
    if (data.layout().showItemNotes() && !line.note.isEmpty())
        parts.push_back(PosReceiptPdfText::note(line.note, look.noteSize));
    return PosPdf::column(std::move(parts), PosPdfCrossAlign::Stretch);
}
