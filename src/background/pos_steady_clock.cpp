/*
 * Counts from the first call, which starts the shared timer.
 */
#include "background/pos_steady_clock.h"

#include <QElapsedTimer>

qint64 posSteadyClockMs()
{
    static const QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}
