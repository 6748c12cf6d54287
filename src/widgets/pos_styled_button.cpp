/*
 * Draws a push button entirely from its look, with an optional glyph beside the caption. fitted()
 * cuts the caption to the available width and caches the result, and contentBoxes() turns that
 * into the two rectangles. Painting, glyphRect() and isElided() share this path, so what they
 * report matches what is drawn.
 */
#include "widgets/pos_styled_button.h"

#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

PosStyledButton::PosStyledButton(const QString &text, const PosButtonLook &look, QWidget *parent)
    : QPushButton(text, parent)
    , m_look(look)
{
    setPosRole(this, PosRoles::cartFilled);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void PosStyledButton::setLook(const PosButtonLook &look)
{
    // An equal look causes neither a new layout pass nor a repaint.
    if (look == m_look)
        return;
    m_look = look;
    updateGeometry();
    update();
}

void PosStyledButton::setGlyph(const QString &glyph, int size)
{
    m_glyph = glyph;
    m_glyphSize = size;
    updateGeometry();
    update();
}

QSize PosStyledButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The caption's real advance is fractional: rounded up with a pixel to spare, or the caption
    // would be cut at the width it asked for (short Arabic words were).
    const int captionWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
    int width = captionWidth + 2 * std::max(m_look.horizontalPadding, 12);
    if (!m_glyph.isEmpty())
        width += m_glyphSize + 8;
    const int height = std::max(metrics.height(), m_glyph.isEmpty() ? 0 : m_glyphSize) + 2 * m_look.verticalPadding;
    return {width, height};
}

QSize PosStyledButton::minimumSizeHint() const
{
    // The width is far below the size hint, so a layout may squeeze the button; fitted() then
    // shortens the caption.
    return {m_glyph.isEmpty() ? 24 : m_glyphSize + 16, sizeHint().height()};
}

void PosStyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath path;
    // The half-pixel inset centres the 1-wide border on whole pixels and keeps it inside the
    // widget.
    const double inset = m_look.border ? 0.5 : 0.0;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_look.radius, m_look.radius);
    QColor fill = m_look.background;
    // Darkening keeps the alpha, so a fully transparent background would show no press; a faint
    // black is used for it instead.
    if (isDown())
        fill = fill.alpha() == 0 ? QColor(0, 0, 0, 20) : fill.darker(112);
    painter.fillPath(path, fill);
    if (m_look.border) {
        painter.setPen(QPen(*m_look.border, 1));
        painter.drawPath(path);
    }
    const Fitted &caption = fitted();
    QRect glyphBox;
    QRect textBox;
    contentBoxes(caption, &glyphBox, &textBox);
    if (!m_glyph.isEmpty() && m_glyphVisible)
        PosIcons::paint(painter, glyphBox, m_glyph, m_look.foreground, m_glyphSize);
    painter.setPen(m_look.foreground);
    m_caption.draw(painter, textBox, caption.caption, Qt::AlignCenter);
}

// This affects painting only. The glyph keeps its place, so the caption does not shift and
// glyphRect() stays the same.
void PosStyledButton::setGlyphVisible(bool visible)
{
    m_glyphVisible = visible;
    update();
}

QRect PosStyledButton::glyphRect() const
{
    QRect glyphBox;
    QRect textBox;
    contentBoxes(fitted(), &glyphBox, &textBox);
    return glyphBox;
}

bool PosStyledButton::isElided() const
{
    return fitted().caption != text();
}

const PosStyledButton::Fitted &PosStyledButton::fitted() const
{
    // The padding is at least 8 here but at least 12 in sizeHint(), so a button at its hint has
    // room to spare when the look's padding is small. With padding 0 and a caption width of 50,
    // the hint is 74 and the room 58.
    const int room = width() - 2 * std::max(m_look.horizontalPadding, 8) - (m_glyph.isEmpty() ? 0 : m_glyphSize + 8);
    const QFont current = font();
    // Changes of padding, glyph size or button width reach the cache through room, so they need no
    // reset of their own.
    if (!m_fitted || m_fitted->room != room || m_fitted->text != text() || !(m_fitted->font == current)) {
        const QFontMetrics metrics(current);
        Fitted fitted{text(), current, room, metrics.elidedText(text(), Qt::ElideRight, room), 0};
        fitted.captionWidth = metrics.horizontalAdvance(fitted.caption);
        m_fitted = std::move(fitted);
    }
    return *m_fitted;
}

// Glyph and caption centred together, the glyph leading (on the right in right-to-left pages).
void PosStyledButton::contentBoxes(const Fitted &fitted, QRect *glyphBox, QRect *textBox) const
{
    const int captionWidth = fitted.captionWidth;
    // The gap of 8 counts only between a glyph and a caption. Width 100, caption 40 and glyph 20
    // give a total of 68: the glyph starts at 16, the caption at 44.
    const int total = captionWidth + (m_glyph.isEmpty() ? 0 : m_glyphSize + (fitted.caption.isEmpty() ? 0 : 8));
    int x = (width() - total) / 2;
    *glyphBox = QRect();
    if (!m_glyph.isEmpty()) {
        *glyphBox = QRect(x, (height() - m_glyphSize) / 2, m_glyphSize, m_glyphSize);
        x += m_glyphSize + 8;
    }
    *textBox = QRect(x, 0, captionWidth, height());
    // Each box is mirrored within the button. right() is the last pixel inside a QRect, hence the
    // - 1: the glyph at 16 to 35 in a width of 100 moves to 64.
    if (layoutDirection() == Qt::RightToLeft) {
        if (!m_glyph.isEmpty())
            glyphBox->moveLeft(width() - glyphBox->right() - 1);
        textBox->moveLeft(width() - textBox->right() - 1);
    }
}

#include "moc_pos_styled_button.cpp"
