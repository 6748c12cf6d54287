#pragma once

#include <QByteArrayView>
#include <QString>

// The decoders of outside bytes, one entry per family, each taking whatever bytes it is given
// through the same functions the terminal uses. The fuzz targets call them with libFuzzer's
// inputs; the regression tests replay the inputs that once broke them. Each returns a short
// account of what became of the input ("refused: …", what was read), never throws, and must
// never crash or reach undefined behaviour whatever the bytes.
namespace PosFuzzEntry {

// Once per process before the first call: fonts for the documents, the offscreen platform.
void prepare();

// A server answer (status 200) decoded as the client does, then mapped as an order, a floor
// plan, settings, print configuration, receipt layout, reports, online orders and a menu. An
// answer that holds a report's own keys is told report by report as well.
QString serverAnswer(QByteArrayView bytes);

// A WebSocket text frame through the bridge and the Pusher transports, and a replay page; every
// event that comes out is read as the real-time client's dispatch reads it. A frame above 128 KiB
// is decoded on the transports' worker, and the event loop runs until its result is handled.
QString realtimeFeed(QByteArrayView bytes);

// A cache copy: the bytes as the stored text of a copy, and the bytes as the JSON inside a copy
// (compressed and encoded first), each decoded and turned into every cached entity.
QString cacheCopy(QByteArrayView bytes);

// A weight label as scanned, scale output under every protocol, a port name, and the stored
// scale settings.
QString scaleInput(QByteArrayView bytes);

// A kitchen or void ticket payload and a receipt payload from the print queue (laid out, the
// printer chosen among "Kitchen", "Bar" and "Cashier Printer"), and the bytes as the print
// agent's token hand-off file. A payload that carries a "report" is also printed as the daily
// report, and its report as the station-sales and kitchen-voids reports.
QString printPayload(QByteArrayView bytes);

} // namespace PosFuzzEntry
