#pragma once

#include <QByteArray>
#include <QtGlobal>

// One print job as a spooler takes it, step by step (CUPS and winspool each give these steps), so
// that every system drives its job the same way: PosSpoolerJob::send. Each step raises
// PosPrintingException with the spooler's reason.
class PosSpoolerJob
{
public:
    static constexpr qint64 chunkBytes = 64 * 1024;

    virtual ~PosSpoolerJob() = default;

    // Opens the job; nothing prints before finish.
    virtual void start() = 0;
    // Hands the spooler the start of the bytes (at most chunkBytes); returns how many it took,
    // which may be fewer.
    virtual qint64 write(const char *data, qint64 size) = 0;
    // Closes the job, which the spooler then prints.
    virtual void finish() = 0;
    // Withdraws whatever part of the job was started; does nothing when none was. Never raises.
    virtual void cancel() noexcept = 0;

    // Starts the job, hands over every byte in order (a write that took part of them is followed
    // by one for the rest) and finishes it. When a step fails the job is withdrawn, so that no part
    // of it prints, and the error passes on.
    static void send(PosSpoolerJob &job, const QByteArray &bytes);
};
