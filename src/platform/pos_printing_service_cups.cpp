// Printing through the CUPS API: the bytes reach the queue as they are, and a scheduler that does
// not answer is told apart from one without printers.
#include "platform/pos_blocking_call.h"
#include "platform/pos_printing_backend.h"
#include "platform/pos_spooler_job.h"

#include <QPrinter>

#include <cups/cups.h>

#include <sys/socket.h>

namespace {

// CUPS keeps the last error per thread, so this has to run on the thread of the failed call and
// before another CUPS request replaces the text.
QString posCupsErrorText()
{
    const char *text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// The text is copied into the exception before the stack unwinds, so cancelling the job or closing
// the connection on the way out cannot change the message.
[[noreturn]] void posCupsFail(const QString &what)
{
    throw PosPrintingException((what + QStringLiteral(": ") + posCupsErrorText()).toStdString());
}

// One connection per call, to the scheduler configured now (CUPS_SERVER, client.conf): the
// thread's cached server and connection are dropped first, so a scheduler set up anew while the
// till runs is found, and no worker thread keeps a connection to an old one.
class PosCupsConnection
{
public:
    PosCupsConnection()
    {
        cupsSetServer(nullptr);
        const char *server = cupsServer();
        // Opens a blocking connection; the 30000 ms bound the connection attempt. When it fails
        // the constructor throws, the destructor does not run, and httpClose never gets the null
        // pointer.
        m_http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!m_http)
            throw PosPrintingException(
                QStringLiteral("The print server %1 cannot be reached").arg(QString::fromUtf8(server)).toStdString());
    }
    ~PosCupsConnection() { httpClose(m_http); }
    // A copy would close the same http_t a second time.
    PosCupsConnection(const PosCupsConnection &) = delete;
    PosCupsConnection &operator=(const PosCupsConnection &) = delete;

    // Borrowed: the pointer is good only while this object lives, so a job that uses it must end
    // first.
    http_t *http() const { return m_http; }

private:
    http_t *m_http = nullptr;
};

// Asks for two attributes per printer and reads the answer as one flat run of attributes, in which
// each printer is a stretch tagged IPP_TAG_PRINTER. Raises on failure; does not close the
// connection.
QList<PosPrinterInfo> posCupsListPrinters(http_t *http)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "printer-type"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    // cupsDoRequest frees the request, so only the response is left to delete on each way out.
    ipp_t *response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        // The scheduler's answer when it has no queue at all.
        ippDelete(response);
        return {};
    }
    // Status codes up to IPP_STATUS_OK_CONFLICTING are successes, some with remarks. The response
    // has no owning object, so it is deleted before posCupsFail throws.
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        posCupsFail(QStringLiteral("The printers could not be listed"));
    }

    QList<PosPrinterInfo> printers;
    ipp_attribute_t *attr = ippFirstAttribute(response);
    while (attr) {
        // Skips the operation attributes and the separator between two printers. For operation,
        // name A, type A, separator, name B, type B the outer loop runs twice and yields A and B.
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        QString name;
        int type = 0;
        // Name and type may come in either order; an attribute with an unexpected value tag is
        // passed over.
        while (attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER) {
            const char *key = ippGetName(attr);
            if (key && qstrcmp(key, "printer-name") == 0 && ippGetValueTag(attr) == IPP_TAG_NAME)
                name = QString::fromUtf8(ippGetString(attr, 0, nullptr));
            else if (key && qstrcmp(key, "printer-type") == 0 && ippGetValueTag(attr) == IPP_TAG_ENUM)
                type = ippGetInteger(attr, 0);
            attr = ippNextAttribute(response);
        }
        // The name is still empty when the skipping above reached the end of the response, or when
        // a printer came without one; neither makes an entry.
        if (!name.isEmpty())
            printers << PosPrinterInfo{name, (type & CUPS_PRINTER_DEFAULT) != 0};
    }
    ippDelete(response);
    return printers;
}

// Lists the queues over the caller's connection and takes the first one flagged as default. An
// empty list ends in the same exception as a list without a default.
QString posCupsDefaultPrinter(http_t *http)
{
    for (const PosPrinterInfo &p : posCupsListPrinters(http))
        if (p.isDefault)
            return p.name;
    throw PosPrintingException("No default printer is set");
}

// A job of a CUPS queue: created, its one document streamed, finished; cancelled on failure.
class PosCupsJob final : public PosSpoolerJob
{
public:
    // Only stores values; the queue is first contacted in start(). The connection and the format
    // string are borrowed and must outlive the job.
    PosCupsJob(http_t *http, const QString &printer, const QString &jobName, const char *format, int copies)
        : m_http(http)
        , m_queue(printer.toUtf8())
        , m_title(jobName.toUtf8())
        , m_what(QStringLiteral("Printer %1").arg(printer))
        , m_format(format)
        , m_copies(copies)
    {
    }

