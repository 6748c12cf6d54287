// The floor-plan editor against bare painting, under the application theme, on a 200-table floor
// (1366 x 768): one pointer move of a drag on the editor board until it is repainted, against moving
// one card of a bare painted board until it is repainted; and entering edit mode on the tables
// overview (the working copy, the sidebar, the editor board painted), against painting the bare
// board once, and against the bare board's honest twin of entering: the board repainted as a
// kept plain sidebar (the same kinds of controls as the editor's), the dimming beside it and the
// hint bar above it are shown. Targets: a move at most 2 times the bare one and under 4 ms;
// entering edit mode at most 2 times the twin of entering (the bare paint is printed beside it).
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/pos_repositories.h"
#include "offline_bench_rig.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_plan_editor.h"
#include "screens/tables/tables_overview_screen.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// Times a table drag and an entry into edit mode on the real editor widgets, and the same steps on
// hand-painted boards. main signs in, loads the plan, builds the windows in an EditorBenchRig and
// pumps events until the boards have painted; the benchmarks then reach that rig through
// g_editorBench. A round starts a change and spins editorBenchWait until a painted flag is set.
// The same widgets serve all repetitions, so a benchmark must leave them ready for the next run.
constexpr int editorBenchTables = 200;

// Polls without sleeping, so that the wait adds hardly any time to a round. There is no timeout:
// done must become true through events this loop delivers, and a flag it reads must be cleared
// before the change is started.
void editorBenchWait(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents();
}

// A bare board: a grid of 48 and 200 cards of 96 in rows of twenty, each with its label, painted
// straight inside the exposed rectangle; one card can be moved.
class EditorBenchBareBoard : public QWidget
{
public:
    bool painted = false;
    QPointF firstAt{24, 24};

    // Card 21 is in column 1 of row 1, at (144, 144). The last column starts at x 2304 and the
    // last row at y 1104, so a 1366 x 768 board has just columns 0 to 11 of rows 0 to 6 in sight,
    // 84 cards.
    static QRectF card(int i) { return QRectF(24 + (i % 20) * 120, 24 + (i / 20) * 120, 96, 96); }
    QRectF cardRect(int i) const { return i == 0 ? QRectF(firstAt, QSizeF(96, 96)) : card(i); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRegion(event->region());
        const QRect exposed = event->rect();
        p.fillRect(exposed, QColor(0xF4, 0xF5, 0xF7));
        p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1));
        // Integer division rounds down to a grid line: an exposed left edge of 100 starts at 96,
        // and the clip cuts what lies outside. The lines thus stay in place whichever part is
        // repainted.
        for (int x = exposed.left() / 48 * 48; x <= exposed.right(); x += 48)
            p.drawLine(x, exposed.top(), x, exposed.bottom());
        for (int y = exposed.top() / 48 * 48; y <= exposed.bottom(); y += 48)
            p.drawLine(exposed.left(), y, exposed.right(), y);
        QFont label = font();
        label.setPixelSize(16);
        label.setWeight(QFont::Black);
        p.setFont(label);
        for (int i = 0; i < editorBenchTables; ++i) {
            const QRectF r = cardRect(i);
            // The 4 px margin allows for the outline, which reaches a little outside the card's
            // rectangle; without it a card just beside the exposed part could lose its edge.
            if (!exposed.intersects(r.toAlignedRect().adjusted(-4, -4, 4, 4)))
                continue;
            p.setPen(QPen(QColor(255, 255, 255, 61), 1));
            p.setBrush(QColor(0x04, 0x78, 0x57));
            p.drawRoundedRect(r, 8, 8);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("A%1").arg(i + 1));
        }
        painted = true;
    }
};

