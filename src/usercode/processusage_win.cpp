#include "usercode/processusage.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace crv415 {

namespace {

qint64 WorkingSet(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) {
        return -1;
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != 0;
    CloseHandle(process);
    return read ? static_cast<qint64>(counters.WorkingSetSize) : -1;
}

// Every process and its parent, as the system lists them now.
std::vector<std::pair<DWORD, DWORD>> Processes() {
    std::vector<std::pair<DWORD, DWORD>> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return processes;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        processes.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    }
    CloseHandle(snapshot);
    return processes;
}

} // namespace

// The working sets of the process and of what it started, and they in turn: the module's
// process inside the box's (modulesandbox_win.cpp) among them.
qint64 ResidentBytes(qint64 processId) {
    const qint64 own = WorkingSet(static_cast<DWORD>(processId));
    if (own < 0) {
        return -1;
    }
    qint64 total = own;
    const std::vector<std::pair<DWORD, DWORD>> processes = Processes();
    std::vector<DWORD> family{static_cast<DWORD>(processId)};
    for (size_t next = 0; next < family.size(); ++next) {
        for (const auto &[process, parent] : processes) {
            if (parent == family[next] && process != parent &&
                std::find(family.begin(), family.end(), process) == family.end()) {
                family.push_back(process);
                total += std::max<qint64>(0, WorkingSet(process));
            }
        }
    }
    return total;
}

// Windows keeps no count of a thread's time waiting for a processor.
qint64 QueuedNanoseconds(qint64) {
    return 0;
}

} // namespace crv415
