// The online-order list against bare Qt, under the application theme, each until the window has
// repainted: 40 orders opened in the list against bare Qt showing the same: a hint line over 40
// cards of plain labels, icons and buttons (number, status, amount, three chips, phone, address,
// reject and accept, the details toggle), three to a row in a scroll area (budget: at most 1.5
// times the bare figure); a
// poll that changes one of 40 orders against the same card changed on its own (budget: under 4 ms,
// a quarter frame).
#include "bench_support.h"
#include "bench_ui_support.h"
#include "domain/entities/pos_order_summary_entity.h"
#include "screens/app_orders/app_orders_list.h"
#include "widgets/app_order_card.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {

// Times an orders list against plainer widgets in two pairs of benchmarks. Every order comes from
// benchAppOrder, and the bare cards repeat its texts and totals, so both sides of a pair show the
// same data. The two opening benchmarks build and destroy a whole window in each round, while the
// two update benchmarks keep one window and alternate a single total. main creates the application
// object first, then names the pairs to compare.
constexpr int kBenchOrders = 40;

// Goes through a Json object and posOrderSummaryFromMap, so a call made inside a timed loop adds
// that work to the figure. Odd ids are deliveries and even ids dine-in, a rule benchBareOrderCard
// repeats for its first chip.
PosOrderSummaryEntity benchAppOrder(int id, double total)
{
    Json lines = Json::array();
    for (int i = 0; i < 3; ++i)
        lines.push_back(Json{{"qty", 1 + i}, {"name", "Item " + std::to_string(i + 1)}, {"line_total", 1500 * (i + 1)}});
    return posOrderSummaryFromMap(Json{{"id", id},
                                       {"status", "pending"},
                                       {"total", total},
                                       {"currency", "IQD"},
                                       {"service_type", id % 2 ? "delivery" : "dine_in"},
                                       {"phone", "0770 123 4567"},
                                       {"address", "Karrada, street 62"},
                                       {"created_at", "2026-03-10T09:00:00Z"},
                                       {"items", lines}});
}

// Ids run from 1 to 40, so the default of -1 changes no order. With changed = 2 and changedTotal =
// 501, order 2 gets 501 instead of 2000 and the other 39 keep 1000 times their id.
QList<PosOrderSummaryEntity> benchAppOrders(int changed = -1, double changedTotal = 0)
{
    QList<PosOrderSummaryEntity> orders;
    for (int i = 1; i <= kBenchOrders; ++i)
        orders << benchAppOrder(i, i == changed ? changedTotal : 1000.0 * i);
    return orders;
}

// Comes back hidden, so that the caller can fill it before the first show; the unique_ptr later
// takes the child widgets with it.
std::unique_ptr<QWidget> benchAppOrdersWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    return window;
}

void BM_ListOpen40(benchmark::State &state)
{
    const QList<PosOrderSummaryEntity> orders = benchAppOrders();
    for (auto _ : state) {
        // The window dies at the end of the round's body, so its destruction is timed as well,
        // here and in the bare counterpart.
        auto window = benchAppOrdersWindow();
        auto *column = new QVBoxLayout(window.get());
        auto *list = new AppOrdersList(AppOrdersList::Actions{}, window.get());
        column->addWidget(list);
        list->setOrders(orders, 0, QStringLiteral("pending"));
        window->show();
        benchUiFlush();
        // repaint() paints at once instead of queuing, so the round cannot end before a full
        // paint.
        window->repaint();
    }
}

// A 16 px icon before a text, as the card's chips, phone and address show one. The icon is drawn
// once beforehand, as the list's icon font is loaded once.
QHBoxLayout *benchBareIconRow(const QString &text, const QPixmap &glyph, QWidget *parent)
{
    // The labels belong to parent, but the row itself has no owner until the caller adds it to
    // another layout.
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(parent);
    icon->setPixmap(glyph);
    row->addWidget(icon);
    row->addWidget(new QLabel(text, parent));
    return row;
}

