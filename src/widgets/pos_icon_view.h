#pragma once

#include "theme/pos_color_role.h"

#include <QColor>
#include <QString>
#include <QWidget>

// One glyph of the icon font in a fixed square, optionally on a tinted circle or rounded square
// (the badges of dialogs, error views and headers). Restyles in place.
class PosIconView : public QWidget
{
    Q_OBJECT

public:
    // A bare glyph of `glyphSize` in a square of the same side.
    PosIconView(const QString &glyph, double glyphSize, const QColor &color, QWidget *parent = nullptr);
    PosIconView(const QString &glyph, double glyphSize, PosColorRole color, QWidget *parent = nullptr);

    // A glyph on a tinted square of `side`: a circle when `radius` is negative.
    void setBadge(double side, const QColor &fill, double radius = -1);
    // The badge tinted with the role's colour at `opacity`.
    void setBadge(double side, PosColorRole tint, double opacity, double radius = -1);
    void setGlyph(const QString &glyph);
    void setColor(const QColor &color);
    void setColor(PosColorRole color) { setColor(posRoleColor(color)); }
    void setGlyphSize(double glyphSize);

    QString glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    QColor fill() const { return m_fill; }
    double glyphSize() const { return m_glyphSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resize();

    QString m_glyph;
    double m_glyphSize;
    QColor m_color;
    double m_side = 0;
    QColor m_fill = Qt::transparent;
    double m_radius = -1;
};
