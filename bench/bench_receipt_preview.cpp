// The receipt layout editor's live preview: one font-size step on the slider until the preview
// shows the new page, painted (a 30-line 80 mm receipt: the section's edit, reading the payload on
// this thread, then laying the document out, writing its PDF and rasterising it 245 wide on a
// worker thread, the hop back, painting), against the same receipt drawn straight into a PDF with
// QPdfWriter, loaded by a bare QPdfDocument, rasterised at 120 dpi and painted, all on this thread.
// Target: at most 60 ms a step, and at most 2 times the bare figure.
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/pos_repositories.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "platform/pos_secure_store.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "theme/pos_theme.h"
#include "widgets/pos_layout_editor_kit.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPdfDocument>
#include <QFont>
#include <QPageSize>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {


void benchPreviewFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct BenchPreviewRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> window;
    PosReceiptLayoutSection *section = nullptr;
};

BenchPreviewRig *g_previewBench = nullptr;

// The sample receipt with 30 item lines.
standin::Response benchPreviewThirtyLines(standin::Response answer)
{
    Json body = Json::parse(answer.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body["order"].is_object() || !body["order"]["items"].is_array()
        || body["order"]["items"].empty())
        return answer;
    const Json first = body["order"]["items"][0];
    Json items = Json::array();
    for (int i = 1; i <= 30; ++i) {
        Json item = first;
        item["name"] = (QStringLiteral("شاورما دجاج %1").arg(i)).toStdString();
        items.push_back(item);
    }
    body["order"]["items"] = items;
    answer.body = QByteArray::fromStdString(body.dump());
    return answer;
}

// Whether the pane of the current revision shows its pages.
bool benchPreviewShown(int revision)
{
    PosReceiptPreviewPane *pane = g_previewBench->section->previewPane();
    return pane && pane->inputs().revision == revision && !pane->rendering() && !pane->pageViews().isEmpty();
}

void BM_FontSizeStep(benchmark::State &state)
{
    PosReceiptLayoutSection *section = g_previewBench->section;
    PosStepSlider *slider = section->slider(QStringLiteral("fontSizePt"))->slider();
    for (auto _ : state) {
        // 13 and 14 in turn, so every step renders the same receipt as the bare figure.
        slider->setValue(slider->value() == 13 ? 14 : 13);
        const int revision = section->previewRevision();
        while (!benchPreviewShown(revision))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchPreviewFlush();
    }
    state.counters["pages"] = double(section->previewPane()->pageViews().size());
}

// A widget that paints a page image as it is.
class BenchPreviewPageView : public QWidget
{
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), image);
    }
};

// The same receipt drawn straight into a PDF: an 80 mm roll page, the header, 30 item lines with
// their quantity and amount, the totals; one point a device unit.
QByteArray benchPreviewBarePdf(int fontPt)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&sink);
        writer.setResolution(72);
        const double widthPt = 80.0 / 25.4 * 72.0;
        const int lineHeight = fontPt + 4;
        const int lines = 30 + 12;
        writer.setPageSize(QPageSize(QSizeF(widthPt, double(lines * lineHeight + 40)), QPageSize::Point));
        writer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Point);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(fontPt);
        painter.setFont(font);
        const int width = int(widthPt) - 16;
        int y = 0;
        auto line = [&](const QString &start, const QString &end) {
            painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, start);
            painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter, end);
            y += lineHeight;
        };
        line(QStringLiteral("مطعم فيلمورا"), QString());
        line(QStringLiteral("Table 12"), QStringLiteral("#1042"));
        line(QStringLiteral("15/06/2025 20:14"), QStringLiteral("Cashier"));
        for (int i = 1; i <= 30; ++i)
            line(QStringLiteral("شاورما دجاج %1  x2").arg(i), QStringLiteral("8,000"));
        for (const QString &total : {QStringLiteral("Subtotal"), QStringLiteral("Service"), QStringLiteral("Tax"),
                                     QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Change")})
            line(total, QStringLiteral("240,000"));
        line(QStringLiteral("Thank you"), QString());
    }
    return sink.data();
}

void BM_BareQPdfDocument(benchmark::State &state)
{
    // The bytes of the receipt the editor shows.
    const std::optional<ReceiptSampleView> view = g_previewBench->section->previewView();
    if (!view) {
        state.SkipWithError("no sample");
        return;
    }
    auto window = std::make_unique<QWidget>();
    window->resize(600, 900);
    auto *page = new BenchPreviewPageView;
    page->setParent(window.get());
    window->show();
    benchPreviewFlush();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(benchPreviewBarePdf(14));
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        const QSizeF points = document.pagePointSize(0);
        page->image = document.render(0, QSize(qRound(points.width() * 120 / 72), qRound(points.height() * 120 / 72)));
        page->resize(page->image.size());
        page->update();
        benchPreviewFlush();
    }
    state.counters["height_px"] = double(page->image.height());
}

// The steps of one rendering, each alone: building the document and its PDF on this thread, and
// rasterising it at the pane's width on the worker thread (awaited).
void BM_StepBuild(benchmark::State &state)
{
    const Json payload = g_previewBench->section->previewView()->payload;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(PosReceiptPrinter::buildReceiptDocument(payload))->toPdf());
}

void BM_StepRasterise(benchmark::State &state)
{
    const Json payload = g_previewBench->section->previewView()->payload;
    const QByteArray pdf = QCoro::waitFor(PosReceiptPrinter::buildReceiptDocument(payload))->toPdf();
    const double width = g_previewBench->section->previewPane()->inputs().width;
    const std::function<QList<QImage>()> raster = [pdf, width] {
        return PosPdfPages::render(pdf, [width](const QSizeF &points) {
            return QSize(qRound(width), qRound(width * points.height() / points.width()));
        });
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(PosBlockingCall::run<QList<QImage>>(raster)));
}

BENCHMARK(BM_StepBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRasterise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontSizeStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQPdfDocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);
    PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
    sources.downloader.reset();
    PosReceiptPdfFonts::setSources(sources);

    BenchPreviewRig rig;
    g_previewBench = &rig;
    rig.offline.server.decorate(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/receipt/sample"), benchPreviewThirtyLines);
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    PosApiClient::setUiLang(QStringLiteral("ar"));
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    auto *column = new QVBoxLayout(rig.window.get());
    column->setContentsMargins(0, 0, 0, 0);
    rig.section = new PosReceiptLayoutSection(rig.bundle, PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench")));
    column->addWidget(rig.section);
    rig.window->show();
    // The first rendering starts Qt Pdf's engine (a few hundred ms once per process): it is done
    // before measuring.
    while (rig.section->loading() || !rig.section->fontsReady() || !benchPreviewShown(rig.section->previewRevision()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    benchPreviewFlush();
    // The page measured, for a person to look at.
    if (const QByteArray png = qgetenv("POS_BENCH_PREVIEW_PNG"); !png.isEmpty())
        rig.section->previewPane()->pages()->first().image.save(QString::fromLocal8Bit(png));
    const int result = runBenchmarksWithRatios(argc, argv, {{"BM_FontSizeStep", "BM_BareQPdfDocument"}});
    rig.window.reset();
    benchPreviewFlush();
    PosSecureStore::setInstance(nullptr);
    return result;
}
