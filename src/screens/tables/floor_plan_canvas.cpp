/*
 * Shows a floor plan in a scrolling viewport, as cards to tap or as an editor board whose tables
 * can be dragged. relayout() rebuilds m_layout from the tables, the mode, the viewport size and
 * the drag; painting, hit testing and partial repaints index into it, so it must hold one chip per
 * table. A press on a table in the editor goes to m_drag, other presses to m_scroller. A finished
 * drag is emitted as tableMoved, and the table stays at its new place once the owner passes in
 * changed tables. m_motion animates changes of look and asks for repaints through stepFades().
 */
#include "screens/tables/floor_plan_canvas.h"

#include "screens/tables/floor_board_grid.h"
#include "screens/tables/floor_plan_edit_rules.h"
#include "theme/pos_color_role.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

FloorPlanCanvas::FloorPlanCanvas(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_scroller(this)
{
    setFrameShape(QFrame::NoFrame);
    // Scrolled by dragging and by the wheel; no bars to aim at on a touch screen.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is filled with the palette's Window colour before each paint, which is why
    // paintEvent draws no background and a mode change swaps the palette.
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, posRoleColor(PosColorRole::surface));
    viewport()->setPalette(palette);
    connect(&m_motion, &FloorChipMotion::frame, this, &FloorPlanCanvas::stepFades);
    // The editor follows every finger by id; elsewhere the touch is left to become mouse events.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // The hidden bars still report value changes. A scroll moves all the cards at once, so the
    // whole viewport is repainted.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

FloorPlanCanvas::~FloorPlanCanvas() = default;

void FloorPlanCanvas::showState(const State &state)
{
    // The mode comes first because the setters after it branch on it, and setTables would
    // otherwise lay the new list out on the wrong kind of board. The selection is set before the
    // tables, so its tweens start from the looks now on screen.
    setHomeMode(!state.editorBoard);
    setReadOnly(!state.editorBoard);
    setGrid(state.showGrid, state.gridSize, state.snapToGrid);
    setSelectedIndex(state.selected);
    setTables(state.tables);
}

void FloorPlanCanvas::setTables(const QList<PosFloorTableView> &tables)
{
    // The editor's chips drawn now, for the tweens of those that change.
    QList<EditorLook> drawn;
    // Taken before the list is swapped, because editorLook() reads m_tables and m_layout, and both
    // are replaced below.
    if (!m_homeMode)
        for (qsizetype i = 0; i < m_tables.size(); ++i)
            drawn.append(editorLook(int(i)));
    const QList<PosFloorTableView> before = std::exchange(m_tables, tables);
    const int held = m_drag.index();
    // A drag survives a new list only if the same index still has the same key. Even then its held
    // position is dropped, so the table shows where the new list puts it until the pointer moves
    // again.
    if (held >= 0 && (held >= m_tables.size() || FloorPlanDrag::keyOf(held, m_tables[held]) != m_drag.key()))
        resetEditorDrag();
    else
        m_drag.dropHeldPosition();
    const FloorPlanBoard::Layout old = m_layout;
    relayout();
    if (!m_homeMode) {
        m_motion.dropTweensFrom(int(m_tables.size()));
        for (qsizetype i = 0; i < std::min(before.size(), m_tables.size()); ++i) {
            // When another table has moved into this index, no tween is started, as it would blend
            // two unrelated tables. A change of position alone starts none either.
            if (before[i].id() != m_tables[i].id())
                continue;
            const EditorLook target = editorTarget(int(i));
            if (target.size != drawn[i].size || target.color != drawn[i].color)
                m_motion.startTween(int(i), drawn[i]);
        }
    }
    // Equal chip lists also mean equal table counts, which makes before[i] valid in the loop at
    // the end. The editor's board does not qualify and is repainted whole.
    const bool sameGeometry = m_homeMode && old.chips == m_layout.chips && old.scale == m_layout.scale
                              && old.origin == m_layout.origin && old.area == m_layout.area;
    if (!sameGeometry) {
        m_motion.clearFades();
        ++m_fullUpdates;
        viewport()->update();
        return;
    }
    for (qsizetype i = 0; i < m_tables.size(); ++i)
        repaintCard(int(i), before[i]);
}

void FloorPlanCanvas::repaintCard(int index, const PosFloorTableView &before)
{
    const QSizeF size = m_layout.chips[index].size();
    const FloorPlanBoard::Card was = FloorPlanBoard::cardFor(before, size);
    const FloorPlanBoard::Card now = FloorPlanBoard::cardFor(m_tables[index], size);
    if (was == now)
        return;
    // The fade needs the same table at this index; a different table takes its colour at once.
    if (was.color != now.color && before.id() == m_tables[index].id())
        m_motion.startFade(index, was.color, now.color);
    // The larger elevation of the two, so that the wider shadow is cleared when a busy card (3)
    // becomes free (2).
    const double pad = FloorChipPainter::shadowPad(std::max(was.elevation, now.elevation)) * m_layout.scale;
    ++m_chipUpdates;
    updateBoardRect(m_layout.toArea(m_layout.chips[index]), pad);
}

void FloorPlanCanvas::setTable(int index, const PosFloorTableView &table)
{
    if (index < 0 || index >= m_tables.size())
        return;
    const PosFloorTableView before = m_tables[index];
    if (before == table)
        return;
    // With position and size unchanged the chip rectangles stay valid, so the paths below replace
    // the table without a relayout.
    const bool samePlace = before.posX() == table.posX() && before.posY() == table.posY()
                           && before.width() == table.width() && before.height() == table.height();
    if (!samePlace || FloorPlanDrag::keyOf(index, before) != FloorPlanDrag::keyOf(index, table)) {
        // The board's geometry or a drag's key moves: the whole list, as a new one.
        QList<PosFloorTableView> tables = m_tables;
        tables[index] = table;
        setTables(tables);
        return;
    }
    if (m_homeMode) {
        m_tables[index] = table;
        repaintCard(index, before);
        return;
    }
    // Read before the table is replaced, since the look's colour comes from m_tables. Afterwards
    // the old and new looks would be the same and no tween would start.
    const EditorLook drawn = editorLook(index);
    m_tables[index] = table;
    const EditorLook target = editorTarget(index);
    if (target.size != drawn.size || target.color != drawn.color)
        m_motion.startTween(index, drawn);
    const QRectF chip = m_layout.toArea(m_layout.chips[index]);
    const double pad = FloorChipPainter::shadowPad(3) + 3;
    ++m_chipUpdates;
    updateBoardRect(chip, pad);
}

void FloorPlanCanvas::setHomeMode(bool home)
{
    if (m_homeMode == home)
        return;
    // Set before the drag is reset: resetEditorDrag() may lay the board out, which must happen in
    // the new mode, and it gives back the open-hand cursor only in the editor.
    m_homeMode = home;
    resetEditorDrag();
    m_motion.clearTweens();
    // The editor's board lies on the page grey, the view boards on white.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, home ? posRoleColor(PosColorRole::surface) : posRoleColor(PosColorRole::pageGround));
    viewport()->setPalette(palette);
    // The grab cursor follows the pointer over the editor's tables.
    viewport()->setMouseTracking(!home);
    if (home)
        viewport()->unsetCursor();
    relayout();
    viewport()->update();
}

void FloorPlanCanvas::setLeftInset(int inset)
{
    inset = std::max(0, inset);
    if (inset == m_leftInset)
        return;
    // Changing the margins resizes the viewport, and the resizeEvent that follows does the
    // relayout.
    m_leftInset = inset;
    // Viewport margins are physical: the inset stays on the left in every language.
    setViewportMargins(m_leftInset, 0, 0, 0);
}

void FloorPlanCanvas::setGrid(bool showGrid, int gridSize, bool snapToGrid)
{
    m_showGrid = showGrid;
    // Painting and snapping both use this stored value, so a dropped table lands on the same grid
    // that is drawn.
    m_gridSize = FloorPlanEditRules::boardGrid(gridSize);
    m_snapToGrid = snapToGrid;
    if (!m_homeMode)
        viewport()->update();
}

void FloorPlanCanvas::setSelectedIndex(std::optional<int> index)
{
    if (m_selected == index)
        return;
    // The tweens must start before m_selected changes, because editorLook() derives the border
    // from it. Going from table 5 to table 2, table 5 starts at border 1 and heads for 0, and
    // table 2 the reverse. Indexes outside the list are skipped.
    if (!m_homeMode) {
        // The border follows the selection over the tween's time.
        for (const std::optional<int> &changed : {m_selected, index})
            if (changed && *changed >= 0 && *changed < m_tables.size())
                m_motion.startTween(*changed, editorLook(*changed));
    }
    m_selected = index;
    if (!m_homeMode)
        viewport()->update();
}

QRect FloorPlanCanvas::chipRectInViewport(int index) const
{
    if (index < 0 || index >= m_layout.chips.size())
        return QRect();
    // Area coordinates less the scroll offset give viewport coordinates. toAlignedRect rounds
    // outwards, so the whole card is covered.
    return m_layout.toArea(m_layout.chips[index]).translated(-areaOffset()).toAlignedRect();
}

void FloorPlanCanvas::ensureChipVisible(int index)
{
    if (index < 0 || index >= m_layout.chips.size())
        return;
    m_scroller.ensureVisible(m_layout.toArea(m_layout.chips[index]));
}

// Add this to a viewport point to get an area point, which is what hitTest and the drag expect;
// subtract it to go back.
QPointF FloorPlanCanvas::areaOffset() const
{
    return m_scroller.offset();
}

// The rectangle is in area coordinates, so callers map chips with toArea first. The pad is in
// viewport pixels, so on a scaled board it has to be multiplied by the scale beforehand.
void FloorPlanCanvas::updateBoardRect(const QRectF &rect, double pad)
{
    viewport()->update(rect.translated(-areaOffset()).adjusted(-pad, -pad, pad, pad).toAlignedRect());
}

// Has to run after any change to the number or place of the tables, the mode, the viewport's size
// or the held position. The drag's index and held coordinates go into the editor's layout, so
// moving a table is simply another layout pass.
void FloorPlanCanvas::relayout()
{
    ++m_layoutPasses;
    const QSizeF box(viewport()->size());
    m_layout = m_homeMode ? FloorPlanBoard::layoutFor(m_tables, box)
                          : FloorPlanBoard::editorLayout(m_tables, box, m_drag.index(), m_drag.heldX(), m_drag.heldY());
    m_scroller.setBoardSize(m_layout.area);
}

void FloorPlanCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // Fades are dropped because the whole viewport is repainted in the final colours anyway.
    m_motion.clearFades();
    ++m_fullUpdates;
    viewport()->update();
}

