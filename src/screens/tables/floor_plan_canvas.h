#pragma once

#include "domain/view_models/pos_floor_table_view.h"
#include "screens/tables/floor_board_scroller.h"
#include "screens/tables/floor_chip_motion.h"
#include "screens/tables/floor_chip_painter.h"
#include "screens/tables/floor_plan_board.h"
#include "screens/tables/floor_plan_drag.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPoint>

#include <optional>

class QTouchEvent;

// The tables of one floor, painted by one widget (no widget per card): in home mode the phone grid
// or the absolute board that keeps the plan's geometry and scales about its corner; taps map back
// through the same transform. The widget stays across redraws: a new table list repaints only the
// cards whose values changed, and each card's frame (shadow, fill, border) is drawn once per
// colour, size, radius and pixel ratio and then reused. Scrolls by dragging (mouse and touch) and
// by the wheel. It only shows: taps and the editor's moves go out as signals.
class FloorPlanCanvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // What the page draws: the floor's tables on the home boards, or on the editor's board with
    // its grid and selection.
    struct State
    {
        QList<PosFloorTableView> tables;
        bool editorBoard = false;
        bool showGrid = false;
        int gridSize = 48;
        bool snapToGrid = false;
        std::optional<int> selected;
    };

    explicit FloorPlanCanvas(QWidget *parent = nullptr);
    ~FloorPlanCanvas() override;

    void showState(const State &state);

    // The floor's tables; cards whose drawn values did not change are not repainted.
    void setTables(const QList<PosFloorTableView> &tables);
    // One table changed: only its card is repainted, and the board is laid out again only when the
    // table moved or was resized. An index outside the list changes nothing.
    void setTable(int index, const PosFloorTableView &table);
    const QList<PosFloorTableView> &tables() const { return m_tables; }

    // Home mode (the view boards) or the editor's board, which the editor fills in.
    void setHomeMode(bool home);
    bool homeMode() const { return m_homeMode; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    void setGrid(bool showGrid, int gridSize, bool snapToGrid);
    void setSelectedIndex(std::optional<int> index);
    std::optional<int> selectedIndex() const { return m_selected; }

    // The table dragged now on the editor board (past the threshold), or -1.
    int draggedIndex() const { return m_drag.moved() ? m_drag.index() : -1; }

    // Room kept free at the physical left edge in every language (the editor's sidebar lies there).
    void setLeftInset(int inset);
    int leftInset() const { return m_leftInset; }

    // The board as laid out for the current size, in viewport terms after scrolling.
    const FloorPlanBoard::Layout &boardLayout() const { return m_layout; }
    // A card's rectangle in viewport coordinates; empty when out of range.
    QRect chipRectInViewport(int index) const;
    // Scrolls so that the card is in view.
    void ensureChipVisible(int index);

    // Work counters, for the tests and the bench: card repaints requested by table changes, full
    // repaints, and cards painted.
    int chipUpdates() const { return m_chipUpdates; }
    int fullUpdates() const { return m_fullUpdates; }
    int paintedChips() const { return m_paintedChips; }
    // Layouts of the whole board (every card placed again).
    int layoutPasses() const { return m_layoutPasses; }
    int cachedFrames() const { return m_painter.cachedFrames(); }
    // Editor chips whose size, colour or border is animating now.
    int animatingChips() const { return m_motion.tweens(); }

signals:
    // A table was tapped (on the home boards, or without a drag on the editor's board).
    void tableTapped(const PosFloorTableView &table, int index);
    // A table was dragged on the editor's board and let go at x, y (snapped).
    void tableMoved(const PosFloorTableView &table, int index, double x, double y);
    // A paint of the viewport ended.
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // What an editor chip looks like now: its values part way through a tween.
    using EditorLook = FloorChipPainter::Look;

    bool editorDragEnabled() const { return !m_homeMode && !m_readOnly; }
    // Pointer events in area coordinates; the mouse is pointer -1.
    bool editorPointerDown(int pointer, const QPointF &areaPos);
    void editorPointerMove(int pointer, const QPointF &areaPos);
    void editorPointerEnd(int pointer);
    void resetEditorDrag();
    bool editorTouch(QTouchEvent *event);
    void relayout();
    QPointF areaOffset() const;
    // Repaints a rectangle of the board, widened by `pad` on every side (a shadow, a border).
    void updateBoardRect(const QRectF &rect, double pad);
    void paintChip(QPainter &painter, int index, const QRectF &rect);
    // The home-mode card at the index, drawn from `before` until now, repainted when it looks
    // different.
    void repaintCard(int index, const PosFloorTableView &before);
    EditorLook editorTarget(int index) const;
    EditorLook editorLook(int index) const;
    void stepFades();

    QList<PosFloorTableView> m_tables;
    FloorPlanBoard::Layout m_layout;
    bool m_homeMode = true;
    bool m_readOnly = true;
    bool m_showGrid = false;
    int m_gridSize = 48;
    bool m_snapToGrid = false;
    std::optional<int> m_selected;

    FloorChipPainter m_painter;
    FloorChipMotion m_motion;

    FloorPlanDrag m_drag;
    FloorBoardScroller m_scroller;
    int m_leftInset = 0;

    int m_chipUpdates = 0;
    int m_fullUpdates = 0;
    int m_paintedChips = 0;
    int m_layoutPasses = 0;
};
