#include "screens/settings/pos_receipt_preview_pane.h"

#include "core/pos_detached.h"
#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Logical pixels a page of these pixel sizes takes at the width.
QSize receiptPreviewShownSize(double width, int pixelWidth, int pixelHeight)
{
    const double height = PosReceiptPreviewPane::displayHeight(width, pixelWidth, pixelHeight);
    return QSize(int(std::lround(width)), int(std::lround(height)));
}

// One page at the size it is shown (scaled only when it was not drawn at that size).
class ReceiptPreviewPageView : public QWidget
{
public:
    ReceiptPreviewPageView(const PosReceiptPreviewPage &page, double width, double dpr, QWidget *parent)
        : QWidget(parent)
    {
        const QSize shown = receiptPreviewShownSize(width, page.width, page.height);
        setFixedSize(shown);
        if (!page.image.isNull()) {
            m_image = page.image.size() == shown * dpr
                          ? page.image
                          : page.image.scaled(shown * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_image.setDevicePixelRatio(dpr);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_image.isNull())
            painter.fillRect(rect(), posRoleColor(PosColorRole::surface));
        else
            painter.drawImage(QPointF(0, 0), m_image);
    }

private:
    QImage m_image;
};

// On a worker thread: lays the prepared receipt out, writes its PDF and draws each page straight at
// the size it is shown, keeping the page's pixel size at the resolution for its proportions.
// Returns early, with nothing anyone will show, once `stale` is set.
QList<PosReceiptPreviewPage> receiptPreviewRaster(const PosReceiptData &data, double dpi, double width, double dpr,
                                                 const std::atomic_bool &stale)
{
    if (stale)
        return {};
    const QByteArray pdf = PosReceiptPrinter::layOutReceipt(data)->toPdf();
    if (stale)
        return {};
    QList<QSize> atDpi;
    const QList<QImage> images = PosPdfPages::render(
        pdf,
        [&](const QSizeF &points) {
            const QSize pixels = PosPdfPages::pixelsAt(points, dpi);
            atDpi.append(pixels);
            return receiptPreviewShownSize(width, pixels.width(), pixels.height()) * dpr;
        },
        [&stale] { return bool(stale); });
    QList<PosReceiptPreviewPage> pages;
    pages.reserve(images.size());
    for (qsizetype i = 0; i < images.size(); ++i)
        pages.append({images.at(i), atDpi.at(i).width(), atDpi.at(i).height()});
    return pages;
}

// Reads the payload and loads fonts and logo on this thread, then hands the rest to a worker.
QCoro::Task<QList<PosReceiptPreviewPage>> receiptPreviewRender(Json receipt, double dpi, double width, double dpr,
                                                               std::shared_ptr<std::atomic_bool> stale)
{
    // Tasks are made before their await: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<PosReceiptData> preparing = PosReceiptPrinter::prepareReceipt(std::move(receipt));
    const PosReceiptData data = co_await std::move(preparing);
    if (*stale)
        co_return QList<PosReceiptPreviewPage>();
    QCoro::Task<QList<PosReceiptPreviewPage>> raster = PosBlockingCall::run<QList<PosReceiptPreviewPage>>(
        [data, dpi, width, dpr, stale] { return receiptPreviewRaster(data, dpi, width, dpr, *stale); });
    co_return co_await std::move(raster);
}

} // namespace

double PosReceiptPreviewPane::dpiFor(int paperMm)
{
    return paperMm == 210 ? 140 : 120;
}

double PosReceiptPreviewPane::displayHeight(double width, int pixelWidth, int pixelHeight)
{
    const double ratio = pixelHeight < 1 ? 0.707 : double(pixelWidth) / pixelHeight;
    if (!(ratio > 0))
        return width * 1.414;
    return width / ratio;
}

