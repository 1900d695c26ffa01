#include "usercode/processmemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace crv415 {

// The second field of /proc/PID/statm counts resident pages; read with plain calls, as it is
// read after every call into the module.
qint64 ResidentBytes(qint64 processId) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(processId));
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return -1;
    }
    char text[128];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) {
        return -1;
    }
    text[got] = '\0';
    char *rest = nullptr;
    std::strtoll(text, &rest, 10);
    const long long pages = std::strtoll(rest, nullptr, 10);
    return static_cast<qint64>(pages) * sysconf(_SC_PAGESIZE);
}

} // namespace crv415
