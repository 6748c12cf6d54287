#include "screens/settings/pos_receipt_preview_pane.h"

#include "core/pos_detached.h"
#include "platform/pos_printing_service.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "theme/pos_colors.h"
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

// One page, scaled once to the width it is shown at.
class ReceiptPreviewPageView : public QWidget
{
public:
    ReceiptPreviewPageView(const PosReceiptPreviewPage &page, double width, double dpr, QWidget *parent)
        : QWidget(parent)
    {
        const double height = PosReceiptPreviewPane::displayHeight(width, page.width, page.height);
        const QSize shown(int(std::lround(width)), int(std::lround(height)));
        setFixedSize(shown);
        if (!page.image.isNull()) {
            m_image = page.image.scaled(shown * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_image.setDevicePixelRatio(dpr);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_image.isNull())
            painter.fillRect(rect(), PosColors::white);
        else
            painter.drawImage(QPointF(0, 0), m_image);
    }

private:
    QImage m_image;
};

QCoro::Task<QList<PosReceiptPreviewPage>> receiptPreviewRender(Json receipt, double dpi)
{
    const std::unique_ptr<PosPdfDocument> document = co_await PosReceiptPrinter::buildReceiptDocument(std::move(receipt));
    const QByteArray pdf = document->toPdf();
    const QList<QImage> images = co_await PosPrintingService::renderPages(pdf, dpi);
    QList<PosReceiptPreviewPage> pages;
    pages.reserve(images.size());
    for (const QImage &image : images)
        pages.append({image, image.width(), image.height()});
    co_return pages;
}

} // namespace

PosReceiptPreviewPane::Renderer PosReceiptPreviewPane::defaultRenderer()
{
    return [](Json receipt, double dpi) { return receiptPreviewRender(std::move(receipt), dpi); };
}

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
    , m_renderer(renderer ? std::move(renderer) : defaultRenderer())
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_busy = new QWidget(this);
    auto *busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new PosProgressRing(28, PosColors::brandRed, 2.5, m_busy), 0, Qt::AlignCenter);
    m_stack->addWidget(m_busy);

    auto *errorBox = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->setContentsMargins(12, 12, 12, 12);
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
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(pageGap);
    m_listColumn->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_stack->addWidget(m_scroll);
    showState();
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
    const Renderer renderer = m_renderer;
    const Json receipt = m_inputs.receipt;
    const double dpi = dpiFor(m_inputs.layout.paperMm());
    try {
        QList<PosReceiptPreviewPage> pages = co_await renderer(receipt, dpi);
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
