#pragma once

#include <QtGlobal>

// Milliseconds of a steady clock that started with the process: for intervals, never for dates.
qint64 posSteadyClockMs();
