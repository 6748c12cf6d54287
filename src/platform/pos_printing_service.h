#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// One installed printer, by the name the system lists it under.
struct PosPrinterInfo
{
    QString name;
    bool isDefault = false;

    bool operator==(const PosPrinterInfo &) const = default;
};

// The paper a document is made for, in points. A roll has no height: its one page is as long as
// the document.
struct PosPrintPaper
{
    double widthPt = 0;
    std::optional<double> heightPt;

    bool operator==(const PosPrintPaper &) const = default;
};

// The spooler could not be asked or refused the job; the text is the spooler's own.
class PosPrintingException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PosPrintWindowWatch;

// What Qt lacks for printing: a printer list that tells a failing spooler from an empty one, PDF
// and raw bytes handed to a named printer unchanged, the system print dialog awaited, and PDF
// pages as images. One implementation per operating system: CUPS, winspool.
//
// Every spooler call runs on a worker thread (PosBlockingCall) and is awaited, so a stalled
// spooler never freezes the UI thread. Printer and job names reach the spooler as data through
// its API, never through a command line. Call from the UI thread.
class PosPrintingService
{
public:
    static inline const QString defaultJobName = QStringLiteral("Document");

    virtual ~PosPrintingService() = default;

    // The installed printers in the spooler's order. Raises PosPrintingException when the spooler
    // cannot be asked; no printer at all is an empty list.
    virtual QCoro::Task<QList<PosPrinterInfo>> listPrinters() = 0;
    // The PDF bytes to the named printer as they are, without a dialog, under the job name.
    virtual QCoro::Task<void> printPdf(QString printer, QByteArray pdf, QString jobName, PosPrintPaper paper) = 0;
    // The bytes to the printer unchanged (raw data type); an empty name means the system default.
    virtual QCoro::Task<void> sendRaw(QString printer, QByteArray bytes, QString jobName) = 0;
    // Opens the system print dialog (a top-level window raised on the primary screen, so that it
    // is seen even when the caller's own window is hidden) and awaits it; the chosen printer gets
    // the same bytes, whatever paper is picked in the dialog. False when the dialog was cancelled.
    // A watch, when given, is told when the dialog has opened and may close it unprinted: the call
    // then raises PosPrintWindowWithdrawn.
    static QCoro::Task<bool> printPdfWithDialog(QByteArray pdf, QString jobName, PosPrintPaper paper,
                                                QPointer<PosPrintWindowWatch> watch = {});

    // Every page of the PDF as an image at the resolution, in page order, rendered off the UI
    // thread. Raises PosPrintingException when the bytes are no readable PDF.
    static QCoro::Task<QList<QImage>> renderPages(QByteArray pdf, double dpi);

    // The process-wide service: the one of this operating system unless a test installed another.
    static PosPrintingService &instance();
    static void setInstance(std::shared_ptr<PosPrintingService> service);
};
