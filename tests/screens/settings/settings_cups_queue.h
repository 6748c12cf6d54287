#pragma once

#include "printing/output/pos_printer_cache.h"
#include "support/private_cups.h"

#include <QString>

#include <memory>

// A private CUPS with one raw queue, the system's default printer, read by a listener; started
// before each test of a printing class and stopped after it.
struct SettingsCupsQueue
{
    std::unique_ptr<PrivateCups> cups;
    RawPrinterListener *listener = nullptr;

    // Empty on success, else why it could not start.
    QString start(const QString &queue)
    {
        PosPrinterCache::clear();
        cups = std::make_unique<PrivateCups>();
        QString failure = cups->start();
        if (!failure.isEmpty())
            return failure;
        listener = cups->addRawQueue(queue);
        if (!listener)
            return cups->lastError();
        if (!cups->setDefault(queue))
            return QStringLiteral("%1 could not be made the default printer").arg(queue);
        return QString();
    }
    void stop()
    {
        cups.reset();
        listener = nullptr;
        PosPrinterCache::clear();
    }
};
