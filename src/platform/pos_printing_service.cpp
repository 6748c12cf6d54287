#include "platform/pos_printing_service.h"

#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "platform/pos_printing_backend.h"
#include "platform/pos_print_window_watch.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {
QMutex g_printingMutex;
std::shared_ptr<PosPrintingService> g_printingService;

// Keeps the print window whole and centred on its screen, and as large as its controls want
// within it: it opens at that size, and takes it again each time it grows (showing its options
// makes it grow to its least size only, which cuts their texts, and past the bottom of an 800x600
// screen from where it opened).
class PrintWindowPlacement : public QObject
{
public:
    explicit PrintWindowPlacement(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize) && !m_due) {
            // After the layout has finished changing the size.
            m_due = true;
            QTimer::singleShot(0, this, [this] {
                m_due = false;
                fit();
            });
        }
        return false;
    }

private:
    void fit() const
    {
        QScreen *screen = m_window->screen();
        if (!screen || !m_window->isVisible())
            return;
        const QRect free = screen->availableGeometry();
        const QSize frameExtra = m_window->frameGeometry().size() - m_window->size();
        const QSize wanted = m_window->sizeHint().boundedTo(free.size() - frameExtra);
        if (m_window->width() < wanted.width() || m_window->height() < wanted.height())
            m_window->resize(m_window->size().expandedTo(wanted));
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(free.center());
        // A window larger than the screen shows its top left, where its title and first controls are.
        frame.moveLeft(std::max(frame.left(), free.left()));
        frame.moveTop(std::max(frame.top(), free.top()));
        if (frame.topLeft() != m_window->frameGeometry().topLeft())
            m_window->move(frame.topLeft());
    }

    QWidget *m_window;
    bool m_due = false;
};

} // namespace

PosPrintingService &PosPrintingService::instance()
{
    QMutexLocker lock(&g_printingMutex);
    if (!g_printingService)
        g_printingService = PosPrintingBackend::makeSystemService();
    return *g_printingService;
}

void PosPrintingService::setInstance(std::shared_ptr<PosPrintingService> service)
{
    QMutexLocker lock(&g_printingMutex);
    g_printingService = std::move(service);
}

QCoro::Task<QList<QImage>> PosPrintingService::renderPages(QByteArray pdf, double dpi)
{
    return PosBlockingCall::run<QList<QImage>>([pdf, dpi] { return PosPdfPages::render(pdf, dpi); });
}

QCoro::Task<bool> PosPrintingService::printPdfWithDialog(QByteArray pdf, QString jobName, PosPrintPaper paper,
                                                       QPointer<PosPrintWindowWatch> watch)
{
    const bool watched = watch;
    if (watched && watch->isWithdrawn())
        throw PosPrintWindowWithdrawn();
    const QString name = jobName.trimmed().isEmpty() ? defaultJobName : jobName;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(name);
    // A roll keeps the paper its driver has set; only a sheet is asked for.
    if (paper.widthPt > 0 && paper.heightPt && *paper.heightPt > 0)
        printer->setPageSize(QPageSize(QSizeF(paper.widthPt, *paper.heightPt), QPageSize::Point));

    // No parent: a background print has no visible window to hang the dialog on, and a dialog
    // nobody sees would hold the print queue.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    // The bytes are printed as they are: no page ranges or selections to offer.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile);
    dialog->setWindowTitle(name);
    // Qt lays a button's icon and text apart in a right-to-left window, the text pushed against
    // the frame ("ألغِ" reads as cut): the window's buttons go without their icons, in every
    // language alike.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setIcon(QIcon());
    // The printer lives as long as the dialog that points to it.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        dialog->setScreen(primary);
    new PrintWindowPlacement(dialog);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    if (watch) {
        QObject::connect(watch, &PosPrintWindowWatch::withdrawn, dialog, &QDialog::reject);
        // A watcher that goes leaves no window behind that nobody waits for.
        QObject::connect(watch, &QObject::destroyed, dialog, &QDialog::reject);
        watch->noteOpened();
    }

    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted) {
        // Closed by the watcher (or the watcher gone with it), not cancelled by the person.
        if (watched && (!watch || watch->isWithdrawn()))
            throw PosPrintWindowWithdrawn();
        co_return false;
    }

    std::function<void()> print = [printer, pdf, name] {
        if (printer->outputFormat() != QPrinter::PdfFormat) {
            PosPrintingBackend::printOnChosenPrinter(*printer, pdf, name);
            return;
        }
        // "Print to file": the document itself is the file.
        const QString path = printer->outputFileName();
        QSaveFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
            throw PosPrintingException(QStringLiteral("The file %1 could not be written").arg(path).toStdString());
    };
    co_await PosBlockingCall::run<void>(std::move(print));
    co_return true;
}