    void start() override
    {
        int optionCount = 0;
        cups_option_t *options = nullptr;
        // For 3 copies the job carries copies=3; for 1 no option is sent and the queue's own
        // setting applies.
        if (m_copies > 1)
            optionCount = cupsAddOption("copies", QByteArray::number(m_copies).constData(), optionCount, &options);
        m_job = cupsCreateJob(m_http, m_queue.constData(), m_title.constData(), optionCount, options);
        // Freed before the check, because posCupsFail throws and would leak the options.
        cupsFreeOptions(optionCount, options);
        if (m_job <= 0)
            posCupsFail(m_what);
        // The job exists from here on: if the document is refused, m_job is already set and
        // cancel() can remove it. The final 1 marks this as the job's last document.
        if (cupsStartDocument(m_http, m_queue.constData(), m_job, m_title.constData(), m_format, 1) != HTTP_STATUS_CONTINUE)
            posCupsFail(m_what);
    }

    qint64 write(const char *data, qint64 size) override
    {
        // CUPS takes the whole block or reports a failure, so the full size is returned and there
        // is no partial write.
        if (cupsWriteRequestData(m_http, data, size_t(size)) != HTTP_STATUS_CONTINUE)
            posCupsFail(m_what);
        return size;
    }

    void finish() override
    {
        // On failure m_job keeps its id, so cancel() still has a job to remove.
        if (cupsFinishDocument(m_http, m_queue.constData()) > IPP_STATUS_OK_CONFLICTING)
            posCupsFail(m_what);
        m_job = 0; // the scheduler has it now
    }

    void cancel() noexcept override
    {
        // The check matters: CUPS reads job id 0 as the queue's current job, which may belong to
        // someone else. Clearing the id afterwards makes a second call do nothing.
        if (m_job > 0)
            cupsCancelJob2(m_http, m_queue.constData(), m_job, 0);
        m_job = 0;
    }

private:
    http_t *m_http;
    QByteArray m_queue;
    QByteArray m_title;
    QString m_what;
    const char *m_format;
    int m_copies;
    int m_job = 0;
};

void posCupsSubmit(http_t *http, const QString &printer, const QByteArray &bytes, const QString &jobName,
                const char *format, int copies)
{
    PosCupsJob job(http, printer, jobName, format, copies);
    PosSpoolerJob::send(job, bytes);
}

class PosCupsPrintingService final : public PosPrintingService
{
public:
    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        return PosBlockingCall::run<QList<PosPrinterInfo>>([] {
            // Opened inside the lambda, because the CUPS server setting and last error belong to
            // the thread that makes the calls.
            PosCupsConnection connection;
            return posCupsListPrinters(connection.http());
        });
    }

    QCoro::Task<void> printPdf(QString printer, QByteArray pdf, QString jobName, PosPrintPaper) override
    {
        // The PDF carries its own page size; the queue's filters place it on the paper.
        return PosBlockingCall::run<void>([printer, pdf, jobName] {
            PosCupsConnection connection;
            posCupsSubmit(connection.http(), printer, pdf, jobName, CUPS_FORMAT_PDF, 1);
        });
    }

    QCoro::Task<void> sendRaw(QString printer, QByteArray bytes, QString jobName) override
    {
        return PosBlockingCall::run<void>([printer, bytes, jobName] {
            PosCupsConnection connection;
            // A blank name, even one of spaces only, picks the default queue over the same
            // connection; any other name is used untrimmed.
            const QString queue = printer.trimmed().isEmpty() ? posCupsDefaultPrinter(connection.http()) : printer;
            posCupsSubmit(connection.http(), queue, bytes, jobName, CUPS_FORMAT_RAW, 1);
        });
    }
};

} // namespace

std::shared_ptr<PosPrintingService> PosPrintingBackend::makeSystemService()
{
    return std::make_shared<PosCupsPrintingService>();
}

void PosPrintingBackend::printOnChosenPrinter(QPrinter &printer, const QByteArray &pdf, const QString &jobName)
{
    // Connects directly, without PosBlockingCall, as the caller is already on a worker thread. Of
    // the QPrinter only the name and the copy count are used: 2 copies become one job with
    // copies=2.
    PosCupsConnection connection;
    posCupsSubmit(connection.http(), printer.printerName(), pdf, jobName, CUPS_FORMAT_PDF, printer.copyCount());
}
