// One open menu section of 200 items under the application theme, against bare Qt: opening it
// until painted, and one search keystroke. The baseline is bare Qt showing what the section shows
// on opening: a scroll area with the section's head, its defaults (a dropdown, a printer field and
// a line), the search field, and only the item cards that fit in the view (a name, a station
// dropdown and a printer field each). The section builds the cards in view at once, those a
// little below the view one per turn of the event loop after it (the "cards" counter says how many
// were built when the opening was painted), and the search only hides and shows them. Targets:
// opening at most 100 ms, a keystroke under one frame (16 ms).
#include "bench_support.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_config_store.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int benchItemCount = 200;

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
    qsizetype cards = 0;
    for (auto _ : state) {
        auto *section = new PosPrintCategoryItemsSection(&store, 1);
        section->setInputs({[] {}, false});
        window->layout()->addWidget(section);
        benchItemsFlush();
        window->repaint();
        state.PauseTiming();
        cards = section->builtCards().size();
        delete section;
        benchItemsFlush();
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
}

// A caption over its control, as every field of the section reads.
void benchItemsField(QVBoxLayout *column, const QString &caption, QWidget *control)
{
    column->addWidget(new QLabel(caption));
    column->addWidget(control);
}

QComboBox *benchItemsStations()
{
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Inherits"), QStringLiteral("kitchen"), QStringLiteral("bar"), QStringLiteral("grill")});
    return combo;
}

void BM_BareScrollAreaVisibleCards(benchmark::State &state)
{
    auto window = benchItemsWindow();
    int cards = 0;
    for (auto _ : state) {
        cards = 0;
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QLabel(QStringLiteral("Items in section: Mains (200)")));
        column->addWidget(new QLabel(QStringLiteral("Items 200 · Custom 50")));
        benchItemsField(column, QStringLiteral("Print station"), benchItemsStations());
        benchItemsField(column, QStringLiteral("Section printer (optional)"), new QLineEdit);
        column->addWidget(new QLabel(QStringLiteral("Prints on Printer kitchen, from the station")));
        benchItemsField(column, QStringLiteral("Search"), new QLineEdit);
        column->addWidget(new QLabel(QStringLiteral("Items")));
        // Cards until the view is full, as far as a cashier sees without scrolling.
        const int viewHeight = window->height();
        int used = column->sizeHint().height();
        for (int i = 0; i < benchItemCount && used < viewHeight; ++i) {
            auto *card = new QFrame;
            auto *cardColumn = new QVBoxLayout(card);
            auto *name = new QLabel(QStringLiteral("Dish %1").arg(i));
            name->setWordWrap(true);
            cardColumn->addWidget(name);
            auto *controls = new QHBoxLayout;
            auto *station = new QVBoxLayout;
            benchItemsField(station, QStringLiteral("Station"), benchItemsStations());
            controls->addLayout(station, 1);
            auto *printer = new QVBoxLayout;
            benchItemsField(printer, QStringLiteral("Printer (optional)"), new QLineEdit);
            controls->addLayout(printer, 1);
            cardColumn->addLayout(controls);
            column->addWidget(card);
            used += card->sizeHint().height() + column->spacing();
            ++cards;
        }
        column->addStretch(1);
        scroll->setWidget(page);
        window->layout()->addWidget(scroll);
        benchItemsFlush();
        window->repaint();
        state.PauseTiming();
        delete scroll;
        benchItemsFlush();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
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
BENCHMARK(BM_BareScrollAreaVisibleCards)->Unit(benchmark::kMillisecond);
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
    return runBenchmarksWithRatios(argc, argv, {{"BM_CategoryItemsOpen", "BM_BareScrollAreaVisibleCards"}});
}
