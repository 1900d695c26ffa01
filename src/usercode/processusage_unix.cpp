#include "usercode/processusage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace crv415 {

namespace {

// The whole of a small file of /proc, read with plain calls: it is read after every call
// into the module.
std::string ReadProcFile(const char *path) {
    std::string text;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return text;
    }
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    return text;
}

// The second number of /proc/PID/FILE, -1 when the file cannot be read.
qint64 SecondField(long long processId, const char *file) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", processId, file);
    const std::string text = ReadProcFile(path);
    if (text.empty()) {
        return -1;
    }
    char *rest = nullptr;
    std::strtoll(text.c_str(), &rest, 10);
    return static_cast<qint64>(std::strtoll(rest, nullptr, 10));
}

// The second field of statm counts resident pages.
qint64 OwnResidentBytes(long long processId) {
    const qint64 pages = SecondField(processId, "statm");
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}

// The value own gives of the process and of each of its descendants, summed over those that
// give one: in a sandbox the module's process is a child of the sandbox's own, and what the
// module forks is the module's too. -1 when the process itself gives none.
qint64 OverTree(long long processId, qint64 (*own)(long long)) {
    const qint64 value = own(processId);
    if (value < 0) {
        return -1;
    }
    qint64 total = value;
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%lld/task/%lld/children", processId, processId);
    const std::string children = ReadProcFile(path);
    const char *next = children.c_str();
    char *end = nullptr;
    for (long long child = std::strtoll(next, &end, 10); end != next;
         child = std::strtoll(next, &end, 10)) {
        next = end;
        const qint64 childs = OverTree(child, own);
        total += childs > 0 ? childs : 0;
    }
    return total;
}

// The second field of schedstat: the main thread's time waiting on a run queue, where the
// module's calls run.
qint64 OwnQueuedNanoseconds(long long processId) {
    return SecondField(processId, "schedstat");
}

} // namespace

qint64 ResidentBytes(qint64 processId) {
    return OverTree(processId, OwnResidentBytes);
}

qint64 QueuedNanoseconds(qint64 processId) {
    const qint64 queued = OverTree(processId, OwnQueuedNanoseconds);
    return queued > 0 ? queued : 0;
}

} // namespace crv415
