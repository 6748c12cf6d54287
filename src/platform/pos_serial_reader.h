#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

// The device could not be opened or read, or sent nothing in time; the text says which.
class PosSerialException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What one wait on the device gave.
struct PosSerialWait
{
    QByteArray bytes; // what arrived; empty when the wait ran out first
    bool ended = false; // the device reported its end: nothing more will come
};

// Reads a serial device as a file, with the line settings it already has: no baud rate, parity or
// handshake is set, so a scale configured by its driver or by hand keeps working. Linux: the
// device file opened without becoming the controlling terminal, waited on with poll. Windows: the
// port by its device name, the first block through the handle's read time-outs.
class PosSerialReader
{
public:
    static constexpr int maxBlockBytes = 128;

    // The first block that arrives within `limit` (at most maxBlockBytes bytes), read on a worker
    // thread. Raises PosSerialException when the device is missing, busy or unreadable, or when
    // nothing arrived in time.
    static QCoro::Task<QByteArray> readFirstBlock(QString devicePath, std::chrono::milliseconds limit);
    // The same, blocking the calling thread.
    static QByteArray readFirstBlockNow(const QString &devicePath, std::chrono::milliseconds limit);

    // The rule of every system: wait on the device, each time for at most what is left of the
    // limit, until bytes arrive (the block is at most maxBlockBytes of them), the device ends or
    // the limit passes. A wait may come back early with nothing. `elapsed` is the time since the
    // reading began. Raises PosSerialException; whatever `wait` raises passes on.
    static QByteArray firstBlock(const QString &devicePath, std::chrono::milliseconds limit,
                                 const std::function<PosSerialWait(std::chrono::milliseconds left)> &wait,
                                 const std::function<std::chrono::milliseconds()> &elapsed);
};
