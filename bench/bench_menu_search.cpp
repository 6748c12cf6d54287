// Scan search over a 1,500-item menu in 60 categories: each keystroke of typed sequences (filter,
// grid update, paint) in the menu browser, against a bare loop of QString::contains over the same
// lower-cased names and barcodes. Budget: under one 60 Hz frame (16.7 ms) a keystroke; the ratio
// shows what the grid costs.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"
#include "screens/table_order/menu/menu_browser_index.h"
#include "screens/table_order/menu/menu_browser_panel.h"

#include <QLineEdit>
#include <QStringList>

#include <memory>

namespace {

constexpr int kMenuBenchCategories = 60;
// Spread over 60 categories this makes 25 items in each.
constexpr int kMenuBenchItems = 1500;

const char *const kMenuBenchKinds[] = {"Grills", "Starters", "Salads", "Soups", "Pastries", "Pizza",
                                       "Pasta", "Fish", "Rice dishes", "Juices", "Coffee", "Tea",
                                       "Desserts", "Ice cream", "Breakfast", "Kids"};
constexpr int kMenuBenchKindCount = int(sizeof(kMenuBenchKinds) / sizeof(kMenuBenchKinds[0]));

// The kind follows from i modulo 16 and the number makes the name unique: i = 21 gives "Pizza
// plate 21".
QString menuBenchItemName(int i)
{
    return QStringLiteral("%1 plate %2").arg(QLatin1String(kMenuBenchKinds[i % kMenuBenchKindCount])).arg(i);
}

// Pads the number to 11 digits after the prefix, 13 in all: i = 12 gives 6200000000012.
QString menuBenchItemCode(int i)
{
    return QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
}

// Builds the menu the panel searches. Names and barcodes come from the same two functions the bare
// loop uses, so both sides search the same text.
std::shared_ptr<const MenuBrowserIndex> menuBenchIndex()
{
    QList<PosMenuCategoryView> categories;
    for (int c = 1; c <= kMenuBenchCategories; ++c)
        categories << PosMenuCategoryView({c, QStringLiteral("%1 %2").arg(QLatin1String(kMenuBenchKinds[c % kMenuBenchKindCount])).arg(c), {}});
    QList<PosMenuItemView> items;
    for (int i = 1; i <= kMenuBenchItems; ++i) {
        PosMenuItemView::Fields f;
        f.id = 10000 + i;
        // Stays within 1 to 60, the ids given to the categories above: item 59 goes to category 60
        // and item 60 to category 1.
        f.categoryId = 1 + (i % kMenuBenchCategories);
        f.name = menuBenchItemName(i);
        f.price = 1000.0 * (1 + i % 30);
        f.barcode = menuBenchItemCode(i);
        items << PosMenuItemView(std::move(f));
    }
    return std::make_shared<const MenuBrowserIndex>(std::move(categories), std::move(items));
}

// What a cashier types: a name part and a barcode part, letter by letter, then erased.
const QStringList &menuBenchQueries()
{
    // Built on the first call and kept, so later calls cost the benchmarks nothing.
    static const QStringList queries = [] {
        QStringList out;
        for (const QString &word : {QStringLiteral("pizza"), QStringLiteral("6200000012")}) {
            for (int n = 1; n <= word.size(); ++n)
                out << word.left(n);
            // Goes down to zero, so each word ends with the empty query, which matches everything.
            // "pizza" gives five queries growing and five shrinking, the ten-digit barcode ten and
            // ten: 30 in all.
            for (int n = word.size() - 1; n >= 0; --n)
                out << word.left(n);
        }
        return out;
    }();
    return queries;
}

// Times one query change at a time, from handing the panel its new state to the flush after it.
// The query is passed to the panel directly and not typed into the field.
void BM_MenuSearchKeystroke(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    auto *field = new QLineEdit;
    auto *panel = new MenuBrowserPanel(field, [](double amount) { return QString::number(amount, 'f', 0); }, &window);
    panel->setGeometry(380, 58, 986, 710);
    panel->setMenu(menuBenchIndex());
    window.show();
    // The first showing of the window is flushed here, so that it does not count as part of the
    // first keystroke.
    benchUiFlush();
    const QStringList &queries = menuBenchQueries();
    int at = 0;
    for (auto _ : state) {
        // Starts over after the last query, whatever number of passes the benchmark chooses.
        const QString &query = queries.at(at++ % queries.size());
        panel->showState({std::nullopt, query, true, QStringLiteral("IQD")});
        benchUiFlush();
    }
}

// The baseline: the names and codes are lower-cased before timing, and only the query is lowered
// on each pass. An item that matches by both name and code counts once.
void BM_BareContainsLoop(benchmark::State &state)
{
    QStringList names;
    QStringList codes;
    for (int i = 1; i <= kMenuBenchItems; ++i) {
        names << menuBenchItemName(i).toLower();
        codes << menuBenchItemCode(i).toLower();
    }
    const QStringList &queries = menuBenchQueries();
    int at = 0;
    for (auto _ : state) {
        const QString query = queries.at(at++ % queries.size()).toLower();
        int matches = 0;
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).contains(query) || codes.at(i).contains(query))
                ++matches;
        benchmark::DoNotOptimize(matches);
    }
}

// Five repetitions, of which only the summary figures are printed.
BENCHMARK(BM_MenuSearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareContainsLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is made, so this comes before the
    // benchmarks run.
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv, {{"BM_MenuSearchKeystroke", "BM_BareContainsLoop"}});
}
