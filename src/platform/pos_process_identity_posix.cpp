#include "platform/pos_process_identity.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace {

// The start of the process in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 where
// there is no such file.
quint64 processStartTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may hold blanks and parentheses itself.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

} // namespace

PosProcessIdentity::Id PosProcessIdentity::current()
{
    Id id;
    id.pid = qint64(::getpid());
    id.started = processStartTicks(id.pid);
    return id;
}

bool PosProcessIdentity::isRunning(const Id &id)
{
    if (id.pid <= 0)
        return false;
    if (::kill(pid_t(id.pid), 0) != 0 && errno == ESRCH)
        return false;
    if (id.started == 0)
        return true;
    const quint64 started = processStartTicks(id.pid);
    // Without the file (no /proc) the process that exists is taken for the one asked about.
    return started == 0 || started == id.started;
}
