// The customer display against bare Qt, under the application theme: a 100-line snapshot decoded
// from its JSON text, applied and painted (the list view with its painting delegate, the footer),
// as the cashier's window sends one at each order change, against a bare QListView whose string
// model is reset with the same 100 rows as text, with the footer's figures in plain labels, and
// painted. Budget: at most 1.5 times the bare figure, and well under a 16.7 ms frame.
#include "bench_support.h"
#include "core/json.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/customer_display/customer_display_screen.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kBenchDisplayLines = 100;

void benchDisplayFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Two snapshots of 100 lines that differ in every line, so that each round changes the view.
QString benchDisplaySnapshotText(int round)
{
    Json lines = Json::array();
    double total = 0;
    for (int i = 0; i < kBenchDisplayLines; ++i) {
        const double lineTotal = 1250.0 * (i + 1 + round);
        total += lineTotal;
        Json line{{"name", (i % 2 ? "كباب لحم مع خبز " : "Burger deluxe ") + std::to_string(i + round)},
                  {"qty", i % 3 ? 2.0 : 1.5},
                  {"line_total", lineTotal}};
        if (i % 4 == 0)
            line["subtitle"] = "Large · no onion";
        lines.push_back(line);
    }
    return QString::fromStdString(
        Json{{"lines", lines}, {"subtotal", total}, {"total", total - 500}, {"discount", 500}, {"currency_symbol", "د.ع"}}
            .dump());
}

void BM_CustomerDisplayApplyAndPaint(benchmark::State &state)
{
    CustomerDisplaySnapshotValue value;
    CustomerDisplayScreen screen(&value, PosL10n(PosLocale::en));
    screen.resize(1280, 800);
    screen.show();
    benchDisplayFlush();
    const QString texts[2] = {benchDisplaySnapshotText(0), benchDisplaySnapshotText(1)};
    int round = 0;
    for (auto _ : state) {
        // What the "update" handler does with the text, then the repaint.
        const Json decoded = Json::parse(texts[round++ % 2].toStdString());
        value.setSnapshot(CustomerDisplaySnapshot::fromJson(decoded));
        screen.repaint();
        benchDisplayFlush();
    }
}

// The same rows as text in a plain list view whose model is reset with them, as the screen's is,
// and the footer's three figures in plain labels.
void BM_BareListViewSameRows(benchmark::State &state)
{
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    QStringListModel model;
    auto *list = new QListView;
    list->setModel(&model);
    column->addWidget(list, 1);
    auto *subtotal = new QLabel;
    auto *discount = new QLabel;
    auto *total = new QLabel;
    for (QLabel *label : {subtotal, discount, total})
        column->addWidget(label);
    screen.resize(1280, 800);
    screen.show();
    benchDisplayFlush();
    const QString texts[2] = {benchDisplaySnapshotText(0), benchDisplaySnapshotText(1)};
    const QString currency = QStringLiteral("د.ع");
    int round = 0;
    for (auto _ : state) {
        const Json decoded = Json::parse(texts[round++ % 2].toStdString());
        QStringList rows;
        for (const Json &line : decoded["lines"])
            rows << QString::fromStdString(line["name"].get<std::string>()) + QStringLiteral("  ")
                        + PosMoneyText::withCurrency(line["line_total"].get<double>(), currency);
        model.setStringList(rows);
        subtotal->setText(PosMoneyText::withCurrency(decoded["subtotal"].get<double>(), currency));
        discount->setText(QStringLiteral("- ") + PosMoneyText::withCurrency(decoded["discount"].get<double>(), currency));
        total->setText(PosMoneyText::withCurrency(decoded["total"].get<double>(), currency));
        screen.repaint();
        benchDisplayFlush();
    }
}

BENCHMARK(BM_CustomerDisplayApplyAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareListViewSameRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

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
    return runBenchmarksWithRatios(argc, argv, {{"BM_CustomerDisplayApplyAndPaint", "BM_BareListViewSameRows"}});
}
