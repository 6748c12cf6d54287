// Printing through winspool: raw bytes with WritePrinter (data type RAW); a PDF is painted page by
// page onto a QPrinter, since Windows printers do not take PDF bytes.
#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "platform/pos_printing_backend.h"
#include "platform/pos_spooler_job.h"

#include <QPrinter>

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

// Gives the system's text for the code, or for example "error 1234" when the system has none.
// Trimming drops the line break that system messages end with.
QString winPrintErrorText(DWORD code)
{
    wchar_t *buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to memory it allocates,
    // hence the cast of the pointer's address and the LocalFree below. Inserts are ignored because
    // no arguments are given for them.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = n && buffer ? QString::fromWCharArray(buffer, int(n)).trimmed()
                               : QStringLiteral("error %1").arg(code);
    if (buffer)
        LocalFree(buffer);
    return text;
}

// The code is passed in rather than read here, since looking up its text can change the thread's
// last error.
[[noreturn]] void failWinPrint(const QString &what, DWORD code)
{
    throw PosPrintingException((what + QStringLiteral(": ") + winPrintErrorText(code)).toStdString());
}

// The default printer's name, or empty when none is set.
QString winDefaultPrinter()
{
    DWORD size = 0;
    // This call is meant to fail: it only reports the size needed, in characters with the closing
    // null. For a name of 4 characters that is 5, so the text read below ends at its own null.
    GetDefaultPrinterW(nullptr, &size);
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || size == 0)
        return QString();
    if (code != ERROR_INSUFFICIENT_BUFFER)
        failWinPrint(QStringLiteral("The default printer could not be read"), code);
    std::vector<wchar_t> name(size);
    if (!GetDefaultPrinterW(name.data(), &size))
        failWinPrint(QStringLiteral("The default printer could not be read"), GetLastError());
    return QString::fromWCharArray(name.data());
}

QList<PosPrinterInfo> winListPrinters()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    std::vector<BYTE> buffer;
    // The list may grow between the size query and the read: ask again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The first round passes no buffer and normally fails with the size needed, the next one
        // reads into a buffer of that size. Four rounds therefore leave three reads for a list
        // that keeps growing.
        if (EnumPrintersW(flags, nullptr, 4, buffer.empty() ? nullptr : buffer.data(), DWORD(buffer.size()),
                          &needed, &returned)) {
            // Asked only once the list is read. If the default cannot be read the whole listing
            // raises; if none is set, the name is empty and no printer is marked.
            const QString defaultName = winDefaultPrinter();
            const auto *info = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
            QList<PosPrinterInfo> printers;
            for (DWORD i = 0; i < returned && info; ++i) {
                // The name lies in the buffer behind the records, so it is copied into a QString
                // before the buffer goes.
                const QString name = QString::fromWCharArray(info[i].pPrinterName);
                printers << PosPrinterInfo{name, !defaultName.isEmpty() && name == defaultName};
            }
            return printers;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_INSUFFICIENT_BUFFER)
            failWinPrint(QStringLiteral("The printers could not be listed"), code);
        // Takes the size just reported, so each round follows the list as it is now.
        buffer.assign(needed, 0);
    }
    // Reached only when all four rounds found the buffer too small; any other error has raised
    // above.
    throw PosPrintingException("The printers could not be listed: the list kept changing");
}

class PosWinPrinterHandle
{
public:
    explicit PosWinPrinterHandle(const QString &name)
    {
        // OpenPrinterW wants a writable string, hence the copy. A failure throws from the
        // constructor, so the destructor only ever closes a handle that was opened.
        std::wstring wide = name.toStdWString();
        if (!OpenPrinterW(wide.data(), &m_handle, nullptr))
            failWinPrint(QStringLiteral("Printer %1").arg(name), GetLastError());
    }
    ~PosWinPrinterHandle() { ClosePrinter(m_handle); }
    // A copy would close the same handle twice.
    PosWinPrinterHandle(const PosWinPrinterHandle &) = delete;
    PosWinPrinterHandle &operator=(const PosWinPrinterHandle &) = delete;

    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// A raw job of winspool: one document of one page, its bytes passed on as they are.
class PosWinRawJob final : public PosSpoolerJob
{
public:
    // The handle is borrowed and must stay open until the job has finished or been cancelled.
    PosWinRawJob(HANDLE printer, const QString &printerName, const QString &jobName)
        : m_printer(printer)
        , m_what(QStringLiteral("Printer %1").arg(printerName))
        , m_document(jobName.toStdWString())
    {
    }

