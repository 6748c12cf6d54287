#pragma once

#include "core/json.h"
#include "domain/value_objects/pos_receipt_layout.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class PosProgressRing;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// One rendered page: the image and its size in pixels.
struct PosReceiptPreviewPage
{
    QImage image;
    int width = 0;
    int height = 0;
};

// A receipt shown exactly as it prints: the receipt payload built into its PDF by the receipt
// builder, the pages rasterised at the size they are shown, both off the UI thread, and shown one
// under the other at the pane's width. Only the newest rendering may change what is shown; an
// older one still under way is stopped.
class PosReceiptPreviewPane : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        int revision = 0;
        Json receipt = Json::object();
        // Only its paper is read here; the receipt prints with the layout inside the payload.
        PosReceiptLayout layout;
        double width = 245;
    };

    // The pages of a receipt payload at a resolution, in place of the pane's own rendering (which
    // reads the payload and loads fonts and logo on this thread, then lays the document out, writes
    // its PDF and rasterises each page at the size it is shown on a worker thread).
    using Renderer = std::function<QCoro::Task<QList<PosReceiptPreviewPage>>(Json receipt, double dpi)>;

    static constexpr int pageGap = 8;

    explicit PosReceiptPreviewPane(Inputs inputs, Renderer renderer = {}, QWidget *parent = nullptr);
    ~PosReceiptPreviewPane() override;

    // New inputs; a new rendering is asked for when the revision, the paper or the width changed.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    // 140 dots per inch for A4, 120 for a roll.
    static double dpiFor(int paperMm);
    // How high a page of these pixel sizes is shown at the width.
    static double displayHeight(double width, int pixelWidth, int pixelHeight);

    bool rendering() const { return m_rendering; }
    const std::optional<QList<PosReceiptPreviewPage>> &pages() const { return m_pages; }
    std::optional<QString> renderError() const { return m_renderError; }
    int renderGeneration() const { return m_renderGeneration; }
    // The widgets showing the pages, in order.
    QList<QWidget *> pageViews() const { return m_pageViews; }

signals:
    // After every change of what is shown.
    void shownChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleLoad();
    QCoro::Task<void> load();
    // The pane's own rendering, on a worker thread; marks the one before it stale.
    QCoro::Task<QList<PosReceiptPreviewPage>> render(const Json &receipt, double dpi);
    void showState();

    Inputs m_inputs;
    Renderer m_renderer;
    std::optional<QList<PosReceiptPreviewPage>> m_pages;
    std::optional<QString> m_renderError;
    bool m_rendering = true;
    int m_renderGeneration = 0;
    // Set when the rendering under way is no longer wanted (a newer one started, the pane went).
    std::shared_ptr<std::atomic_bool> m_stale;
    bool m_loadWanted = true;
    bool m_loadQueued = false;

    QStackedLayout *m_stack;
    QWidget *m_busy;
    QLabel *m_error;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    QList<QWidget *> m_pageViews;
};
