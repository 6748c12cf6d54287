/*
 * Holds the waiting rule shared by the systems and offers the blocking read as a coroutine.
 */
#include "platform/pos_serial_reader.h"

#include "platform/pos_blocking_call.h"

QCoro::Task<QByteArray> PosSerialReader::readFirstBlock(QString devicePath, std::chrono::milliseconds limit)
{
    // Captured by copy, so the call does not depend on this function's parameters.
    return PosBlockingCall::run<QByteArray>([devicePath, limit] { return readFirstBlockNow(devicePath, limit); });
}

QByteArray PosSerialReader::firstBlock(const QString &devicePath, std::chrono::milliseconds limit,
                                       const std::function<PosSerialWait(std::chrono::milliseconds left)> &wait,
                                       const std::function<std::chrono::milliseconds()> &elapsed)
{
    for (;;) {
        // Worked out anew each round, so early empty waits cannot stretch the limit: 500 ms with
        // 480 gone leaves 20.
        const std::chrono::milliseconds left = limit - elapsed();
        if (left.count() <= 0)
            throw PosSerialException(QStringLiteral("%1: nothing arrived in time").arg(devicePath).toStdString());
        const PosSerialWait got = wait(left);
        // Checked before the end flag, so bytes that come together with the end are still
        // returned.
        if (!got.bytes.isEmpty())
            return got.bytes.left(maxBlockBytes);
        if (got.ended)
            throw PosSerialException(QStringLiteral("%1: the device closed").arg(devicePath).toStdString());
    }
}
