/*
 * Paints plain text from lines laid out once and leaves the remaining cases to QLabel. event()
 * records whether the palette changed after polishing, and drawsItself() combines that flag with
 * the label's current settings on each paint. paintEvent() then either draws through m_text or
 * empties it and delegates.
 */
#include "widgets/pos_shaped_label.h"

#include "theme/pos_painted_alignment.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

bool PosShapedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && testAttribute(Qt::WA_WState_Polished))
        m_paletteAfterPolish = true;
    // A new parent or style polishes the label again and sends the palette changes of that polish
    // first: the palette is the style sheet's again, as QLabel would paint it.
    if (event->type() == QEvent::StyleChange)
        m_paletteAfterPolish = false;
    return QLabel::event(event);
}

bool PosShapedLabel::drawsItself() const
{
    const QString shown = text();
    // A negative indent passes only without a frame: QLabel then derives an indent from the font
    // if the frame has a width, and uses none otherwise.
    if (shown.isEmpty() || m_paletteAfterPolish || !isEnabled() || buddy() || indent() > 0 || (indent() < 0 && frameWidth() > 0))
        return false;
    if (focusPolicy() != Qt::NoFocus
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        return false;
    if (textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return false;
    if (wordWrap() && shown.isRightToLeft())
        return false;
    for (QChar c : shown)
        if (c == u'\t' || c == QChar(ushort(0x9c)))
            return false;
    return true;
}

void PosShapedLabel::paintEvent(QPaintEvent *event)
{
    if (!drawsItself()) {
        // The kept lines are dropped while QLabel paints, so the next paint done here starts from
        // an empty layout.
        m_text = PosLaidText();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect r = contentsRect();
    r.adjust(margin(), margin(), -margin(), -margin());
    const QString shown = text();
    // The direction comes from the text, not from the widget, so it decides both the alignment and
    // the painter's layout direction.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const bool wrap = wordWrap();
    const int flags = int(posPaintedAlignment(alignment(), direction)) | (wrap ? int(Qt::TextWordWrap) : 0);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    painter.setLayoutDirection(direction);
    m_text.draw(painter, QRectF(r), shown, flags);
}
