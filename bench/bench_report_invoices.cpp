// The reports section with a period of 500 invoices against a bare QTableView of the same 500 rows
// of six cells, under the application theme, each until the window has repainted: opening and
// painting, one scroll step (three lines of the wheel), and opening a row whose detail is cached.
// Budgets: the section at most twice the bare figure for opening and scrolling; each scroll step
// and row toggle under one 60 Hz frame (16.7 ms).
#include "bench_support.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_reports_section.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int benchInvoiceRows = 500;

void benchInvoicesFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QList<ReportInvoiceView> benchInvoices()
{
    QList<ReportInvoiceView> rows;
    for (int i = 0; i < benchInvoiceRows; ++i) {
        ReportInvoiceView v;
        v.orderId = 1001 + i;
        v.tableLabel = QStringLiteral("T%1").arg(i % 40);
        v.dateLabel = QStringLiteral("15-06-2025 13:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        v.totalLabel = QStringLiteral("%1,250").arg(10 + i % 90);
        v.settlementLabel = i % 9 == 4 ? QStringLiteral("دين — أحمد علي") : QStringLiteral("نقدي");
        v.isDebt = i % 9 == 4;
        rows << v;
    }
    return rows;
}

PosReportsSectionInputs benchInputs()
{
    PosReportsSectionInputs in;
    in.filter.shiftMode = false;
    in.filter.rangeFrom = QDate(2025, 6, 1);
    in.filter.rangeTo = QDate(2025, 6, 15);
    in.salesLabel = QStringLiteral("4,053,750 IQD");
    in.completedOrders = benchInvoiceRows;
    in.debtsLabel = QStringLiteral("466,500 IQD");
    in.invoices = benchInvoices();
    in.loadInvoiceDetail = [](qint64) -> QCoro::Task<ReportInvoiceDetailView> {
        ReportInvoiceDetailView d;
        for (int i = 0; i < 4; ++i)
            d.lines << ReportInvoiceLineView{QStringLiteral("كباب مشوي"), QStringLiteral("2"), QStringLiteral("6,000"),
                                             QStringLiteral("12,000"), std::nullopt, std::nullopt, false};
        d.totalLabel = QStringLiteral("48,000");
        d.subtotalLabel = QStringLiteral("48,000");
        co_return d;
    };
    return in;
}

std::unique_ptr<QWidget> benchInvoicesWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    new QVBoxLayout(window.get());
    return window;
}

QTableView *benchBareTable(QWidget *window)
{
    auto *model = new QStandardItemModel(benchInvoiceRows, 6, window);
    const QList<ReportInvoiceView> rows = benchInvoices();
    for (int r = 0; r < rows.size(); ++r) {
        const ReportInvoiceView &v = rows.at(r);
        const QStringList cells{QStringLiteral("▾"), QStringLiteral("#%1").arg(v.orderId), v.tableLabel, v.dateLabel,
                                v.settlementLabel, v.totalLabel};
        for (int c = 0; c < 6; ++c)
            model->setItem(r, c, new QStandardItem(cells.at(c)));
    }
    auto *view = new QTableView(window);
    view->setModel(model);
    view->verticalHeader()->setDefaultSectionSize(PosInvoiceRowsView::rowHeight);
    view->horizontalHeader()->setStretchLastSection(true);
    window->layout()->addWidget(view);
    return view;
}

void BM_ReportsSectionOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    window->show();
    const PosReportsSectionInputs inputs = benchInputs();
    for (auto _ : state) {
        auto *section = new PosReportsSection(window.get());
        window->layout()->addWidget(section);
        section->setInputs(inputs);
        benchInvoicesFlush();
        state.PauseTiming();
        delete section;
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

void BM_BareTableViewOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    window->show();
    for (auto _ : state) {
        QTableView *view = benchBareTable(window.get());
        benchInvoicesFlush();
        state.PauseTiming();
        delete view->model();
        delete view;
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

// One wheel step down, back to the top at the end.
void benchInvoicesStep(QScrollBar *bar)
{
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
    benchInvoicesFlush();
}

void BM_ReportsSectionScroll(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    auto *section = new PosReportsSection(window.get());
    window->layout()->addWidget(section);
    section->setInputs(benchInputs());
    window->show();
    benchInvoicesFlush();
    QScrollBar *bar = section->scrollPage()->verticalScrollBar();
    // The page's own step is small; a wheel moves it by the rows' height.
    bar->setSingleStep(PosInvoiceRowsView::rowHeight / 3 + 1);
    bar->setValue(section->invoicesBlock()->y());
    for (auto _ : state)
        benchInvoicesStep(bar);
}

void BM_BareTableViewScroll(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    QTableView *view = benchBareTable(window.get());
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    window->show();
    benchInvoicesFlush();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setSingleStep(PosInvoiceRowsView::rowHeight / 3 + 1);
    for (auto _ : state)
        benchInvoicesStep(bar);
}

// A row whose detail is cached: opened, its first frame painted; closed outside the timing.
void BM_ReportsCachedRowOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    auto *section = new PosReportsSection(window.get());
    window->layout()->addWidget(section);
    section->setInputs(benchInputs());
    window->show();
    benchInvoicesFlush();
    PosReportInvoicesBlock *block = section->invoicesBlock();
    section->scrollPage()->verticalScrollBar()->setValue(block->y());
    const qint64 id = block->invoices().at(2).orderId;
    block->toggle(id);
    while (!block->hasCachedDetail(id))
        QCoreApplication::processEvents();
    block->rowsView()->finishAnimations();
    block->toggle(id);
    block->rowsView()->finishAnimations();
    benchInvoicesFlush();
    for (auto _ : state) {
        block->toggle(id);
        benchInvoicesFlush();
        state.PauseTiming();
        block->rowsView()->finishAnimations();
        block->toggle(id);
        block->rowsView()->finishAnimations();
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReportsSectionOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTableViewOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportsSectionScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTableViewScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportsCachedRowOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Paint as soon as asked, not on the next 5 ms tick, so that every round is painted.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    PosPreferences::setInstance(std::make_shared<PosPreferences>(dir.filePath(QStringLiteral("bench.ini"))));
    PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
    QCoro::waitFor(locale->setLocale(PosLocale::en));
    buildPosTheme(1.0).applyTo(app);
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_ReportsSectionOpen", "BM_BareTableViewOpen"},
                                    {"BM_ReportsSectionScroll", "BM_BareTableViewScroll"}});
}
