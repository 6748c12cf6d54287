#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

// The shift summary's colours: data of the dialog (an area, a kind of cash), not roles.
namespace ShiftSummaryColors {
inline const QColor teal{0x0D, 0x94, 0x88};
inline const QColor blue{0x25, 0x63, 0xEB};
inline const QColor violet{0x7C, 0x3A, 0xED};
inline const QColor green{0x10, 0xB9, 0x81};
} // namespace ShiftSummaryColors

// 250-rounded whole dinars in the "#,###" pattern, a blank and the symbol when there is one.
QString shiftSummaryIqd(double value, const QString &symbol);
// The symbol written directly in front of the figure.
QString shiftSummaryForeign(double value, const QString &symbol);

// The interface family at a pixel size and weight.
QFont shiftSummaryFont(double pixelSize, QFont::Weight weight);
// Icon then text from the leading side, in one colour.
void shiftSummaryIconText(QPainter &p, const QRectF &box, bool rtl, const QString &glyph, const QString &text,
                          const QColor &color, const QFont &font, double iconSize);

// A widget whose face is painted by a function: the shift summary's coloured pieces. Clickable when
// something listens to clicked().
class ShiftSummaryPainted : public QAbstractButton
{
public:
    using Painter = std::function<void(QPainter &, const QRect &, const ShiftSummaryPainted &)>;

    ShiftSummaryPainted(QSize hint, Painter painter, QWidget *parent = nullptr);
    void setHint(QSize hint);
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return QSize(0, m_hint.height()); }
    bool rtl() const { return layoutDirection() == Qt::RightToLeft; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QSize m_hint;
    Painter m_painter;
};
