#pragma once

#include <QtGlobal>

// Milliseconds of the process's steady clock: it never goes back and ignores changes of the wall
// clock, for ages and pauses. Holders of a pause take an injectable clock that falls back to it.
qint64 posSteadyMilliseconds();
