#include "platform/pos_printing_service.h"

#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "platform/pos_printing_backend.h"
#include "platform/pos_print_window_watch.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>

namespace {
QMutex g_printingMutex;
std::shared_ptr<PosPrintingService> g_printingService;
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
    // The printer lives as long as the dialog that points to it.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        dialog->setScreen(primary);
    dialog->open();
    if (primary) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(primary->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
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
