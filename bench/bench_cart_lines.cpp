// The cart's line list of 100 lines under the application theme: one line's quantity changed and
// reconciled, until the window has repainted, against a bare QListView (QStandardItemModel) of the
// same lines as text rows of the cards' heights, one row's text set and repainted; and, for
// scale, all 100 cards made again. Budget: the changed card at most 1.5 times the bare list and under a 16.7 ms frame.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "screens/table_order/cart_line_card.h"
#include "screens/table_order/cart_line_list.h"

#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace {

PosOrderLineView benchCartLine(qint64 id, double qty)
{
    PosOrderLineView::Fields f;
    f.id = id;
    f.name = QStringLiteral("كباب لحم %1").arg(id);
    f.qty = qty;
    f.lineTotal = 12000 * qty;
    f.kitchenDispatched = id % 2 == 0;
    f.kitchenPrinted = id % 2 == 0;
    f.notes = id % 3 == 0 ? QStringLiteral("بدون بصل") : QString();
    return PosOrderLineView(f);
}

CartLineCardFacts benchCartFacts()
{
    CartLineCardFacts facts;
    facts.perms = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Owner"));
    facts.currencyUnit = QStringLiteral("د.ع");
    return facts;
}

struct BenchCartRig
{
    BenchCartRig()
        : window(std::make_unique<QWidget>())
    {
        window->resize(380, 760);
        for (int i = 1; i <= 100; ++i)
            lines << benchCartLine(i, 1);
        list = new CartLineList([this] { return lines; }, [](qint64) { return benchCartFacts(); }, CartLineCardActions{},
                                window.get());
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(list);
        list->reconcile();
        window->show();
        benchUiFlush();
    }
    std::unique_ptr<QWidget> window;
    QList<PosOrderLineView> lines;
    CartLineList *list;
};

void BM_CartCardInPlace(benchmark::State &state)
{
    BenchCartRig rig;
    double qty = 1;
    for (auto _ : state) {
        qty = qty == 1 ? 2 : 1;
        rig.lines[0] = benchCartLine(1, qty);
        rig.list->scheduleReconcile();
        benchUiFlush();
        rig.window->repaint();
    }
}

void BM_CartAllCardsRebuilt(benchmark::State &state)
{
    BenchCartRig rig;
    qint64 base = 1000;
    for (auto _ : state) {
        // New ids: every card goes and comes.
        for (int i = 0; i < rig.lines.size(); ++i)
            rig.lines[i] = benchCartLine(base + i, 1);
        base += 1000;
        rig.list->reconcile();
        benchUiFlush();
        rig.window->repaint();
    }
}

// A row's text as a card shows it: the name, the quantity and the total, the note under them.
QString benchCartRowText(const PosOrderLineView &line)
{
    QString text = QStringLiteral("%1\n× %2   %3 د.ع").arg(line.name()).arg(line.qty()).arg(line.lineTotal(), 0, 'f', 0);
    if (!line.notes().isEmpty())
        text += QLatin1Char('\n') + line.notes();
    return text;
}

// The same lines as rows of the cards' heights, so that as many rows are in sight as cards.
void BM_BareListRowText(benchmark::State &state)
{
    QList<int> heights;
    {
        BenchCartRig cards;
        for (CartLineCard *card : cards.list->cards())
            heights << card->height();
    }
    auto window = std::make_unique<QWidget>();
    window->resize(380, 760);
    auto *model = new QStandardItemModel(window.get());
    for (int i = 1; i <= 100; ++i) {
        auto *item = new QStandardItem(benchCartRowText(benchCartLine(i, 1)));
        item->setSizeHint(QSize(-1, heights.value(i - 1, 96)));
        model->appendRow(item);
    }
    auto *view = new QListView(window.get());
    view->setModel(model);
    auto *column = new QVBoxLayout(window.get());
    column->addWidget(view);
    window->show();
    benchUiFlush();
    double qty = 1;
    for (auto _ : state) {
        qty = qty == 1 ? 2 : 1;
        model->item(0)->setText(benchCartRowText(benchCartLine(1, qty)));
        benchUiFlush();
        window->repaint();
    }
}

BENCHMARK(BM_CartCardInPlace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareListRowText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CartAllCardsRebuilt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv, {{"BM_CartCardInPlace", "BM_BareListRowText"}});
}
