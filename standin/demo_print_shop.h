#pragma once

#include "standin/demo_printer_names.h"
#include "standin/private_scheduler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace standin {

class RawPrinterListener;

// The demo restaurant's printers: a private CUPS scheduler (never the machine's) with one raw queue
// per printer, each delivering to a loopback listener that files every document it receives as
// the next number in the printer's own folder under the paper folder: "<paper>/Kitchen/0001.pdf",
// "0002.pdf" … (bytes that are no PDF, such as a cash-drawer pulse, end in ".bin"). Numbers go on
// from the highest one already in the folder, so an earlier evening's paper stays.
class DemoPrintShop : public QObject
{
    Q_OBJECT

public:
    struct Printer
    {
        QString name;
        QString description;
    };
    // In order; the receipt printer is the system default, which the print dialog offers first.
    static QList<Printer> printers();

    explicit DemoPrintShop(QString paperFolder, QObject *parent = nullptr);
    ~DemoPrintShop() override;

    static QString missingTools() { return PrivateScheduler::missingTools(); }
    // Starts the scheduler and adds the printers; empty, or what failed (then nothing runs).
    QString start();
    void stop();

    // What CUPS_SERVER must name for a program to print here.
    QString socketPath() const { return m_scheduler.socketPath(); }
    QString paperFolder() const { return m_paperFolder; }
    QString printerFolder(const QString &printer) const;

signals:
    // A document arrived and lies at `path` (or could not be written: `path` is empty).
    void documentFiled(const QString &printer, const QString &path);

private:
    QString file(const QString &printer, const QByteArray &bytes) const;

    QString m_paperFolder;
    PrivateScheduler m_scheduler;
    std::vector<std::unique_ptr<RawPrinterListener>> m_listeners;
};

} // namespace standin
