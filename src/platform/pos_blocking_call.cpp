#include "platform/pos_blocking_call.h"

QThreadPool *PosBlockingCall::pool()
{
    // A few threads: a listing still answers while one job waits on a stalled printer.
    static QThreadPool *const threads = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("PosBlockingCall"));
        return p;
    }();
    return threads;
}