void FloorPlanCanvas::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The board keeps the plan's geometry in every language.
        relayout();
        viewport()->update();
    }
}

void FloorPlanCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(event->region());
    const QPointF offset = areaOffset();
    painter.translate(-offset);
    // The dirty rectangle is moved into area coordinates to match the translated painter, so chips
    // can be tested against it directly.
    const QRectF dirty = QRectF(event->rect()).translated(offset);
    if (!m_homeMode && FloorBoardGrid::shows(m_showGrid, m_gridSize))
        FloorBoardGrid::paint(painter, dirty, m_layout.area, m_gridSize);
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        const QRectF r = m_layout.toArea(m_layout.chips[i]);
        // 3 is the highest elevation cardFor gives, so a card whose shadow alone reaches into the
        // dirty area is still painted. The loop keeps list order, which hitTest relies on to find
        // the topmost card.
        const double pad = FloorChipPainter::shadowPad(3) * m_layout.scale;
        if (!dirty.intersects(r.adjusted(-pad, -pad, pad, pad)))
            continue;
        paintChip(painter, int(i), r);
    }
    emit painted();
}

void FloorPlanCanvas::paintChip(QPainter &painter, int index, const QRectF &rect)
{
    ++m_paintedChips;
    const PosFloorTableView &table = m_tables[index];
    const double s = m_layout.scale;
    const QSizeF size = m_layout.chips[index].size();
    painter.save();
    // After this the chip is painted from 0, 0 in unscaled board units. The save and restore
    // around it return the painter to area coordinates for the next chip.
    painter.translate(rect.topLeft());
    painter.scale(s, s);
    if (!m_homeMode) {
        m_painter.paintEditorChip(painter, table, size, editorLook(index), m_motion.tweening(index), s);
    } else {
        // A colour change animates: this card is painted without the cache meanwhile.
        m_painter.paintCard(painter, table, size, m_motion.fadeColor(index), s);
    }
    painter.restore();
}

