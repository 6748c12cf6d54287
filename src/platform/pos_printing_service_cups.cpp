// Printing through the CUPS API: the bytes reach the queue as they are, and a scheduler that does
// not answer is told apart from one without printers.
#include "platform/pos_blocking_call.h"
#include "platform/pos_printing_backend.h"

#include <QPrinter>

#include <cups/cups.h>

#include <sys/socket.h>

namespace {

QString posCupsErrorText()
{
    const char *text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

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
        m_http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!m_http)
            throw PosPrintingException(
                QStringLiteral("The print server %1 cannot be reached").arg(QString::fromUtf8(server)).toStdString());
    }
    ~PosCupsConnection() { httpClose(m_http); }
    PosCupsConnection(const PosCupsConnection &) = delete;
    PosCupsConnection &operator=(const PosCupsConnection &) = delete;

    http_t *http() const { return m_http; }

private:
    http_t *m_http = nullptr;
};

QList<PosPrinterInfo> posCupsListPrinters(http_t *http)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "printer-type"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        // The scheduler's answer when it has no queue at all.
        ippDelete(response);
        return {};
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        posCupsFail(QStringLiteral("The printers could not be listed"));
    }

    QList<PosPrinterInfo> printers;
    ipp_attribute_t *attr = ippFirstAttribute(response);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        QString name;
        int type = 0;
        while (attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER) {
            const char *key = ippGetName(attr);
            if (key && qstrcmp(key, "printer-name") == 0 && ippGetValueTag(attr) == IPP_TAG_NAME)
                name = QString::fromUtf8(ippGetString(attr, 0, nullptr));
            else if (key && qstrcmp(key, "printer-type") == 0 && ippGetValueTag(attr) == IPP_TAG_ENUM)
                type = ippGetInteger(attr, 0);
            attr = ippNextAttribute(response);
        }
        if (!name.isEmpty())
            printers << PosPrinterInfo{name, (type & CUPS_PRINTER_DEFAULT) != 0};
    }
    ippDelete(response);
    return printers;
}

QString posCupsDefaultPrinter(http_t *http)
{
    for (const PosPrinterInfo &p : posCupsListPrinters(http))
        if (p.isDefault)
            return p.name;
    throw PosPrintingException("No default printer is set");
}

void posCupsSubmit(http_t *http, const QString &printer, const QByteArray &bytes, const QString &jobName,
                const char *format, int copies)
{
    const QByteArray queue = printer.toUtf8();
    const QByteArray title = jobName.toUtf8();
    const QString what = QStringLiteral("Printer %1").arg(printer);

    int optionCount = 0;
    cups_option_t *options = nullptr;
    if (copies > 1)
        optionCount = cupsAddOption("copies", QByteArray::number(copies).constData(), optionCount, &options);
    const int job = cupsCreateJob(http, queue.constData(), title.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0)
        posCupsFail(what);

    const auto abandon = [&] {
        const QString reason = posCupsErrorText();
        cupsCancelJob2(http, queue.constData(), job, 0);
        throw PosPrintingException((what + QStringLiteral(": ") + reason).toStdString());
    };
    if (cupsStartDocument(http, queue.constData(), job, title.constData(), format, 1) != HTTP_STATUS_CONTINUE)
        abandon();
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype offset = 0; offset < bytes.size(); offset += chunk) {
        const qsizetype n = std::min(chunk, bytes.size() - offset);
        if (cupsWriteRequestData(http, bytes.constData() + offset, size_t(n)) != HTTP_STATUS_CONTINUE)
            abandon();
    }
    if (cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_CONFLICTING)
        posCupsFail(what);
}

class PosCupsPrintingService final : public PosPrintingService
{
public:
    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        return PosBlockingCall::run<QList<PosPrinterInfo>>([] {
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
    PosCupsConnection connection;
    posCupsSubmit(connection.http(), printer.printerName(), pdf, jobName, CUPS_FORMAT_PDF, printer.copyCount());
}
