// The transfer table picker over a 200-table plan (four floors of 50 and three delivery tables),
// until the window has repainted: opened in its overlay against bare Qt doing the same visible work
// (a dimming layer, a panel with a title, a subtitle and a search field, and a scroll area holding
// the same five titled sections of 203 buttons, seven to a row, all built at once as the picker
// builds them; budget: at most 1.5 times the bare figure), and one search keystroke until the grid
// has repainted (budget: under one 16.7 ms frame).
#include "bench_support.h"
#include "bench_ui_support.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "widgets/pos_overlay.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The window comes back hidden. Each benchmark shows and flushes it before its loop, so its own
// first paint is not timed.
std::unique_ptr<QWidget> benchPickerWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    return window;
}

// The counter runs on across the floors, so the ids are unique from 1 to 200: the second floor
// starts at 51.
QList<TransferFloorSectionView> benchPickerFloors()
{
    QList<TransferFloorSectionView> floors;
    int n = 0;
    for (int f = 0; f < 4; ++f) {
        QList<PosTablePickerView> tables;
        for (int i = 0; i < 50; ++i) {
            ++n;
            // Every 25th table gets a long label, two on each floor (25 and 50 on the first), so
            // wide text is laid out among the short numbers.
            const QString label = n % 25 == 0 ? QStringLiteral("Garden terrace %1").arg(n) : QString::number(n);
            tables << PosTablePickerView(QString::number(n), label, QStringLiteral("Table ") + label, n % 7 == 0);
        }
        floors << TransferFloorSectionView(QStringLiteral("Floor %1").arg(f + 1), tables);
    }
    return floors;
}

QList<PosTablePickerView> benchPickerDelivery()
{
    return {PosTablePickerView(QStringLiteral("901"), QStringLiteral("D1"), QStringLiteral("D1"), false),
            PosTablePickerView(QStringLiteral("902"), QStringLiteral("D2"), QStringLiteral("D2"), true),
            PosTablePickerView(QStringLiteral("903"), QStringLiteral("D3"), QStringLiteral("D3"), false)};
}

// Each round opens a new picker and is timed up to its repaint. The table lists are built once
// before the loop, and closing runs with the clock paused.
void BM_TransferPickerOpen(benchmark::State &state)
{
    auto window = benchPickerWindow();
    window->show();
    benchUiFlush();
    const auto floors = benchPickerFloors();
    const auto delivery = benchPickerDelivery();
    for (auto _ : state) {
        std::optional<QCoro::Task<std::optional<QString>>> open;
        open.emplace(TransferTablePickerDialog::show(window.get(), delivery, floors, QStringLiteral("Table 3")));
        benchUiFlush();
        state.PauseTiming();
        // Closing has to come before waitFor, which blocks until the picker's task ends: nobody
        // picks a table here to end it. The flush between them repaints the uncovered window
        // outside the timed part.
        PosOverlay::closeAll(window.get());
        benchUiFlush();
        QCoro::waitFor(std::move(*open));
        state.ResumeTiming();
    }
}

void BM_BareScrollOfSections(benchmark::State &state)
{
    auto window = benchPickerWindow();
    window->show();
    benchUiFlush();
    QList<QPair<QString, QStringList>> sections;
    // The labels are gathered before the loop, as the picker's lists are, so neither side is
    // charged for making its data.
    for (const TransferFloorSectionView &floor : benchPickerFloors()) {
        QStringList labels;
        for (const PosTablePickerView &table : floor.tables())
            labels << table.label();
        sections.append({floor.floorName(), labels});
    }
    QStringList delivery;
    for (const PosTablePickerView &table : benchPickerDelivery())
        delivery << table.label();
    sections.append({QStringLiteral("Delivery"), delivery});
    for (auto _ : state) {
        auto *layer = new BenchScrim(window.get());
        layer->setGeometry(window->rect());
        auto *panel = new QFrame(layer);
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new QLabel(QStringLiteral("Transfer to"), panel));
        column->addWidget(new QLabel(QStringLiteral("From Table 3"), panel));
        auto *search = new QLineEdit(panel);
        search->setPlaceholderText(QStringLiteral("Search tables"));
        column->addWidget(search);
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        for (const auto &[name, labels] : std::as_const(sections)) {
            rows->addWidget(new QLabel(name, content));
            auto *grid = new QGridLayout;
            grid->setSpacing(8);
            for (int i = 0; i < labels.size(); ++i) {
                auto *button = new QPushButton(labels.at(i), content);
                button->setFixedSize(64, 64);
                // Button 49, the last of a floor's 50, lands in row 7, column 0, so a floor takes
                // eight rows. A full row is 7 * 64 + 6 * 8 = 496 pixels wide.
                grid->addWidget(button, i / 7, i % 7);
            }
            rows->addLayout(grid);
        }
        rows->addStretch(1);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        // Centred in the 1366 by 768 window: 403 pixels stay free on the left and right, 40 above
        // and below. A change of the window size must be carried over here.
        panel->setGeometry(403, 40, 560, 688);
        // A child added to a window already on screen stays hidden until it is shown; showing the
        // layer shows the panel and its contents too.
        layer->show();
        benchUiFlush();
        state.PauseTiming();
        delete layer;
        benchUiFlush();
        state.ResumeTiming();
    }
}

// One picker stays open for the whole run. Rounds alternate between typing 5 and erasing it, so
// the field never grows and the figure averages both directions.
void BM_PickerSearchKeystroke(benchmark::State &state)
{
    auto window = benchPickerWindow();
    window->show();
    benchUiFlush();
    auto open = TransferTablePickerDialog::show(window.get(), benchPickerDelivery(), benchPickerFloors(),
                                                QStringLiteral("Table 3"));
    benchUiFlush();
    auto *picker = window->findChild<TransferTablePickerDialog *>();
    QLineEdit *search = picker->searchField();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            search->backspace();
        else
            search->insert(QStringLiteral("5"));
        typed = !typed;
        benchUiFlush();
    }
    PosOverlay::closeAll(window.get());
    benchUiFlush();
    QCoro::waitFor(std::move(open));
}

BENCHMARK(BM_TransferPickerOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareScrollOfSections)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PickerSearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    // The pair names the measured benchmark first and its bare counterpart second, as strings, so
    // renaming either function means changing it here too. The keystroke benchmark has no
    // counterpart and is left out.
    return runBenchmarksWithRatios(argc, argv, {{"BM_TransferPickerOpen", "BM_BareScrollOfSections"}});
}
