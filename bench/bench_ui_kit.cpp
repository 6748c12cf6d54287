// The UI kit against bare Qt, under the application theme, each until the window has repainted:
// a key of the on-screen keyboard tapped into a field against a bare QPushButton wired to
// QLineEdit::insert; a shift tap relabelling the letters; a dialog frame of six options opened
// in its overlay and painted against a bare QWidget holding the same children over a dimming
// widget. Budgets: the kit at most 1.5 times the bare figure and well under a 16.7 ms frame.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_keyboard_host.h"
#include "widgets/pos_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"
#include "screens/table_order/table_order_dialog_option.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

std::unique_ptr<QWidget> benchKitWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 960);
    return window;
}

QPushButton *benchKitKey(PosOnScreenKeyboard *panel, const QString &label)
{
    for (QPushButton *key : panel->characterKeys()) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

// A field above a text keyboard panel whose keys go to it, shown and painted.
struct BenchKitKeyboardRig
{
    BenchKitKeyboardRig()
        : window(benchKitWindow())
        , edit(new QLineEdit(window.get()))
        , panel(new PosOnScreenKeyboard(window.get()))
        , host(panel)
    {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(edit);
        column->addWidget(panel);
        host.setTarget(edit);
        window->show();
        edit->setFocus();
        benchUiFlush();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *edit;
    PosOnScreenKeyboard *panel;
    PosKeyboardHost host;
};

void BM_PanelKeyTap(benchmark::State &state)
{
    BenchKitKeyboardRig rig;
    QPushButton *key = benchKitKey(rig.panel, QStringLiteral("x"));
    for (auto _ : state) {
        key->click();
        benchUiFlush();
        if (rig.edit->text().size() > 64)
            rig.edit->clear();
    }
}

void BM_BareButtonInsert(benchmark::State &state)
{
    auto window = benchKitWindow();
    auto *column = new QVBoxLayout(window.get());
    auto *edit = new QLineEdit(window.get());
    auto *button = new QPushButton(QStringLiteral("x"), window.get());
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, edit, [edit] { edit->insert(QStringLiteral("x")); });
    column->addWidget(edit);
    column->addWidget(button);
    column->addStretch(1);
    window->show();
    edit->setFocus();
    benchUiFlush();
    for (auto _ : state) {
        button->click();
        benchUiFlush();
        if (edit->text().size() > 64)
            edit->clear();
    }
}

void BM_ShiftTapRelabel(benchmark::State &state)
{
    BenchKitKeyboardRig rig;
    QPushButton *shift = rig.panel->shiftKey();
    for (auto _ : state) {
        shift->click();
        benchUiFlush();
    }
}

QWidget *benchKitOptions()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int i = 0; i < 6; ++i)
        column->addWidget(new TableOrderDialogOption(QStringLiteral("Table %1").arg(i + 1),
                                                     QStringLiteral("Move the selected lines"), PosIcons::people));
    return body;
}

void BM_DialogFrameOpen(benchmark::State &state)
{
    auto window = benchKitWindow();
    window->show();
    benchUiFlush();
    for (auto _ : state) {
        auto *dialog = new PosDialogFrame(QStringLiteral("Transfer to"), QStringLiteral("From table 12"),
                                          PosIcons::people, benchKitOptions(), nullptr, 560);
        PosOverlay *overlay = dialog->open(window.get());
        benchUiFlush();
        state.PauseTiming();
        overlay->cancel();
        delete overlay;
        benchUiFlush();
        state.ResumeTiming();
    }
}

// The dialog's children (badge, title, close button, subtitle, the options in a scroll area) in a
// plain widget over a plain widget that dims the whole window, as the overlay does: no frame, no
// window watch, no language scope. As in the frame, the options go into the scroll area once it
// sits in the dialog, so that they are polished once.
QWidget *benchKitBareDialog(QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *column = new QVBoxLayout(frame);
    auto *header = new QHBoxLayout;
    auto *badge = new PosIconView(PosIcons::people, 22, Qt::red);
    badge->setBadge(40, QColor(255, 0, 0, 25), 8);
    header->addWidget(badge);
    auto *title = new QLabel(QStringLiteral("Transfer to"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    header->addWidget(new QToolButton);
    column->addLayout(header);
    column->addWidget(new PosElidedLabel(QStringLiteral("From table 12"), 0));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    column->addWidget(scroll, 1);
    scroll->setWidget(benchKitOptions());
    frame->setGeometry(420, 200, 440, 560);
    return frame;
}

void BM_BareWidgetOverScrim(benchmark::State &state)
{
    auto window = benchKitWindow();
    window->show();
    benchUiFlush();
    for (auto _ : state) {
        auto *scrim = new BenchScrim(window.get());
        scrim->setGeometry(window->rect());
        benchKitBareDialog(scrim);
        scrim->show();
        benchUiFlush();
        state.PauseTiming();
        delete scrim;
        benchUiFlush();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PanelKeyTap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareButtonInsert)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShiftTapRelabel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DialogFrameOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareWidgetOverScrim)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_PanelKeyTap", "BM_BareButtonInsert"},
                                    {"BM_DialogFrameOpen", "BM_BareWidgetOverScrim"}});
}
