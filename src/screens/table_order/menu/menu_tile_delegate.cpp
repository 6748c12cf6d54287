/*
 * Draws a tile from back to front: card, image or placeholder, name, then subtitle. The fonts are
 * settled first, because their heights decide how much room the image gets. The texts and the
 * image address come from the model's roles, and the image from the shared cache, so painting is
 * also what starts a fetch.
 */
#include "screens/table_order/menu/menu_tile_delegate.h"

#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_image_cache.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

MenuTileDelegate::MenuTileDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{
}

// The same size for every index, as the grid's uniform item sizes require.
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
    // Whole words only; a word wider than the tile is cut with an ellipsis, not split.
    textOption.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(textOption);
    QStringList lines;
    layout.beginLayout();
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before textStart() and
        // textLength() are read.
        line.setLineWidth(area.width());
        // The last line takes all the remaining text, not just what fits, so that elidedText sees
        // the overflow and adds the ellipsis. simplified() turns line breaks in it into spaces.
        if (n == 1)
            lines.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, area.width()));
        else
            lines.append(metrics.elidedText(text.mid(line.textStart(), line.textLength()).trimmed(), Qt::ElideRight,
                                            area.width()));
    }
    layout.endLayout();
    // The lines are placed by hand from the top; a one-line name leaves the second line's room
    // empty.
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
    // The half-pixel inset keeps the one-pixel outline inside the tile's rectangle.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, PosRadius::card, PosRadius::card);
    painter->fillPath(cardPath, posRoleColor(PosColorRole::surface));
    painter->setPen(QPen(posRoleColor(PosColorRole::line), 1));
    painter->drawPath(cardPath);

    // The name (two lines) and the line under it take at most this share of the tile; the font
    // shrinks on small tiles so that nothing leaves the card.
    const int pad = PosSpace::small;
    const double textShare = m_look == Look::Item ? 0.4 : 0.5;
    QFont nameFont = option.font;
    nameFont.setBold(true);
    QFont subFont = option.font;
    subFont.setBold(m_look == Look::Item);
    for (int step = 0; step < 6; ++step) {
        // Two name lines are counted even for a short name, so font sizes do not depend on the
        // text. On a tile 200 high the block may take 80 for an item and 100 for a category.
        const int block = QFontMetrics(nameFont).height() * 2 + QFontMetrics(subFont).height() + pad;
        if (block <= option.rect.height() * textShare)
            break;
        // The style sheet may size fonts in pixels or in points.
        for (QFont *font : {&nameFont, &subFont}) {
            // pixelSize() is -1 for a font sized in points. A 20-pixel font becomes 17 after one
            // step, unless the floor is higher.
            if (font->pixelSize() > 0)
                font->setPixelSize(qMax(PosTextSize::small, int(font->pixelSize() * 0.88)));
            else if (font->pointSizeF() > 0)
                font->setPointSizeF(qMax(8.5, font->pointSizeF() * 0.88));
        }
    }
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics subMetrics(subFont);
    const int textHeight = nameMetrics.height() * 2 + subMetrics.height() + pad;
    // The text may still be too tall after six steps, so the image gives way. With a pad of 8, an
    // item tile 200 high and text of 70 leave min(120, 126) = 120; text of 90 leaves 106. It never
    // falls below 0.
    const int imageHeight = qMax(0, qMin(m_look == Look::Item ? option.rect.height() * 3 / 5 : option.rect.height(),
                                         option.rect.height() - textHeight - pad / 2));

    // The image area; the placeholder until images are fetched.
    QRectF imageArea(card.left(), card.top(), card.width(), imageHeight);
    if (m_look == Look::Category)
        imageArea.adjust(pad, pad, -pad, 0);
    // This inner save limits the clip to the image area; without its restore the texts below would
    // be clipped too.
    painter->save();
    painter->setClipPath(cardPath);
    QPainterPath imagePath;
    imagePath.addRoundedRect(imageArea, m_look == Look::Category ? PosRadius::control : 0, m_look == Look::Category ? PosRadius::control : 0);
    painter->fillPath(imagePath, posRoleColor(PosColorRole::chipGround));
    const QString address = index.data(MenuGridModel::ImageAddressRole).toString();
    // An area under 4 high does not ask the cache, so it starts no fetch.
    const std::optional<QImage> image = address.isEmpty() || imageArea.height() < 4
                                            ? std::nullopt
                                            : MenuImageCache::instance().image(address);
    if (image) {
        // Intersecting keeps the card's rounded corners in force, since an item's image path has
        // square ones.
        painter->setClipPath(imagePath, Qt::IntersectClip);
        // An item's image fills its area (cropped); a category's is shown whole.
        const QSizeF shown = QSizeF(image->size()).scaled(
            imageArea.size(), m_look == Look::Item ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // For an area of 200 by 120, a 320 by 240 image becomes 200 by 150 for an item, losing 15
        // at top and bottom, and 160 by 120 for a category.
        QRectF target(QPointF(0, 0), shown);
        target.moveCenter(imageArea.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, *image);
    }
    // The placeholder's icon: a category or a menu.
    const double glyphSize = std::min(40.0, imageArea.height() * 0.6);
    if (!image && glyphSize >= 10)
        PosIcons::paint(*painter, imageArea, m_look == Look::Category ? PosIcons::category : PosIcons::restaurantMenu,
                        posRoleColor(PosColorRole::mutedText), glyphSize);
    painter->restore();

    const QRect textArea = option.rect.adjusted(pad, imageHeight + pad / 2, -pad, -pad);
    painter->setPen(posRoleColor(PosColorRole::text));
    painter->setFont(nameFont);
    paintTwoLines(painter, QRect(textArea.left(), textArea.top(), textArea.width(), nameMetrics.height() * 2),
                  index.data(Qt::DisplayRole).toString(), nameFont);

    painter->setPen(m_look == Look::Item ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText));
    painter->setFont(subFont);
    // Placed below two full name lines, so subtitles line up across tiles of one size whatever the
    // name's length.
    const QRect subArea(textArea.left(), textArea.top() + nameMetrics.height() * 2, textArea.width(),
                        subMetrics.height());
    painter->drawText(subArea, Qt::AlignCenter,
                      subMetrics.elidedText(index.data(MenuGridModel::SubtitleRole).toString(), Qt::ElideRight,
                                            subArea.width()));
    painter->restore();
}

#include "moc_menu_tile_delegate.cpp"
