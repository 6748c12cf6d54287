/*
 * Gives each demo printer a print queue whose jobs end up as numbered files. start() makes the
 * folders and starts the scheduler, then pairs each queue with a loopback listener. A received
 * document goes from its listener to file(), and the resulting path, or an empty one on failure,
 * leaves through documentFiled. A failure once the scheduler is up goes through stop(), so no
 * half-built shop keeps running.
 */
#include "standin/demo_print_shop.h"

#include "standin/raw_printer_listener.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace standin {

QList<DemoPrintShop::Printer> DemoPrintShop::printers()
{
    return {{demo_printers::receipt, QStringLiteral("Receipt printer (80 mm)")},
            {demo_printers::kitchen, QStringLiteral("Kitchen printer")},
            {demo_printers::bar, QStringLiteral("Bar printer")}};
}

DemoPrintShop::DemoPrintShop(QString paperFolder, QObject *parent)
    : QObject(parent)
    , m_paperFolder(QDir(paperFolder).absolutePath())
{
}

DemoPrintShop::~DemoPrintShop()
{
    stop();
}

QString DemoPrintShop::printerFolder(const QString &printer) const
{
    return QDir(m_paperFolder).filePath(printer);
}

QString DemoPrintShop::start()
{
    if (const QString missing = missingTools(); !missing.isEmpty())
        return missing;
    for (const Printer &p : printers())
        if (!QDir().mkpath(printerFolder(p.name)))
            return QStringLiteral("the folder %1 cannot be made").arg(printerFolder(p.name));
    if (const QString failed = m_scheduler.start(); !failed.isEmpty())
        return failed;
    for (const Printer &p : printers()) {
        auto listener = std::make_unique<RawPrinterListener>();
        // Must listen before the queue is added, because the queue's arguments carry the port.
        if (!listener->listen()) {
            stop();
            return QStringLiteral("no loopback port for the printer %1").arg(p.name);
        }
        const QString name = p.name;
        connect(listener.get(), &RawPrinterListener::documentReceived, this,
                [this, name](const QByteArray &bytes) { emit documentFiled(name, file(name, bytes)); });
        const QString failed = m_scheduler.admin(PrivateScheduler::rawQueueArguments(p.name, listener->port())
                                                 + QStringList{QStringLiteral("-D"), p.description});
        if (!failed.isEmpty()) {
            stop();
            return failed;
        }
        m_listeners.push_back(std::move(listener));
    }
    // Comes after the loop, since the default can only name a queue that has been added.
    if (const QString failed = m_scheduler.admin({QStringLiteral("-d"), demo_printers::receipt}); !failed.isEmpty()) {
        stop();
        return failed;
    }
    return QString();
}

void DemoPrintShop::stop()
{
    // The scheduler goes first, so no queue is left delivering to a listener that is gone.
    m_scheduler.stop();
    m_listeners.clear();
}

QString DemoPrintShop::file(const QString &printer, const QByteArray &bytes) const
{
    // PDF and other files share one sequence, and the highest number counts, not how many files
    // there are: 0001.pdf, 0002.bin and 0007.pdf lead to 0008. Four digits is a minimum width, so
    // 10000 follows 9999.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.(pdf|bin)$"));
    const QDir folder(printerFolder(printer));
    int last = 0;
    for (const QString &entry : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = numbered.match(entry);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    const QString suffix = bytes.startsWith("%PDF") ? QStringLiteral("pdf") : QStringLiteral("bin");
    const QString path = folder.filePath(QStringLiteral("%1.%2").arg(last + 1, 4, 10, QLatin1Char('0')).arg(suffix));
    // Written whole or not at all: a reader never finds half a document under its number.
    QSaveFile out(path);
    // Returning before commit() succeeds discards the temporary file, so the number stays free.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QString();
    return path;
}

} // namespace standin

#include "moc_demo_print_shop.cpp"
