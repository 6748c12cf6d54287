// The settlement's payment dialogs: the cash tender and the dual-currency dialog opened and painted
// against a bare QWidget holding as many labels, fields and buttons as the dialog does; a pad key
// until the change box has repainted against a bare QLineEdit wired to a QLabel. Budget for each:
// at most 1.5 times the bare figure and under one 16.7 ms frame.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

QString settleBenchMoney(double amount)
{
    return QLocale::c().toString(amount, 'f', 0);
}

TableOrderCashTenderDialog::Inputs settleBenchTender()
{
    return {55000, QStringLiteral("IQD"), QStringLiteral("Dinar"), &settleBenchMoney, false};
}

TableOrderDualCurrencyPaymentDialog::Inputs settleBenchDual()
{
    return {100000, QStringLiteral("IQD"), QStringLiteral("US dollar"), QStringLiteral("$"), 1310, &settleBenchMoney};
}

std::unique_ptr<QWidget> settleBenchWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    window->show();
    benchUiFlush();
    return window;
}

// How many labels, fields and buttons the dialog holds, for its bare twin.
struct SettleBenchCounts
{
    int labels = 0;
    int fields = 0;
    int buttons = 0;
};

template<typename Dialog, typename Inputs>
SettleBenchCounts settleBenchCount(Inputs inputs)
{
    auto window = settleBenchWindow();
    auto open = Dialog::show(window.get(), std::move(inputs));
    benchUiFlush();
    auto *dialog = window->findChild<Dialog *>();
    SettleBenchCounts counts{int(dialog->template findChildren<QLabel *>().size()),
                             int(dialog->template findChildren<QLineEdit *>().size()),
                             int(dialog->template findChildren<QAbstractButton *>().size())};
    PosOverlay::closeAll(window.get());
    benchUiFlush();
    QCoro::waitFor(std::move(open));
    return counts;
}

template<typename Dialog, typename Inputs>
void settleBenchOpen(benchmark::State &state, Inputs inputs)
{
    auto window = settleBenchWindow();
    for (auto _ : state) {
        std::optional<QCoro::Task<std::optional<typename Dialog::Answer>>> open;
        open.emplace(Dialog::show(window.get(), inputs));
        benchUiFlush();
        state.PauseTiming();
        PosOverlay::closeAll(window.get());
        benchUiFlush();
        QCoro::waitFor(std::move(*open));
        state.ResumeTiming();
    }
}

void settleBenchBare(benchmark::State &state, SettleBenchCounts counts)
{
    auto window = settleBenchWindow();
    for (auto _ : state) {
        auto *panel = new QWidget(window.get());
        auto *grid = new QGridLayout(panel);
        int row = 0;
        for (int i = 0; i < counts.labels; ++i)
            grid->addWidget(new QLabel(QStringLiteral("Amount %1").arg(i)), row++, 0);
        for (int i = 0; i < counts.fields; ++i)
            grid->addWidget(new QLineEdit(QStringLiteral("100000")), row++, 0);
        for (int i = 0; i < counts.buttons; ++i)
            grid->addWidget(new QPushButton(QString::number(i % 10)), row + i / 3, 1 + i % 3);
        panel->setGeometry(473, 40, 420, 688);
        panel->show();
        benchUiFlush();
        state.PauseTiming();
        delete panel;
        benchUiFlush();
        state.ResumeTiming();
    }
}

void BM_CashTenderOpen(benchmark::State &state)
{
    settleBenchOpen<TableOrderCashTenderDialog>(state, settleBenchTender());
}

void BM_BareTenderTwin(benchmark::State &state)
{
    settleBenchBare(state, settleBenchCount<TableOrderCashTenderDialog>(settleBenchTender()));
}

void BM_DualCurrencyOpen(benchmark::State &state)
{
    settleBenchOpen<TableOrderDualCurrencyPaymentDialog>(state, settleBenchDual());
}

void BM_BareDualTwin(benchmark::State &state)
{
    settleBenchBare(state, settleBenchCount<TableOrderDualCurrencyPaymentDialog>(settleBenchDual()));
}

// A digit typed on the pad, then erased, each until the change box has repainted.
void BM_TenderPadKey(benchmark::State &state)
{
    auto window = settleBenchWindow();
    auto open = TableOrderCashTenderDialog::show(window.get(), settleBenchTender());
    benchUiFlush();
    auto *dialog = window->findChild<TableOrderCashTenderDialog *>();
    PosNumericOnScreenKeyboard *pad = dialog->pad();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            emit pad->backspacePressed();
        else
            emit pad->keyPressed(QStringLiteral("5"));
        typed = !typed;
        benchUiFlush();
    }
    PosOverlay::closeAll(window.get());
    benchUiFlush();
    QCoro::waitFor(std::move(open));
}

void BM_BareFieldToLabel(benchmark::State &state)
{
    auto window = settleBenchWindow();
    auto *field = new QLineEdit(QStringLiteral("55000"), window.get());
    auto *label = new QLabel(window.get());
    field->setGeometry(500, 200, 360, 44);
    label->setGeometry(500, 560, 360, 44);
    QObject::connect(field, &QLineEdit::textChanged, label, [label](const QString &text) {
        label->setText(settleBenchMoney(text.toDouble() - 55000));
    });
    field->show();
    label->show();
    benchUiFlush();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            field->backspace();
        else
            field->insert(QStringLiteral("5"));
        typed = !typed;
        benchUiFlush();
    }
}

BENCHMARK(BM_CashTenderOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTenderTwin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DualCurrencyOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareDualTwin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TenderPadKey)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareFieldToLabel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_CashTenderOpen", "BM_BareTenderTwin"},
                                    {"BM_DualCurrencyOpen", "BM_BareDualTwin"},
                                    {"BM_TenderPadKey", "BM_BareFieldToLabel"}});
}