    void start() override
    {
        DOC_INFO_1W info{};
        info.pDocName = m_document.data();
        info.pOutputFile = nullptr;
        info.pDatatype = m_dataType.data();
        if (StartDocPrinterW(m_printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
            failWinPrint(m_what, GetLastError());
        // Set before the page is started: if StartPagePrinter fails, the document is already open
        // and cancel() has to abort it.
        m_started = true;
        if (!StartPagePrinter(m_printer))
            failWinPrint(m_what, GetLastError());
    }

    // Returns what the spooler really took, which may be less than size, so the caller has to go
    // by the returned count. The size is narrowed to a DWORD and must fit in 32 bits.
    qint64 write(const char *data, qint64 size) override
    {
        DWORD written = 0;
        if (!WritePrinter(m_printer, const_cast<char *>(data), DWORD(size), &written))
            failWinPrint(m_what, GetLastError());
        return qint64(written);
    }

    // The page is closed before its document. m_started stays true until both have succeeded, so a
    // failure in either leaves cancel() a document to abort.
    void finish() override
    {
        if (!EndPagePrinter(m_printer))
            failWinPrint(m_what, GetLastError());
        if (!EndDocPrinter(m_printer))
            failWinPrint(m_what, GetLastError());
        m_started = false;
    }

    void cancel() noexcept override
    {
        // Deletes the spool file: a job cut short must not reach the printer in part.
        if (m_started)
            AbortPrinter(m_printer);
        m_started = false;
    }

private:
    HANDLE m_printer;
    QString m_what;
    std::wstring m_document;
    // A member rather than a literal, because DOC_INFO_1W takes a pointer to writable text.
    std::wstring m_dataType = L"RAW";
    bool m_started = false;
};

// A blank name means the default printer, and having none is an error here, unlike in
// winListPrinters.
void winSendRaw(const QString &wanted, const QByteArray &bytes, const QString &jobName)
{
    const QString name = wanted.trimmed().isEmpty() ? winDefaultPrinter() : wanted;
    if (name.isEmpty())
        throw PosPrintingException("No default printer is set");
    // Declared before the job, so it is destroyed after it and the job never holds a closed
    // handle.
    PosWinPrinterHandle printer(name);
    PosWinRawJob job(printer.get(), name, jobName);
    PosSpoolerJob::send(job, bytes);
}

class PosWinPrintingService final : public PosPrintingService
{
public:
    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        return PosBlockingCall::run<QList<PosPrinterInfo>>([] { return winListPrinters(); });
    }

    QCoro::Task<void> printPdf(QString printer, QByteArray pdf, QString jobName, PosPrintPaper) override
    {
        // Each page is painted on paper of its own size, which also covers a roll of any length.
        return PosBlockingCall::run<void>([printer, pdf, jobName] {
            // Created, used and destroyed on the worker thread; the captured values are copies
            // that outlive the call to printPdf.
            QPrinter target(QPrinter::HighResolution);
            target.setPrinterName(printer);
            // Checked before painting, so that a printer that is not installed is reported by its
            // name.
            if (!target.isValid())
                throw PosPrintingException(QStringLiteral("Printer %1 is not installed").arg(printer).toStdString());
            target.setDocName(jobName);
            PosPdfPages::paint(pdf, target);
        });
    }

    QCoro::Task<void> sendRaw(QString printer, QByteArray bytes, QString jobName) override
    {
        return PosBlockingCall::run<void>([printer, bytes, jobName] { winSendRaw(printer, bytes, jobName); });
    }
};

} // namespace

std::shared_ptr<PosPrintingService> PosPrintingBackend::makeSystemService()
{
    return std::make_shared<PosWinPrintingService>();
}

void PosPrintingBackend::printOnChosenPrinter(QPrinter &printer, const QByteArray &pdf, const QString &jobName)
{
    // QPrinter accepts a new document name only while no painting is active, so it is set first.
    // The printer is otherwise used as the dialog left it, copies included.
    printer.setDocName(jobName);
    PosPdfPages::paint(pdf, printer);
}
