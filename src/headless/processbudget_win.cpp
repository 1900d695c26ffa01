#include "headless/processbudget.h"

#include <windows.h>

namespace crv415 {

namespace {

double Seconds(const FILETIME &time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return double(ticks.QuadPart) / 1e7;
}

} // namespace

double ProcessProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return Seconds(kernel) + Seconds(user);
}

// A job of its own whose processes the system ends once one has used its time; its handle is
// kept open for the life of the process, so the limit holds until the process ends.
void LimitProcessProcessorTime(double seconds) {
    if (seconds <= 0) {
        return;
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        return;
    }
    JOBOBJECT_BASIC_LIMIT_INFORMATION limit{};
    limit.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_TIME;
    limit.PerProcessUserTimeLimit.QuadPart = static_cast<LONGLONG>((seconds + 1) * 1e7);
    if (!SetInformationJobObject(job, JobObjectBasicLimitInformation, &limit, sizeof limit) ||
        !AssignProcessToJobObject(job, GetCurrentProcess())) {
        CloseHandle(job);
    }
}

// The job ends a process past its time with this code.
bool EndedByProcessorBudget(bool crashed, int code) {
    return !crashed && static_cast<DWORD>(code) == ERROR_NOT_ENOUGH_QUOTA;
}

qint64 AvailableMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return 0;
    }
    return static_cast<qint64>(status.ullAvailPhys);
}

} // namespace crv415
