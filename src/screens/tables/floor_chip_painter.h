#pragma once

#include "domain/view_models/pos_floor_table_view.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <optional>

class QPainter;

// Paints one table of the floor plan: the home-mode card (frame, badge, label, amount, occupant) or
// the editor's chip (frame, border, lines). Each frame (shadow, fill, border) is drawn once per
// colour, size, radius and pixel ratio and then reused, and each editor line is shaped once.
class FloorChipPainter
{
public:
    // What an editor chip looks like now, part way through a change or settled.
    struct Look
    {
        QSizeF size;
        QColor color;
        double selected = 0;
    };

    // The room a frame's shadow takes around the card.
    static double shadowPad(int elevation) { return elevation * 2.0 + 2.0; }
    static QColor mix(const QColor &from, const QColor &to, double t);
    // The editor's colour of a table's state.
    static QColor editorColor(const PosFloorTableView &table);

    // The painter stands at the chip's top-left corner, scaled by `scale`; `size` is the chip's size
    // on the board. A chip that is changing is painted without the cache, which keeps only settled
    // frames.
    void paintEditorChip(QPainter &painter, const PosFloorTableView &table, const QSizeF &size, const Look &look,
                         bool changing, double scale);
    // A card whose colour is fading is painted in `fadeColor`, without the cache.
    void paintCard(QPainter &painter, const PosFloorTableView &table, const QSizeF &size,
                   const std::optional<QColor> &fadeColor, double scale);

    int cachedFrames() const { return int(m_frames.size()); }

private:
    // One line of an editor chip, elided to the width and shaped once, then drawn from the cache.
    struct ShapedLine
    {
        QFont font;
        double height = 0;
        QStaticText text;
    };
    ShapedLine shapedLine(const QString &text, double pixelSize, QFont::Weight weight, double width, bool rightToLeft);
    QPixmap frameFor(const QColor &color, const QSizeF &size, double radius, int elevation, double dpr);
    void drawCachedFrame(QPainter &painter, const QColor &color, const QSizeF &size, double radius, int elevation,
                         double scale);
    static void drawFrame(QPainter &painter, const QColor &color, const QSizeF &size, double radius, int elevation,
                          double pad);

    QHash<QString, QPixmap> m_frames;
    QHash<QString, ShapedLine> m_shapedLines;
};