// What one pending order's card shows, in plain widgets.
QFrame *benchBareOrderCard(int id, double total, const QPixmap &glyph, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("#%1").arg(id), card));
    head->addWidget(new QLabel(QStringLiteral("Pending"), card));
    head->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("%1 IQD").arg(total, 0, 'f', 0), card));
    column->addLayout(head);
    auto *chips = new QHBoxLayout;
    for (const QString &chip : {id % 2 ? QStringLiteral("Delivery") : QStringLiteral("Dine in"), QStringLiteral("3 items"),
                                QStringLiteral("5 min ago")})
        chips->addLayout(benchBareIconRow(chip, glyph, card));
    chips->addStretch(1);
    column->addLayout(chips);
    column->addLayout(benchBareIconRow(QStringLiteral("0770 123 4567"), glyph, card));
    column->addLayout(benchBareIconRow(QStringLiteral("Karrada, street 62"), glyph, card));
    auto *actions = new QHBoxLayout;
    actions->addWidget(new QPushButton(QStringLiteral("Reject"), card), 1);
    actions->addWidget(new QPushButton(QStringLiteral("Accept"), card), 2);
    column->addLayout(actions);
    column->addWidget(new QPushButton(QStringLiteral("Show details"), card));
    return card;
}

void BM_BareScrollSameCards(benchmark::State &state)
{
    const QPixmap glyph = QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
    for (auto _ : state) {
        auto window = benchAppOrdersWindow();
        auto *column = new QVBoxLayout(window.get());
        auto *scroll = new QScrollArea(window.get());
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *rows = new QVBoxLayout(page);
        rows->addLayout(benchBareIconRow(QStringLiteral("Tap an order to accept or reject it  40"), glyph, page));
        auto *grid = new QGridLayout;
        grid->setSpacing(12);
        // i counts from 0 while ids count from 1, so ids and totals equal those of benchAppOrders.
        // Index 39 lands in row 13, column 0: thirteen full rows and one card alone in the
        // fourteenth.
        for (int i = 0; i < kBenchOrders; ++i)
            grid->addWidget(benchBareOrderCard(i + 1, 1000.0 * (i + 1), glyph, page), i / 3, i % 3);
        rows->addLayout(grid);
        scroll->setWidget(page);
        column->addWidget(scroll);
        window->show();
        benchUiFlush();
        window->repaint();
    }
}

void BM_PollChangesOneOf40(benchmark::State &state)
{
    auto window = benchAppOrdersWindow();
    auto *column = new QVBoxLayout(window.get());
    auto *list = new AppOrdersList(AppOrdersList::Actions{}, window.get());
    column->addWidget(list);
    list->setOrders(benchAppOrders(), 0, QStringLiteral("pending"));
    window->show();
    benchUiFlush();
    int round = 0;
    for (auto _ : state) {
        // ++round % 2 gives 1, 0, 1, so the total goes 501, 500, 501 and differs from the one
        // before in every round; an unchanged total would leave nothing to update. All 40 orders
        // are made anew inside the timed round, against one in BM_BareCardRelabel.
        list->setOrders(benchAppOrders(2, 500.0 + (++round % 2)), 0, QStringLiteral("pending"));
        benchUiFlush();
    }
}

void BM_BareCardRelabel(benchmark::State &state)
{
    auto window = benchAppOrdersWindow();
    auto *column = new QVBoxLayout(window.get());
    // Order 2 at 2000 is also what the list in BM_PollChangesOneOf40 starts with, so both update
    // the same card content.
    auto *card = new AppOrderCard(benchAppOrder(2, 2000.0), QStringLiteral("pending"), {}, window.get());
    column->addWidget(card);
    // Takes up the spare height, so that the card is not stretched over the 768 px window.
    column->addStretch(1);
    window->show();
    benchUiFlush();
    int round = 0;
    for (auto _ : state) {
        card->setOrder(benchAppOrder(2, 500.0 + (++round % 2)));
        benchUiFlush();
    }
}

} // namespace

BENCHMARK(BM_ListOpen40)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareScrollSameCards)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PollChangesOneOf40)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCardRelabel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    // The pairs are given as text, measured name first and bare name second, so renaming a
    // benchmark function means changing it here too.
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_ListOpen40", "BM_BareScrollSameCards"},
                                    {"BM_PollChangesOneOf40", "BM_BareCardRelabel"}});
}
