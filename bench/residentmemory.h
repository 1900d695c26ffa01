#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crv415::bench {

// The resident set of this process in kibibytes, from /proc/self/status; -1 when unreadable.
inline long ResidentKiB() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atol(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

} // namespace crv415::bench
