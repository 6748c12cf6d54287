/*
 * Counts milliseconds from the first call, which starts the shared timer.
 */
#include "platform/pos_steady_clock.h"

#include <QElapsedTimer>

qint64 posSteadyMilliseconds()
{
    static const QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}