// What the editor's sidebar holds, as plain widgets: a title with its subtitle and close button,
// the grid section (two switches, the size and its slider), the actions (four buttons), the name
// field with its apply button, the refresh, and the save button below; in a scroll area.
QWidget *editorBenchBareSidebar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(bar);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(new QLabel(QStringLiteral("Plan options")));
    titles->addWidget(new QLabel(QStringLiteral("Changes are kept once you save")));
    head->addLayout(titles, 1);
    head->addWidget(new QToolButton);
    column->addLayout(head);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->addWidget(new QLabel(QStringLiteral("Grid")));
    list->addWidget(new QCheckBox(QStringLiteral("Show grid")));
    list->addWidget(new QCheckBox(QStringLiteral("Align to grid")));
    list->addWidget(new QLabel(QStringLiteral("Grid size: 48")));
    list->addWidget(new QSlider(Qt::Horizontal));
    list->addWidget(new QLabel(QStringLiteral("Actions")));
    auto *tiles = new QGridLayout;
    tiles->addWidget(new QPushButton(QStringLiteral("Table")), 0, 0);
    tiles->addWidget(new QPushButton(QStringLiteral("Floor")), 0, 1);
    tiles->addWidget(new QPushButton(QStringLiteral("Label")), 1, 0);
    tiles->addWidget(new QPushButton(QStringLiteral("Delete floor")), 1, 1);
    list->addLayout(tiles);
    list->addWidget(new QLabel(QStringLiteral("Current floor")));
    list->addWidget(new QLineEdit(QStringLiteral("Ground floor")));
    list->addWidget(new QPushButton(QStringLiteral("Apply name")));
    list->addWidget(new QLabel(QStringLiteral("Other")));
    list->addWidget(new QPushButton(QStringLiteral("Refresh plan")));
    list->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    column->addWidget(new QPushButton(QStringLiteral("Save plan")));
    bar->hide();
    return bar;
}

// The board beside the sidebar, dimmed: a translucent fill.
class EditorBenchBareDim : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 36)); }
};

// The bare board under a hint bar, with a kept sidebar and dimming over it: entering shows them
// and repaints the board.
struct EditorBenchBareEditor
{
    std::unique_ptr<QWidget> window;
    QLabel *hint = nullptr;
    EditorBenchBareBoard *board = nullptr;
    QWidget *sidebar = nullptr;
    QWidget *dim = nullptr;

    EditorBenchBareEditor()
    {
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        hint = new QLabel(QStringLiteral("Drag tables to arrange them"));
        hint->hide();
        column->addWidget(hint);
        board = new EditorBenchBareBoard;
        column->addWidget(board, 1);
        // The dim and the sidebar are outside the layout and placed by hand: 360 px and 1006 px
        // make up the window's 1366. The hint is in the layout, so showing it takes height from
        // the board.
        dim = new EditorBenchBareDim(window.get());
        dim->setAttribute(Qt::WA_NoSystemBackground);
        dim->setGeometry(360, 0, 1006, 768);
        dim->hide();
        sidebar = editorBenchBareSidebar(window.get());
        sidebar->setGeometry(0, 0, 360, 768);
        window->show();
    }

    void setEditing(bool editing)
    {
        hint->setVisible(editing);
        dim->setVisible(editing);
        sidebar->setVisible(editing);
        if (editing) {
            dim->raise();
            sidebar->raise();
        }
        // Cleared just before the update that leads to it being set again: update() merely queues
        // the paint, so the flag turns true in a later processEvents call. Leaving is waited for
        // in the same way.
        board->painted = false;
        board->update();
    }
};

// The raw pointers are owned by the windows that hold the widgets and dangle once those are reset.
// The windows are declared after the server and the repositories, so they are destroyed before
// them.
struct EditorBenchRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> boardWindow;
    FloorPlanCanvas *board = nullptr;
    std::unique_ptr<QWidget> bareWindow;
    EditorBenchBareBoard *bare = nullptr;
    std::unique_ptr<EditorBenchBareEditor> bareEditor;
    std::unique_ptr<QWidget> screenWindow;
    TablesOverviewScreen *screen = nullptr;
};