// The look a chip has at rest: its laid-out size, its colour, and a border of 1 when selected or 0
// when not. editorLook() lays a running tween over it, so a new tween can start from what is on
// screen.
FloorPlanCanvas::EditorLook FloorPlanCanvas::editorTarget(int index) const
{
    return {m_layout.chips[index].size(), FloorChipPainter::editorColor(m_tables[index]), m_selected == index ? 1.0 : 0.0};
}

FloorPlanCanvas::EditorLook FloorPlanCanvas::editorLook(int index) const
{
    return m_motion.look(index, editorTarget(index));
}

void FloorPlanCanvas::stepFades()
{
    m_motion.step(int(m_layout.chips.size()), [this](int index, std::optional<QSizeF> fromSize) {
        const QRectF chip = m_layout.toArea(m_layout.chips[index]);
        if (fromSize) {
            // A tween: the larger of the two sizes.
            const double pad = FloorChipPainter::shadowPad(3) + 3;
            // Both sizes share the top-left corner. Going from 120 × 80 to 80 × 120 repaints 120 ×
            // 120, which covers both shapes and clears what the old one leaves behind.
            updateBoardRect(chip.united(QRectF(chip.topLeft(), *fromSize)), pad);
        } else {
            const double pad = FloorChipPainter::shadowPad(3) * m_layout.scale;
            updateBoardRect(chip, pad);
        }
    });
}

void FloorPlanCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A press on a table of the editor moves only that table; elsewhere the board scrolls.
    if (editorDragEnabled() && editorPointerDown(-1, event->position() + areaOffset()))
        return;
    m_scroller.press(event->position().toPoint());
}

void FloorPlanCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A table held by the mouse comes first, then hovering with nothing pressed, which only sets
    // the cursor, and last the scrolling.
    if (m_drag.mousePressed()) {
        editorPointerMove(-1, event->position() + areaOffset());
        event->accept();
        return;
    }
    if (!m_scroller.pressed()) {
        if (editorDragEnabled()) {
            if (m_layout.hitTest(event->position() + areaOffset()) >= 0)
                viewport()->setCursor(Qt::OpenHandCursor);
            else
                viewport()->unsetCursor();
        }
        return;
    }
    m_scroller.move(event->position().toPoint());
    event->accept();
}

void FloorPlanCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_drag.mousePressed()) {
        event->accept();
        editorPointerEnd(-1);
        return;
    }
    if (!m_scroller.pressed() || event->button() != Qt::LeftButton)
        return;
    // release() ends the press and tells whether it had become a scroll, in which case no tap is
    // reported. The tap goes to the table under the release point.
    const bool dragged = m_scroller.release();
    event->accept();
    if (dragged)
        return;
    const int index = m_layout.hitTest(event->position() + areaOffset());
    if (index < 0 || index >= m_tables.size())
        return;
    // A receiver may replace the tables; it gets its own copy.
    const PosFloorTableView table = m_tables[index];
    emit tableTapped(table, index);
}

// ---- the editor's drag ----

bool FloorPlanCanvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return editorTouch(static_cast<QTouchEvent *>(event));
    default:
        // The base class passes the viewport's paint, resize and mouse events on to the handlers
        // of this class, so anything not handled above has to reach it.
        return QAbstractScrollArea::viewportEvent(event);
    }
}

