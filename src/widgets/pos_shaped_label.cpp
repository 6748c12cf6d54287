#include "widgets/pos_shaped_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

// The lines as QPainter::drawText(rect, flags, text) lays them out for QLabel: from the top, each
// on a whole pixel, the line width the rectangle's for wrapped text, unbounded otherwise; lines
// below the rectangle's foot are not laid out.
struct PosShapedLabel::Laid
{
    QString text;
    QFont font;
    QRect rect;
    int flags = 0;
    QTextLayout layout;
    qreal width = 0;
    qreal height = 0;
};

bool PosShapedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && testAttribute(Qt::WA_WState_Polished))
        m_paletteAfterPolish = true;
    return QLabel::event(event);
}

bool PosShapedLabel::drawsItself() const
{
    const QString shown = text();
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
        m_laid.reset();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect r = contentsRect();
    r.adjust(margin(), margin(), -margin(), -margin());
    const QString shown = text();
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const bool wrap = wordWrap();
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | (wrap ? int(Qt::TextWordWrap) : 0);
    const QFont font = painter.font();
    if (!m_laid || m_laid->flags != flags || m_laid->rect != r || m_laid->text != shown || !(m_laid->font == font)) {
        auto laid = std::make_shared<Laid>();
        laid->text = shown;
        laid->font = font;
        laid->rect = r;
        laid->flags = flags;
        QString paragraph = shown;
        for (QChar &c : paragraph) {
            if (c == u'\r')
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        laid->layout.setText(paragraph);
        laid->layout.setFont(font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(flags & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
        laid->layout.setTextOption(option);
        laid->layout.setCacheEnabled(true);
        const qreal lineWidth = wrap ? std::max<qreal>(0, r.width()) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(font).leading();
        qreal height = -leading;
        laid->layout.beginLayout();
        for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
            line.setLineWidth(lineWidth);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            laid->width = std::max(laid->width, line.naturalTextWidth());
            if (height >= r.height())
                break;
        }
        laid->layout.endLayout();
        laid->height = height;
        m_laid = std::move(laid);
    }

    const QRectF box(r);
    qreal top = 0;
    if (flags & Qt::AlignBottom)
        top = box.height() - m_laid->height;
    else if (flags & Qt::AlignVCenter)
        top = (box.height() - m_laid->height) / 2;
    qreal start = 0;
    if (flags & Qt::AlignRight)
        start = box.width() - m_laid->width;
    else if (flags & Qt::AlignHCenter)
        start = (box.width() - m_laid->width) / 2;
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const bool clip = !box.contains(QRectF(box.x() + start, box.y() + top, m_laid->width, m_laid->height));
    if (clip)
        painter.setClipRect(box, Qt::IntersectClip);
    for (int i = 0; i < m_laid->layout.lineCount(); ++i) {
        const QTextLine line = m_laid->layout.lineAt(i);
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(box.x() + x, box.y() + top));
    }
}
