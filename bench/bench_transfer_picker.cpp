// The transfer table picker over a 200-table plan (four floors of 50 and three delivery tables),
// until the window has repainted: opened in its overlay against a bare QWidget with 200
// QPushButtons in a QGridLayout (budget: at most 1.5 times the bare figure), and one search
// keystroke until the grid has repainted (budget: under one 16.7 ms frame).
#include "bench_support.h"
#include "bench_ui_support.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "widgets/pos_overlay.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

std::unique_ptr<QWidget> benchPickerWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    return window;
}

QList<TransferFloorSectionView> benchPickerFloors()
{
    QList<TransferFloorSectionView> floors;
    int n = 0;
    for (int f = 0; f < 4; ++f) {
        QList<PosTablePickerView> tables;
        for (int i = 0; i < 50; ++i) {
            ++n;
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
        PosOverlay::closeAll(window.get());
        benchUiFlush();
        QCoro::waitFor(std::move(*open));
        state.ResumeTiming();
    }
}

void BM_BareGridOfButtons(benchmark::State &state)
{
    auto window = benchPickerWindow();
    window->show();
    benchUiFlush();
    for (auto _ : state) {
        auto *panel = new QWidget(window.get());
        auto *grid = new QGridLayout(panel);
        grid->setSpacing(8);
        for (int i = 0; i < 200; ++i) {
            auto *button = new QPushButton(QString::number(i + 1));
            button->setFixedSize(64, 64);
            grid->addWidget(button, i / 5, i % 5);
        }
        panel->setGeometry(463, 40, 440, 688);
        panel->show();
        benchUiFlush();
        state.PauseTiming();
        delete panel;
        benchUiFlush();
        state.ResumeTiming();
    }
}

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
BENCHMARK(BM_BareGridOfButtons)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PickerSearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv, {{"BM_TransferPickerOpen", "BM_BareGridOfButtons"}});
}
