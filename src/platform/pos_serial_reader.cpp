#include "platform/pos_serial_reader.h"

#include "platform/pos_blocking_call.h"

QCoro::Task<QByteArray> PosSerialReader::readFirstBlock(QString devicePath, std::chrono::milliseconds limit)
{
    return PosBlockingCall::run<QByteArray>([devicePath, limit] { return readFirstBlockNow(devicePath, limit); });
}
