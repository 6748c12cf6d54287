// The devices at each tap, under the application theme, each until the window has repainted:
//  - a 40-line order snapshot published through the customer display service (JSON text over the
//    window channel, decoded by the window) against applying the same snapshot to the same view
//    directly; budget at most 1.3 times, under one 16.7 ms frame (it runs at each tap);
//  - the weight dialog opened in its overlay and painted against a bare QWidget holding the same
//    children over a plain dimming layer; budget at most 1.5 times.
// Both display figures use the real customer display window, opened in this process as the
// cashier's window opens it; the measured difference is the service and its message.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "devices/pos_customer_display_service.h"
#include "devices/pos_scale_service.h"
#include "screens/customer_display/customer_display_screen.h"
#include "screens/customer_display/customer_display_window.h"
#include "screens/customer_display/pos_in_process_secondary_windows.h"
#include "screens/table_order/weight/weight_entry_dialog.h"
#include "theme/pos_window_channels.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_window_controller.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The customer display window as the cashier's window opens it (1920 x 1080), and its root view.
class BenchDisplayWindow
{
public:
    BenchDisplayWindow()
    {
        PosWindowController::setSecondaryEntry(&runCustomerDisplayWindow);
        windows = std::make_shared<PosInProcessSecondaryWindows>();
        const PosSecondaryWindows::WindowId id = windows->create(PosCustomerDisplayService::encodeArguments(QRectF(0, 0, 1920, 1080)));
        windows->show(id);
        benchUiFlush();
        for (const PosWindowChannels::SecondaryWindow &open : PosWindowChannels::secondaryWindows())
            if (open.window)
                window = open.window;
        app = window ? window->findChild<CustomerDisplayApp *>() : nullptr;
        if (!app)
            qFatal("the customer display window did not open");
    }
    ~BenchDisplayWindow() { delete window.data(); }

    std::shared_ptr<PosInProcessSecondaryWindows> windows;
    QPointer<QWidget> window;
    CustomerDisplayApp *app = nullptr;
};

CustomerDisplaySnapshot benchDisplaySnapshot(int round)
{
    CustomerDisplaySnapshot::Fields f;
    for (int i = 0; i < 40; ++i)
        f.lines << CustomerDisplayLine({QStringLiteral("كباب لحم %1").arg(i), double(1 + (i + round) % 3),
                                        2500.0 * (1 + (i + round) % 3), i % 4 == 0 ? std::optional<QString>(QStringLiteral("حار")) : std::nullopt});
    f.subtotal = f.total = 250000 + round;
    return CustomerDisplaySnapshot(f);
}

void BM_DisplayPublishThroughService(benchmark::State &state)
{
    BenchDisplayWindow display;
    auto service = std::make_shared<PosCustomerDisplayService>();
    service->start(display.windows);
    const CustomerDisplaySnapshot a = benchDisplaySnapshot(0), b = benchDisplaySnapshot(1);
    int round = 0;
    for (auto _ : state) {
        service->publish(++round % 2 ? a : b);
        benchUiFlush();
    }
}

void BM_DisplayApplyDirectly(benchmark::State &state)
{
    BenchDisplayWindow display;
    const CustomerDisplaySnapshot a = benchDisplaySnapshot(0), b = benchDisplaySnapshot(1);
    int round = 0;
    for (auto _ : state) {
        display.app->snapshotValue()->setSnapshot(++round % 2 ? a : b);
        benchUiFlush();
    }
}

std::unique_ptr<QWidget> benchDevicesWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    window->show();
    benchUiFlush();
    return window;
}

QString benchDevicesMoney(double v)
{
    return QString::number(v, 'f', 0);
}

// Each round opens an overlay over the window and lets it paint; the close is not timed.
void benchDevicesOverlayRounds(benchmark::State &state, const std::function<void(QWidget *window)> &open)
{
    auto window = benchDevicesWindow();
    for (auto _ : state) {
        open(window.get());
        benchUiFlush();
        state.PauseTiming();
        PosOverlay::closeAll(window.get());
        benchUiFlush();
        // Closed overlays go by deleteLater, which processEvents alone never runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_WeightDialogOpen(benchmark::State &state)
{
    std::optional<QCoro::Task<std::optional<double>>> shown;
    benchDevicesOverlayRounds(state, [&shown](QWidget *window) {
        shown.emplace(WeightEntryDialog::show(window, QStringLiteral("Grilled lamb"), 8000, QStringLiteral("IQD"),
                                              &benchDevicesMoney, 1.25));
    });
}

// The kit's dialog frame in its overlay around an empty body: what every table-order dialog pays.
void BM_KitFrameEmptyBody(benchmark::State &state)
{
    benchDevicesOverlayRounds(state, [](QWidget *window) {
        auto *dialog = new PosDialogFrame(QStringLiteral("Enter weight"), QStringLiteral("Grilled lamb"),
                                          QStringLiteral("scale"), new QWidget, nullptr, 428);
        dialog->open(window, false);
    });
}

// The dialog's children (badge, title, close, item name, price line, field, read and settings
// buttons, the preview's two labels, in a scroll area, cancel and confirm) in a plain widget over a
// plain dimming layer: no kit frame, window watch or language scope.
void BM_BareWidgetSameChildren(benchmark::State &state)
{
    auto window = benchDevicesWindow();
    for (auto _ : state) {
        auto *layer = new BenchScrim(window.get());
        layer->setGeometry(window->rect());
        auto *frame = new QWidget(layer);
        auto *column = new QVBoxLayout(frame);
        auto *header = new QHBoxLayout;
        auto *badge = new PosIconView(QStringLiteral("scale"), 22, Qt::red);
        badge->setBadge(40, QColor(255, 0, 0, 25), 8);
        header->addWidget(badge);
        header->addWidget(new QLabel(QStringLiteral("Enter weight")), 1);
        header->addWidget(new QToolButton);
        column->addLayout(header);
        column->addWidget(new QLabel(QStringLiteral("Grilled lamb")));
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->addWidget(new QLabel(QStringLiteral("Price/kg: 8,000 IQD")));
        bodyColumn->addWidget(new QLabel(QStringLiteral("Weight (kg)")));
        bodyColumn->addWidget(new QLineEdit(QStringLiteral("1.25")));
        auto *row = new QHBoxLayout;
        row->addWidget(new QPushButton(QStringLiteral("Read scale")), 1);
        row->addWidget(new QToolButton);
        bodyColumn->addLayout(row);
        auto *preview = new QFrame;
        auto *previewColumn = new QVBoxLayout(preview);
        previewColumn->addWidget(new QLabel(QStringLiteral("Total")));
        previewColumn->addWidget(new QLabel(QStringLiteral("10,000 IQD")));
        bodyColumn->addWidget(preview);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
        auto *actions = new QHBoxLayout;
        actions->addWidget(new QPushButton(QStringLiteral("Cancel")));
        actions->addWidget(new QPushButton(QStringLiteral("Confirm")));
        column->addLayout(actions);
        frame->setGeometry(470, 140, 428, 480);
        layer->show();
        benchUiFlush();
        state.PauseTiming();
        delete layer;
        benchUiFlush();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DisplayPublishThroughService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DisplayApplyDirectly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WeightDialogOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_KitFrameEmptyBody)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareWidgetSameChildren)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_DisplayPublishThroughService", "BM_DisplayApplyDirectly"},
                                    {"BM_WeightDialogOpen", "BM_BareWidgetSameChildren"}});
}
