#pragma once

#include "printing/layout/pos_pdf_style.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QTextLayout;

enum class PosPdfKind { Text, Row, Column, Table, TableRow, TableCell, Gap, Divider, Padding, Box, Image, Flexible };

// One element after measuring: what it shows and where. Rectangles are in points, relative to the
// top-left corner of the content area (inside the page margins) of one endless page; the document
// cuts that page into sheets. Tests read this tree instead of the PDF. The text layouts inside
// belong to the document's writer: keep the document while the tree is used.
class PosPdfLaidOut
{
public:
    PosPdfKind kind = PosPdfKind::Gap;
    QRectF rect;
    std::vector<PosPdfLaidOut> children;

    // Text only.
    QString text;
    PosPdfTextStyle style;
    PosPdfAlign align = PosPdfAlign::Left;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int lineCount = 0;
    // Column only: pages never break inside it.
    bool keepTogether = false;

    // Every node of the kind (all nodes when none is given), depth first in document order.
    std::vector<const PosPdfLaidOut *> findAll(std::optional<PosPdfKind> kind = std::nullopt) const;
    std::vector<const PosPdfLaidOut *> findAll(const std::function<bool(const PosPdfLaidOut &)> &match) const;
    // The first text node whose text equals the given one, or null.
    const PosPdfLaidOut *findText(const QString &text) const;
    // The texts of every text node, in document order.
    QStringList texts() const;
    // Text only: where each line's glyphs stand, from its first to its last advance.
    QList<QRectF> lineRects() const;
    // Text only: the text of each line as it was broken, without the spaces at its end.
    QStringList lines() const;
    // Text only: how far painting moves the lines, which were aligned at `layoutWidth`, to align
    // them inside `rect`.
    double lineShift() const;
    // Text only: where its drawing is cut, or none where all its ink stands in its box (give or
    // take a quarter of its size at the sides: a glyph may overhang its advance a little).
    std::optional<QRectF> clipRect() const;

    // What painting needs beyond the rectangle; shared, so copies of the tree stay cheap.
    struct Paint
    {
        std::shared_ptr<QTextLayout> textLayout;
        // Lines were broken and aligned at this width; painting shifts them into `rect`.
        double layoutWidth = 0;
        // Text: nothing is drawn outside this rectangle, relative to the top-left of `rect`.
        std::optional<QRectF> clip;
        QImage image;
        QRectF imageRect;
        double lineWidth = 0; // divider thickness, box or table border
        QColor color = Qt::black;
        // Table only: the left edges of the vertical rules and the tops of the horizontal ones.
        std::vector<double> ruleXs;
        std::vector<double> ruleYs;
    };
    std::shared_ptr<Paint> paint;

    void translate(QPointF offset);
};
