#include "platform/pos_process_identity.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

// What /proc/<pid>/stat tells of a process: its state (field 3) and its start in clock ticks
// since boot (field 22); none where there is no such file.
struct ProcessStat
{
    char state = 0;
    quint64 startTicks = 0;
};

std::optional<ProcessStat> processStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may hold blanks and parentheses itself.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // fields[0] is field 3, so field 22 is fields[19].
    ProcessStat s;
    s.state = fields.isEmpty() || fields.first().isEmpty() ? 0 : fields.first().at(0);
    s.startTicks = fields.size() > 19 ? fields.at(19).toULongLong() : 0;
    return s;
}

} // namespace

PosProcessIdentity::Id PosProcessIdentity::current()
{
    Id id;
    id.pid = qint64(::getpid());
    const std::optional<ProcessStat> s = processStat(id.pid);
    id.started = s ? s->startTicks : 0;
    return id;
}

bool PosProcessIdentity::isRunning(const Id &id)
{
    if (id.pid <= 0)
        return false;
    if (::kill(pid_t(id.pid), 0) != 0 && errno == ESRCH)
        return false;
    const std::optional<ProcessStat> s = processStat(id.pid);
    // Without the file (no /proc) the process that exists is taken for the one asked about.
    if (!s)
        return true;
    // A process that has ended but was not yet collected by its parent still has its id.
    if (s->state == 'Z' || s->state == 'X')
        return false;
    return id.started == 0 || s->startTicks == 0 || s->startTicks == id.started;
}
