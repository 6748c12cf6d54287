#pragma once

#include <QLayout>
#include <QList>

#include <functional>

// Layouts that arrange a paper-layout editor's controls by the available width.

// How many columns fit: start at `maxColumns` and drop one while more than one remains and a
// column would be narrower than `minTile`.
namespace PosLayoutColumns {
int count(double width, int maxColumns, double minTile);
// (width − (columns − 1) × gap) / columns.
double tileWidth(double width, int columns, double gap);
} // namespace PosLayoutColumns

// A layout that keeps its items in a list and owns them; subclasses place them.
class PosItemListLayout : public QLayout
{
public:
    explicit PosItemListLayout(QWidget *parent = nullptr);
    ~PosItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

protected:
    // Every shown item on one line at its size hint, `spacing` apart, with the margins.
    QSize oneLineSize(int spacing) const;

    QList<QLayoutItem *> m_items;
};

// Tiles in as many equal columns as the column rule allows at the layout's width, rows `gap`
// apart; the first tile stands at the leading edge of the layout direction. A row is as high as
// its highest tile.
class PosColumnRuleLayout : public PosItemListLayout
{
public:
    PosColumnRuleLayout(int maxColumns, double minTile, int gap, QWidget *parent = nullptr);

    // Columns and tile width at the last geometry.
    int columns() const { return m_columns; }
    double tileWidth() const { return m_tileWidth; }

    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply);

    int m_maxColumns;
    double m_minTile;
    int m_gap;
    int m_columns = 1;
    double m_tileWidth = 0;
};

// Two widgets side by side once the width reaches `threshold` (the first taking
// leadingParts/totalParts of the width less the gap), else one above the other `gap` apart.
// With `leftToRight` the first stands on the left whatever the text direction; otherwise it
// stands at the leading edge.
class PosTwoPaneLayout : public PosItemListLayout
{
public:
    PosTwoPaneLayout(int threshold, int leadingParts, int totalParts, int gap, bool leftToRight,
                     QWidget *parent = nullptr);

    bool sideBySide() const { return m_sideBySide; }
    // Side by side at this width?
    bool sideBySideAt(int width) const { return width >= m_threshold; }
    // Called when the arrangement changes.
    void setOnArrangement(std::function<void(bool sideBySide)> callback) { m_onArrangement = std::move(callback); }

    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_threshold;
    int m_leadingParts;
    int m_totalParts;
    int m_gap;
    bool m_leftToRight;
    bool m_sideBySide = true;
    std::function<void(bool)> m_onArrangement;
};
