#pragma once

#include <QStyledItemDelegate>

// Paints one tile of a menu grid: the image area (a grey placeholder until an image is given), the
// name on at most two lines and the line under it. Text is painted as plain text.
class MenuTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Look { Category, Item };

    explicit MenuTileDelegate(Look look, QObject *parent = nullptr);

    // Set by the grid from its width on every resize.
    void setTileSize(QSize size) { m_tileSize = size; }
    QSize tileSize() const { return m_tileSize; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintTwoLines(QPainter *painter, const QRect &area, const QString &text, const QFont &font) const;

    Look m_look;
    QSize m_tileSize{120, 120};
};