PosReceiptPreviewPane::PosReceiptPreviewPane(Inputs inputs, Renderer renderer, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_renderer(std::move(renderer))
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(PosPadding::none);

    m_busy = new QWidget(this);
    auto *busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new PosProgressRing(28, posRoleColor(PosColorRole::accent), 2.5, m_busy), 0, Qt::AlignCenter);
    m_stack->addWidget(m_busy);

    auto *errorBox = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->setContentsMargins(PosPadding::square);
    m_error = PosKit::label(QString(), PosRoles::fieldError, errorBox);
    m_error->setObjectName(QStringLiteral("renderError"));
    m_error->setWordWrap(true);
    PosKit::setAlignment(m_error, Qt::AlignCenter);
    errorColumn->addWidget(m_error, 0, Qt::AlignCenter);
    m_stack->addWidget(errorBox);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewPages"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pages are exactly as wide as the pane: a scroll bar would cover the receipt's edge, so the
    // list scrolls by dragging and by the wheel.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(m_scroll);
    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(PosPadding::none);
    m_listColumn->setSpacing(pageGap);
    m_listColumn->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_stack->addWidget(m_scroll);
    showState();
}

PosReceiptPreviewPane::~PosReceiptPreviewPane()
{
    if (m_stale)
        *m_stale = true;
}

void PosReceiptPreviewPane::setInputs(Inputs inputs)
{
    const bool again = inputs.revision != m_inputs.revision || inputs.layout.paperMm() != m_inputs.layout.paperMm()
                       || inputs.width != m_inputs.width;
    m_inputs = std::move(inputs);
    if (again)
        scheduleLoad();
}

void PosReceiptPreviewPane::scheduleLoad()
{
    m_loadWanted = true;
    if (m_loadQueued)
        return;
    m_loadQueued = true;
    // A queued call: it runs after the events already posted, the paint of the busy state among
    // them, and only while the pane is still there and shown (a hidden pane loads when shown).
    QMetaObject::invokeMethod(this, [self = QPointer<PosReceiptPreviewPane>(this)] {
        if (!self)
            return;
        self->m_loadQueued = false;
        if (!self->m_loadWanted || !self->isVisible())
            return;
        self->m_loadWanted = false;
        posRunDetached(self->load(), QStringLiteral("PosReceiptPreviewPane: "));
    }, Qt::QueuedConnection);
}

void PosReceiptPreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadWanted)
        scheduleLoad();
}

QCoro::Task<void> PosReceiptPreviewPane::load()
{
    QPointer<PosReceiptPreviewPane> self(this);
    const int generation = ++m_renderGeneration;
    m_rendering = true;
    m_renderError.reset();
    m_pages.reset();
    showState();
    const Json receipt = m_inputs.receipt;
    const double dpi = dpiFor(m_inputs.layout.paperMm());
    try {
        // Made before the await: GCC 12 mishandles temporaries inside a co_await.
        QCoro::Task<QList<PosReceiptPreviewPage>> rendering = m_renderer ? m_renderer(receipt, dpi) : render(receipt, dpi);
        QList<PosReceiptPreviewPage> pages = co_await std::move(rendering);
        if (!self || generation != m_renderGeneration)
            co_return;
        m_pages = std::move(pages);
        m_rendering = false;
        showState();
    } catch (...) {
        if (!self || generation != m_renderGeneration)
            co_return;
        m_renderError = PosNetworkErrors::friendlyMessage(std::current_exception());
        m_rendering = false;
        showState();
    }
}

QCoro::Task<QList<PosReceiptPreviewPage>> PosReceiptPreviewPane::render(const Json &receipt, double dpi)
{
    // The rendering before this one is no longer wanted: its worker stops at its next step.
    if (m_stale)
        *m_stale = true;
    m_stale = std::make_shared<std::atomic_bool>(false);
    return receiptPreviewRender(receipt, dpi, m_inputs.width, devicePixelRatioF(), m_stale);
}

void PosReceiptPreviewPane::showState()
{
    qDeleteAll(m_pageViews);
    m_pageViews.clear();
    if (m_rendering) {
        m_stack->setCurrentWidget(m_busy);
    } else if (m_renderError) {
        m_error->setText(*m_renderError);
        m_stack->setCurrentIndex(1);
    } else if (!m_pages || m_pages->isEmpty()) {
        m_stack->setCurrentWidget(m_busy);
    } else {
        const double dpr = devicePixelRatioF();
        for (const PosReceiptPreviewPage &page : std::as_const(*m_pages)) {
            auto *view = new ReceiptPreviewPageView(page, m_inputs.width, dpr, m_list);
            m_listColumn->addWidget(view);
            m_pageViews.append(view);
        }
        m_stack->setCurrentWidget(m_scroll);
    }
    emit shownChanged();
}

#include "moc_pos_receipt_preview_pane.cpp"
