#pragma once

#include "theme/pos_typography.h"

#include <QFont>
#include <QPainter>

#include <cmath>

// What the floor header's painted blocks share: their font and their scaling about the top centre.
namespace FloorHeaderPaint {

inline QFont font(double pixelSize, QFont::Weight weight)
{
    QFont font(PosTypography::family());
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

// Painting about the top centre at the given scale.
inline void scaleAboutTopCentre(QPainter &painter, double width, double scale)
{
    painter.translate(width / 2, 0);
    painter.scale(scale, scale);
    painter.translate(-width / 2, 0);
}

} // namespace FloorHeaderPaint
