#pragma once

#include <QtGlobal>

// A process of this machine as another process can find it again: its id, and the moment it
// started, which tells it from a later process that was given the same id.
namespace PosProcessIdentity {

struct Id
{
    qint64 pid = 0;
    quint64 started = 0; // 0: not known
};

Id current();
// True while a process with that id runs and, when `started` is known, started at that moment.
bool isRunning(const Id &id);

} // namespace PosProcessIdentity