// Benchmark functions get nothing but their state, so they find the rig here; main points it at
// its local rig before running them.
EditorBenchRig *g_editorBench = nullptr;

QList<PosFloorTableView> editorBenchTablesList()
{
    QList<PosFloorTableView> tables;
    for (int i = 0; i < editorBenchTables; ++i) {
        PosFloorTableView::Fields f;
        f.id = i + 1;
        f.label = QStringLiteral("A%1").arg(i + 1);
        f.posX = EditorBenchBareBoard::card(i).x();
        f.posY = EditorBenchBareBoard::card(i).y();
        f.width = 96;
        f.height = 96;
        tables.append(PosFloorTableView(f));
    }
    return tables;
}

void editorBenchMouse(QWidget *target, QEvent::Type type, const QPointF &at)
{
    // Follows Qt's convention: a press has the left button as both cause and held, a move has no
    // causing button but the left one held, and a release has it as cause with none held.
    const bool held = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void BM_EditorDragMove(benchmark::State &state)
{
    FloorPlanCanvas *board = g_editorBench->board;
    QWidget *vp = board->viewport();
    // Read anew at each run, since the drop at the end of the run before can have moved table 0.
    const QPointF centre = QRectF(board->chipRectInViewport(0)).center();
    editorBenchMouse(vp, QEvent::MouseButtonPress, centre);
    // This 10 px move is meant to start the drag outside the timing. The check after it keeps the
    // rounds from timing plain moves with no table in hand.
    editorBenchMouse(vp, QEvent::MouseMove, centre + QPointF(10, 0));
    if (board->draggedIndex() != 0)
        state.SkipWithError("the drag did not start");
    QPointF at = centre + QPointF(10, 0);
    bool forward = true;
    for (auto _ : state) {
        // Flipped before use, so the first step is (-8, -4) and the second (8, 4): the pointer
        // swings between two points and never drifts, however many rounds run.
        forward = !forward;
        at += QPointF(forward ? 8 : -8, 4 * (forward ? 1 : -1));
        bool painted = false;
        // Connected before the move so that its paint is not missed, and cut at the end of the
        // round because the lambda writes to a variable of that round.
        const auto connection = QObject::connect(board, &FloorPlanCanvas::painted, [&painted] { painted = true; });
        editorBenchMouse(vp, QEvent::MouseMove, at);
        editorBenchWait([&painted] { return painted; });
        QObject::disconnect(connection);
    }
    editorBenchMouse(vp, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
}

void BM_BareCardMove(benchmark::State &state)
{
    EditorBenchBareBoard *bare = g_editorBench->bare;
    bool forward = true;
    for (auto _ : state) {
        forward = !forward;
        const QRectF before = bare->cardRect(0);
        bare->firstAt += QPointF(forward ? 8 : -8, 4 * (forward ? 1 : -1));
        bare->painted = false;
        // Covers the card's old and new places, or the old one would stay on the board as a ghost.
        // From (24, 24) to (16, 20) the union is 104 x 100, and 6 px on each side make it 116 x
        // 112, enough for the 4 px margin in paintEvent.
        bare->update(before.united(bare->cardRect(0)).toAlignedRect().adjusted(-6, -6, 6, 6));
        editorBenchWait([bare] { return bare->painted; });
    }
}

void BM_EnterEditMode200(benchmark::State &state)
{
    TablesOverviewScreen *screen = g_editorBench->screen;
    FloorPlanCanvas *canvas = screen->canvas();
    for (auto _ : state) {
        // A paint still in home mode does not count; the wait ends with the first one made in edit
        // mode.
        bool painted = false;
        const auto connection =
            QObject::connect(canvas, &FloorPlanCanvas::painted, [&painted, canvas] { painted = painted || !canvas->homeMode(); });
        screen->editor()->toggleEditor();
        editorBenchWait([&painted] { return painted; });
        QObject::disconnect(connection);
        if (canvas->tables().size() != editorBenchTables)
            state.SkipWithError("the plan did not load");
        state.PauseTiming();
        screen->editor()->toggleEditor();
        // Leaving is untimed but must be complete, with home mode back and the left inset at 0, or
        // the next toggle would start from a half-closed editor.
        editorBenchWait([canvas] { return canvas->homeMode() && canvas->leftInset() == 0; });
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_BareBoardPaint(benchmark::State &state)
{
    EditorBenchBareBoard *bare = g_editorBench->bare;
    for (auto _ : state) {
        bare->painted = false;
        bare->update();
        editorBenchWait([bare] { return bare->painted; });
    }
}

void BM_BareEnterEditor(benchmark::State &state)
{
    EditorBenchBareEditor *editor = g_editorBench->bareEditor.get();
    for (auto _ : state) {
        editor->setEditing(true);
        editorBenchWait([editor] { return editor->board->painted; });
        state.PauseTiming();
        editor->setEditing(false);
        // Waiting here too keeps the repaint of leaving out of the next timed entry.
        editorBenchWait([editor] { return editor->board->painted; });
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Fixed counts give both sides of a pair the same number of rounds; being even, they also bring
// the swinging moves back to where they began.
BENCHMARK(BM_EditorDragMove)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCardMove)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EnterEditMode200)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBoardPaint)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareEnterEditor)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

std::unique_ptr<QWidget> editorBenchWindow(QWidget *content)
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    window->show();
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so these variables must be
    // set before it. A platform already given in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own delay before delivering an update request would otherwise be added to the awaited
    // paints on both sides and pull the ratios towards 1.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);
    // Declared after app, so that on every return the rig goes first: widgets must not outlive the
    // QApplication.
    EditorBenchRig rig;
    g_editorBench = &rig;
    rig.restaurant.seedLargeFloorPlan(editorBenchTables, 1);
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan(true));

    rig.board = new FloorPlanCanvas;
    // The drag benchmark needs the board editable and out of home mode, and the grid size of 48
    // matches the lines of the bare board.
    rig.board->setHomeMode(false);
    rig.board->setReadOnly(false);
    rig.board->setGrid(true, 48, true);
    rig.board->setTables(editorBenchTablesList());
    rig.boardWindow = editorBenchWindow(rig.board);
    rig.bare = new EditorBenchBareBoard;
    rig.bareWindow = editorBenchWindow(rig.bare);
    rig.bareEditor = std::make_unique<EditorBenchBareEditor>();

    TablesOverviewScreen::Inputs in;
    in.repositories = rig.bundle;
    in.restaurantName = QStringLiteral("Bench");
    in.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
    rig.screen = new TablesOverviewScreen(in);
    rig.screenWindow = editorBenchWindow(rig.screen);
    // Every board painted once (frames cached, fonts loaded) before anything is measured.
    bool boardPainted = false;
    QObject::connect(rig.board, &FloorPlanCanvas::painted, [&boardPainted] { boardPainted = true; });
    while (rig.screen->controller()->loading() || rig.screen->canvas()->tables().isEmpty() || !rig.bare->painted
           || !boardPainted || !rig.bareEditor->board->painted)
        QCoreApplication::processEvents();

    const int result = runBenchmarksWithRatios(
        argc, argv, {{"BM_EditorDragMove", "BM_BareCardMove"}, {"BM_EnterEditMode200", "BM_BareBoardPaint"},
                         {"BM_EnterEditMode200", "BM_BareEnterEditor"}});
    // The windows go first, while the repositories, the server and the application still exist;
    // the processEvents after them handles events that are still queued.
    rig.screenWindow.reset();
    rig.boardWindow.reset();
    rig.bareWindow.reset();
    rig.bareEditor.reset();
    QCoreApplication::processEvents();
    return result;
}
