#pragma once

#include <QCoroSignal>
#include <QObject>

// Carries the end of something shown (an overlay, a pushed page) to the task that waits for it.
// The waiting task owns it, so it outlives what it reports on; the task resumes later (queued).
class PosAwaitedOutcome : public QObject
{
    Q_OBJECT
signals:
    void settled();
};
