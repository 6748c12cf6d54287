#include "screens/table_order/menu/menu_tile_delegate.h"

#include "screens/table_order/menu/menu_grid_model.h"
#include "theme/pos_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

MenuTileDelegate::MenuTileDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{
}

QSize MenuTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tileSize;
}

void MenuTileDelegate::paintTwoLines(QPainter *painter, const QRect &area, const QString &text,
                                     const QFont &font) const
{
    // Two wrapped lines at most; the second is cut with an ellipsis when more follows.
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption textOption(Qt::AlignHCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    QStringList lines;
    layout.beginLayout();
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        if (n == 1)
            lines.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, area.width()));
        else
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    int y = area.top();
    for (const QString &lineText : std::as_const(lines)) {
        painter->drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignCenter, lineText);
        y += metrics.height();
    }
}

void MenuTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 12, 12);
    painter->fillPath(cardPath, PosColors::white);
    painter->setPen(QPen(PosColors::cardBorder, 1));
    painter->drawPath(cardPath);

    const QFont nameFont = [&] {
        QFont f = option.font;
        f.setBold(true);
        return f;
    }();
    const QFontMetrics nameMetrics(nameFont);
    const int pad = 8;
    const int textHeight = nameMetrics.height() * 3 + pad;
    const int imageHeight = m_look == Look::Item ? option.rect.height() * 3 / 5
                                                 : qMax(0, option.rect.height() - textHeight - pad);

    // The image area; the placeholder until images are fetched.
    QRectF imageArea(card.left(), card.top(), card.width(), imageHeight);
    if (m_look == Look::Category)
        imageArea.adjust(pad, pad, -pad, 0);
    painter->save();
    painter->setClipPath(cardPath);
    QPainterPath imagePath;
    imagePath.addRoundedRect(imageArea, m_look == Look::Category ? 8 : 0, m_look == Look::Category ? 8 : 0);
    painter->fillPath(imagePath, PosColors::chipGrey);
    painter->restore();

    const QRect textArea = option.rect.adjusted(pad, imageHeight + pad / 2, -pad, -pad);
    painter->setPen(PosColors::darkText);
    painter->setFont(nameFont);
    paintTwoLines(painter, QRect(textArea.left(), textArea.top(), textArea.width(), nameMetrics.height() * 2),
                  index.data(Qt::DisplayRole).toString(), nameFont);

    QFont subFont = option.font;
    if (m_look == Look::Item) {
        subFont.setBold(true);
        painter->setPen(PosColors::brandRed);
    } else {
        painter->setPen(PosColors::greyText);
    }
    painter->setFont(subFont);
    const QFontMetrics subMetrics(subFont);
    const QRect subArea(textArea.left(), textArea.top() + nameMetrics.height() * 2, textArea.width(),
                        subMetrics.height());
    painter->drawText(subArea, Qt::AlignCenter,
                      subMetrics.elidedText(index.data(MenuGridModel::SubtitleRole).toString(), Qt::ElideRight,
                                            subArea.width()));
    painter->restore();
}