bool FloorPlanCanvas::editorTouch(QTouchEvent *event)
{
    if (!editorDragEnabled()) {
        // Ignored, so that the first finger arrives as mouse events.
        event->ignore();
        return false;
    }
    event->accept();
    // A cancelled touch commits nothing: the table returns to its stored position and no signal is
    // emitted.
    if (event->type() == QEvent::TouchCancel) {
        resetEditorDrag();
        m_scroller.dropFinger();
        return true;
    }
    const QPointF offset = areaOffset();
    for (const QEventPoint &point : event->points()) {
        const int id = point.id();
        const QPointF areaPos = point.position() + offset;
        switch (point.state()) {
        case QEventPoint::Pressed:
            // editorPointerDown comes first because it also takes hold of the table. A finger on
            // empty board scrolls only while no other finger scrolls and no table is held;
            // otherwise it is left unused.
            if (!editorPointerDown(id, areaPos) && !m_scroller.hasFinger() && m_drag.index() < 0)
                m_scroller.takeFinger(id, point.position());
            break;
        case QEventPoint::Updated:
            if (m_scroller.follows(id))
                m_scroller.moveFinger(point.position());
            else
                editorPointerMove(id, areaPos);
            break;
        case QEventPoint::Released:
            if (m_scroller.follows(id))
                m_scroller.dropFinger();
            else
                editorPointerEnd(id);
            break;
        default:
            break;
        }
    }
    return true;
}

void FloorPlanCanvas::resetEditorDrag()
{
    // Read before m_drag is replaced. If a position was held, the relayout below puts the chip
    // back at its table's own coordinates; a press that had not moved anything needs no new
    // layout.
    const bool wasHeld = m_drag.holdsPosition();
    m_drag = FloorPlanDrag();
    if (!m_homeMode && viewport()->cursor().shape() == Qt::ClosedHandCursor)
        viewport()->setCursor(Qt::OpenHandCursor);
    if (wasHeld) {
        relayout();
        viewport()->update();
    }
}

bool FloorPlanCanvas::editorPointerDown(int pointer, const QPointF &areaPos)
{
    const int index = m_layout.hitTest(areaPos);
    if (index < 0 || index >= m_tables.size())
        return false;
    // A new pointer on a table takes over: nothing is committed for the one before.
    resetEditorDrag();
    // The chip's corner is read after the reset, which may have laid the board out again and moved
    // a table held by the earlier pointer.
    m_drag.press(pointer, index, m_tables[index], areaPos, m_layout.chips[index].topLeft());
    return true;
}

void FloorPlanCanvas::editorPointerMove(int pointer, const QPointF &areaPos)
{
    const int index = m_drag.index();
    if (!m_drag.follows(pointer) || index < 0 || index >= m_tables.size())
        return;
    const QRectF before = m_layout.chips[index];
    switch (m_drag.move(pointer, areaPos, before.topLeft(), m_tables[index])) {
    case FloorPlanDrag::Move::none:
        return;
    case FloorPlanDrag::Move::started:
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    case FloorPlanDrag::Move::shifted:
        break;
    }
    // The drag now holds the new position, and the chip moves only through this relayout. The
    // rectangles from before and after are united so that the old place is cleared too.
    relayout();
    const QRectF after = m_layout.chips[index];
    const double pad = FloorChipPainter::shadowPad(3) + 4;
    updateBoardRect(before.united(after), pad);
}

void FloorPlanCanvas::editorPointerEnd(int pointer)
{
    const int index = m_drag.index();
    if (!m_drag.follows(pointer) || index < 0 || index >= m_tables.size()) {
        // The followed pointer was lifted but its table is no longer in the list, so the drag ends
        // without a signal. Other pointers leave it running.
        if (m_drag.follows(pointer))
            resetEditorDrag();
        return;
    }
    // Receivers may replace the tables; they get their own copy.
    const PosFloorTableView table = m_tables[index];
    if (m_drag.dragging()) {
        // Must be read before the reset, which moves the chip back to its stored place. The drawn
        // position is already held to 0 … 5000 by editorLayout, and rounding turns 119.6 into 120
        // before any snapping.
        const QRectF drawn = m_layout.chips[index];
        const int x = FloorPlanDrag::snapTo(int(std::lround(drawn.x())), m_snapToGrid, m_gridSize);
        const int y = FloorPlanDrag::snapTo(int(std::lround(drawn.y())), m_snapToGrid, m_gridSize);
        resetEditorDrag();
        emit tableMoved(table, index, x, y);
    } else {
        // Reset before the signal, so a receiver that calls setTables finds no drag in progress. A
        // press that did not become a drag counts as a tap.
        resetEditorDrag();
        emit tableTapped(table, index);
    }
}

#include "moc_floor_plan_canvas.cpp"
