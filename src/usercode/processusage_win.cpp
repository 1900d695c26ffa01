#include "usercode/processusage.h"

#include <windows.h>

#include <psapi.h>

namespace crv415 {

// The working set of the process; what it started runs in its job object, whose memory is not
// counted here.
qint64 ResidentBytes(qint64 processId) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process) {
        return -1;
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != 0;
    CloseHandle(process);
    return read ? static_cast<qint64>(counters.WorkingSetSize) : -1;
}

// Windows keeps no count of a thread's time waiting for a processor.
qint64 QueuedNanoseconds(qint64) {
    return 0;
}

} // namespace crv415
