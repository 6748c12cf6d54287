// One open menu section of 200 items under the application theme, against bare Qt: opening it
// until painted, and one search keystroke. The section builds its cards as they scroll into view and
// the search only hides and shows them; the baseline is a bare scroll area holding as many cards of
// the same widgets (a name and two dropdowns) as the section builds on opening. Targets: opening at
// most 100 ms, a keystroke under one frame (16 ms).
#include "bench_support.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_config_store.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

constexpr int benchItemCount = 200;
// The cards the section builds on opening, counted once before the runs.
int g_openedCards = 0;

void benchItemsFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

PrintConfigDocumentView benchItemsDocument()
{
    PrintConfigDocumentView document;
    for (const char *key : {"kitchen", "bar", "grill"})
        document.stations.append(PrinterStationView{QString::fromLatin1(key), QString::fromLatin1(key),
                                                    QStringLiteral("Printer ") + QString::fromLatin1(key)});
    document.categories.append(PrinterOverrideView{1, QStringLiteral("Mains"), QStringLiteral("kitchen"), {}, {}});
    for (int i = 0; i < benchItemCount; ++i)
        document.items.append(PrinterOverrideView{100 + i, QStringLiteral("Dish %1").arg(i),
                                                  i % 4 == 0 ? std::optional<QString>(QStringLiteral("bar")) : std::nullopt,
                                                  {}, 1});
    return document;
}

std::unique_ptr<QWidget> benchItemsWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    new QVBoxLayout(window.get());
    window->show();
    benchItemsFlush();
    return window;
}

void BM_CategoryItemsOpen(benchmark::State &state)
{
    PosPrintConfigStore store(nullptr);
    store.applyDocument(benchItemsDocument());
    auto window = benchItemsWindow();
    for (auto _ : state) {
        auto *section = new PosPrintCategoryItemsSection(&store, 1);
        section->setInputs({[] {}, false});
        window->layout()->addWidget(section);
        benchItemsFlush();
        window->repaint();
        state.PauseTiming();
        delete section;
        benchItemsFlush();
        state.ResumeTiming();
    }
}

void BM_BareScrollAreaOpened(benchmark::State &state)
{
    auto window = benchItemsWindow();
    for (auto _ : state) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        for (int i = 0; i < g_openedCards; ++i) {
            auto *card = new QFrame;
            auto *cardColumn = new QVBoxLayout(card);
            cardColumn->addWidget(new QLabel(QStringLiteral("Dish %1").arg(i)));
            for (int box = 0; box < 2; ++box) {
                auto *combo = new QComboBox;
                combo->addItems({QStringLiteral("Inherits"), QStringLiteral("kitchen"), QStringLiteral("bar")});
                cardColumn->addWidget(combo);
            }
            column->addWidget(card);
        }
        scroll->setWidget(page);
        window->layout()->addWidget(scroll);
        benchItemsFlush();
        window->repaint();
        state.PauseTiming();
        delete scroll;
        benchItemsFlush();
        state.ResumeTiming();
    }
}

void BM_CategorySearchKeystroke(benchmark::State &state)
{
    PosPrintConfigStore store(nullptr);
    store.applyDocument(benchItemsDocument());
    auto window = benchItemsWindow();
    auto *section = new PosPrintCategoryItemsSection(&store, 1);
    section->setInputs({[] {}, false});
    window->layout()->addWidget(section);
    benchItemsFlush();
    bool narrowed = false;
    for (auto _ : state) {
        narrowed = !narrowed;
        section->setSearch(narrowed ? QStringLiteral("Dish 1") : QString());
        benchItemsFlush();
        window->repaint();
    }
}

} // namespace

BENCHMARK(BM_CategoryItemsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScrollAreaOpened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategorySearchKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    PosPreferences::setInstance(std::make_shared<PosPreferences>(dir.filePath(QStringLiteral("bench.ini"))));
    PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
    QCoro::waitFor(locale->setLocale(PosLocale::en));
    buildPosTheme(1.0).applyTo(app);
    {
        PosPrintConfigStore store(nullptr);
        store.applyDocument(benchItemsDocument());
        auto window = benchItemsWindow();
        auto *section = new PosPrintCategoryItemsSection(&store, 1);
        section->setInputs({[] {}, false});
        window->layout()->addWidget(section);
        benchItemsFlush();
        g_openedCards = int(section->builtCards().size());
        std::printf("cards built on opening: %d of %d\n", g_openedCards, benchItemCount);
    }
    return runBenchmarksWithRatios(argc, argv, {{"BM_CategoryItemsOpen", "BM_BareScrollAreaOpened"}});
}
