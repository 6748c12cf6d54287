#include "platform/pos_process_identity.h"

#include <windows.h>

namespace {

// The creation time of the process, in 100 ns steps since 1601; 0 when it cannot be read.
quint64 processCreationTime(HANDLE process)
{
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (quint64(created.dwHighDateTime) << 32) | quint64(created.dwLowDateTime);
}

} // namespace

PosProcessIdentity::Id PosProcessIdentity::current()
{
    Id id;
    id.pid = qint64(GetCurrentProcessId());
    id.started = processCreationTime(GetCurrentProcess());
    return id;
}

bool PosProcessIdentity::isRunning(const Id &id)
{
    if (id.pid <= 0)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id.pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at
    DWORD code = 0;
    bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    if (running && id.started != 0) {
        const quint64 started = processCreationTime(process);
        running = started == 0 || started == id.started;
    }
    CloseHandle(process);
    return running;
}
