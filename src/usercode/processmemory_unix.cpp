#include "usercode/processmemory.h"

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

// The second field of /proc/PID/statm counts resident pages.
qint64 OwnResidentBytes(long long processId) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", processId);
    const std::string text = ReadProcFile(path);
    if (text.empty()) {
        return -1;
    }
    char *rest = nullptr;
    std::strtoll(text.c_str(), &rest, 10);
    return static_cast<qint64>(std::strtoll(rest, nullptr, 10)) * sysconf(_SC_PAGESIZE);
}

} // namespace

// The process and its descendants: in a sandbox the module's process is a child of the
// sandbox's own, and what the module forks is the module's memory too.
qint64 ResidentBytes(qint64 processId) {
    const qint64 own = OwnResidentBytes(processId);
    if (own < 0) {
        return -1;
    }
    qint64 total = own;
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%lld/task/%lld/children",
                  static_cast<long long>(processId), static_cast<long long>(processId));
    const std::string children = ReadProcFile(path);
    const char *next = children.c_str();
    char *end = nullptr;
    for (long long child = std::strtoll(next, &end, 10); end != next;
         child = std::strtoll(next, &end, 10)) {
        next = end;
        const qint64 bytes = ResidentBytes(child);
        total += bytes > 0 ? bytes : 0;
    }
    return total;
}

} // namespace crv415
